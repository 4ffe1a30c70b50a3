#pragma once
// The scale factor of the windows: the X resource Xft.dpi over 96, the setting
// desktops use for their own user interface scale; 1 when it is unset. The
// environment variable TOLVAN_SCALE overrides it (tests use it).
#include <optional>
#include <string_view>

namespace tolvan {

// The scale from the text of the X resource database and the override's value
// (either may be absent). Values that are not positive finite numbers are
// ignored.
double scale_from_settings(std::optional<std::string_view> resources,
                           std::optional<std::string_view> override_value);

// The same for the current display and environment.
double system_scale_factor();

}  // namespace tolvan
