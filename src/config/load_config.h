#pragma once
// Reading init.lua into a Config. The file is a Lua 5.4 chunk that returns a table
// of options, key chords and a theme; it may require Lua modules kept next to it.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/key_chords.h"
#include "theme/lua_sandbox.h"
#include "theme/theme.h"

namespace tolvan {

// The result of one load. Options init.lua does not give stay unset: their users
// supply the defaults and clamps.
struct Config {
  std::vector<KeyChord> keys = default_key_chords();
  std::optional<Theme> theme;  // set by a known built-in name or a table
  std::optional<std::string> ui_font;
  std::optional<bool> cursor_blink;
  std::optional<std::uint64_t> cursor_blink_ms;
  std::optional<bool> git_history_all_branches;
  std::optional<float> tab_bar_width;   // logical px
  std::optional<float> tab_bar_height;  // logical px
  std::optional<bool> tab_reorder;
  std::optional<bool> animations;
  std::optional<bool> restore_tabs;

  // The default keys and every other field unset.
  static Config defaults() { return Config{}; }

  friend bool operator==(const Config&, const Config&) = default;
};

struct ConfigLoad {
  Config config;
  // Present only when a Lua error made the load fall back to the defaults: the
  // whole error text, possibly several lines long, for the caller to show.
  std::optional<std::string> error;
  // The load was not done when its waiter's time ran out (pending_config.h): the
  // defaults, and `error` says so.
  bool timed_out = false;
};

// tolvan_data_dir() joined with "init.lua"; none when the system gives no
// application-data folder. The file need not exist.
std::optional<std::filesystem::path> config_path();

// init.lua at config_path() (the defaults when there is none), loaded on a thread
// of its own and waited for at most 2 s: PendingConfig::start(config_path())
// .wait_and_report(). Its warnings are written on the calling thread.
ConfigLoad load_config();

// Runs `file` in a fresh Lua state on the calling thread and reads the table it
// returns. A missing, unreadable or non-UTF-8 file, or one that is not a regular
// file, gives the defaults in silence, as does a result that is not a table. The
// state has the limits of LuaLimits: code that runs longer than 2 s stops with
// "init.lua ran longer than 2 s", and os.exit raises; both are Lua errors like any
// other. A Lua error (compiling, running, or a value of the wrong type) writes
// "tolvan: config error in <path>: <error>" and gives the defaults with the error
// text. Nothing is kept between calls. The program runs it only through
// PendingConfig, since one C call inside it may not return for minutes.
ConfigLoad load_config_file(const std::filesystem::path& file, const LuaLimits& limits = {});

// The same over `text`, the file's bytes as already read (none: the file could
// not be read, which gives the defaults in silence); `file` names the folder
// and the file in messages.
ConfigLoad load_config_text(const std::filesystem::path& file,
                            const std::optional<std::string>& text, const LuaLimits& limits = {});

// The message a load that ran out of its waiter's time gives, after "init.lua: "
// in the Git window and after the path on standard error.
inline constexpr std::string_view kConfigTookTooLong = "took longer than 2 s; using defaults";

// The answer for a load given up on at its deadline: the defaults, `timed_out`,
// and kConfigTookTooLong as the error.
ConfigLoad config_took_too_long();

// "tolvan: config error in <path>: <error>\n", the line a failed load writes.
std::string config_error_line(const std::filesystem::path& file, std::string_view error);
// Reads every known key of the table init.lua returned (at stack index `table`
// of `env`) into `config`, in a fixed order; the Lua error text on failure, when
// the load falls back to the defaults. load_config_file runs it on its state.
std::expected<void, std::string> read_config(LuaSandbox& env, int table, Config& config);

}  // namespace tolvan
