#pragma once
// The user's roaming application-data folder, where tolvan keeps init.lua and
// session.json (in its "tolvan" subfolder).
#include <filesystem>
#include <optional>

namespace tolvan {

// Linux: $XDG_CONFIG_HOME when it is an absolute path, else $HOME/.config (none
// when HOME is unset or relative). Windows: %APPDATA%. The folder need not exist.
std::optional<std::filesystem::path> roaming_app_data_dir();

// roaming_app_data_dir() joined with "tolvan".
std::optional<std::filesystem::path> tolvan_data_dir();

}  // namespace tolvan
