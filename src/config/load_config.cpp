/*
 * Turns init.lua into a Config. load_config_file reads the file only when it is a regular file and
 * passes the text to load_config_text. That function requires valid UTF-8, runs the text in a
 * LuaSandbox whose module folder is init.lua's folder, and reads the returned table with
 * read_config. read_config reads the theme, then the plain fields, then the flags, then the keys,
 * and stops at the first Lua error. Every such error becomes the defaults plus the error, with a
 * line written to standard error. load_config runs a PendingConfig and waits for it; config_path
 * puts init.lua in tolvan's data folder.
 */
#include "config/load_config.h"

#include <lua.hpp>

#include <system_error>
#include <utility>

#include "config/pending_config.h"
#include "platform/app_data.h"
#include "platform/path.h"
#include "platform/unicode.h"
#include "platform/whole_file.h"
#include "theme/color.h"
#include "theme/theme_table.h"
#include "theme/warnings.h"

namespace tolvan {
namespace {

// Only a regular file is read: a FIFO or device named init.lua must neither
// block the start nor be read without end.
std::optional<std::string> read_file(const std::filesystem::path& file) {
  FileRead read = read_regular_file(file);
  // Any status but Ok (missing, not regular, unreadable) gives none, which load_config_text treats
  // like an absent file.
  if (read.status != FileReadStatus::Ok) return std::nullopt;
  return std::move(read.bytes);
}

std::string unknown_builtin_message(const std::string& name) {
  // Joins every bundled theme name with ", " so the warning lists them all.
  std::string names;
  for (auto n : kBuiltinThemes) {
    if (!names.empty()) names += ", ";
    names.append(n);
  }
  return "tolvan: unknown builtin theme '" + name_literal(name) + "' (bundled: " + names +
         "). A theme of your own needs require(\"name\") or an inline table.\n";
}

// Reads the `theme` key of the returned table into `config`; the Lua error text
// on failure.
std::expected<void, std::string> read_theme(LuaSandbox& env, int table, Config& config) {
  LuaStackGuard guard(env);
  if (auto pushed = env.push_field(table, "theme"); !pushed) return pushed;
  // The pushed field's absolute index, which the reads below keep using while they push more
  // values.
  const int value = env.top();
  if (env.type_at(value) == LUA_TSTRING) {
    auto name = env.to_text(value, "theme");
    if (!name) return std::unexpected(std::move(name.error()));
    // An unknown string name keeps the theme the config already had and only warns.
    if (auto theme = builtin_theme(*name))
      config.theme = std::move(*theme);
    else
      write_warning(unknown_builtin_message(*name));
  } else if (env.type_at(value) == LUA_TTABLE) {
    auto base_name = env.read_text(value, "base", "theme.base");
    if (!base_name) return std::unexpected(std::move(base_name.error()));
    // A table without `base` builds on eink, so a table giving only a few colours overrides just
    // those.
    const std::string base_text = base_name->value_or("eink");
    std::optional<Theme> base = builtin_theme(base_text);
    // An unknown base warns and falls back to eink instead of failing the load.
    if (!base) {
      write_warning("tolvan: unknown theme base '" + name_literal(base_text) + "', using eink\n");
      base = builtin_theme("eink");
    }
    // The "theme." prefix makes error messages name keys as theme.<key>.
    auto theme = theme_from_table(env, value, *base, "theme.");
    if (!theme) return std::unexpected(std::move(theme.error()));
    config.theme = std::move(*theme);
  }
  // Any other type is not a theme and is ignored.
  return {};
}

}  // namespace

std::expected<void, std::string> read_config(LuaSandbox& env, int table, Config& config) {
  // The reads run in a fixed order and return at the first error, leaving later fields unread;
  // load_config_text then discards the partly filled config.
  if (auto read = read_theme(env, table, config); !read) return read;

  auto ui_font = env.read_text(table, "ui_font", "ui_font");
  if (!ui_font) return std::unexpected(std::move(ui_font.error()));
  config.ui_font = std::move(*ui_font);

  auto cursor_blink = env.read_bool(table, "cursor_blink");
  if (!cursor_blink) return std::unexpected(std::move(cursor_blink.error()));
  config.cursor_blink = *cursor_blink;

  auto blink_ms = env.read_unsigned(table, "cursor_blink_ms", "cursor_blink_ms");
  if (!blink_ms) return std::unexpected(std::move(blink_ms.error()));
  config.cursor_blink_ms = *blink_ms;

  auto all_branches = env.read_bool(table, "git_history_all_branches");
  if (!all_branches) return std::unexpected(std::move(all_branches.error()));
  config.git_history_all_branches = *all_branches;

  auto width = env.read_number(table, "tab_bar_width", "tab_bar_width");
  if (!width) return std::unexpected(std::move(width.error()));
  config.tab_bar_width = *width;

  auto height = env.read_number(table, "tab_bar_height", "tab_bar_height");
  if (!height) return std::unexpected(std::move(height.error()));
  config.tab_bar_height = *height;

  // Member pointers let the three optional flags share one read loop, so a new flag needs only an
  // entry in kFlags.
  struct Flag {
    const char* key;
    std::optional<bool> Config::*slot;
  };
  static constexpr Flag kFlags[] = {{"tab_reorder", &Config::tab_reorder},
                                    {"animations", &Config::animations},
                                    {"restore_tabs", &Config::restore_tabs}};
  for (const auto& f : kFlags) {
    auto v = env.read_bool(table, f.key);
    if (!v) return std::unexpected(std::move(v.error()));
    config.*f.slot = *v;
  }

  LuaStackGuard guard(env);
  if (auto pushed = env.push_field(table, "keys"); !pushed) return pushed;
  // A `keys` value of any type other than a table is ignored.
  if (env.type_at(-1) == LUA_TTABLE) return read_keys(env, -1, config.keys);
  return {};
}

std::optional<std::filesystem::path> config_path() {
  auto dir = tolvan_data_dir();
  // Without a data folder there is no path, and the load gets none.
  if (!dir) return std::nullopt;
  return *dir / "init.lua";
}

// Blocks the caller until the load's thread has reported.
ConfigLoad load_config() { return PendingConfig::start(config_path()).wait_and_report(); }

ConfigLoad config_took_too_long() {
  return ConfigLoad{Config::defaults(), std::string(kConfigTookTooLong), true};
}

std::string config_error_line(const std::filesystem::path& file, std::string_view error) {
  // Gives "tolvan: config error in <path>: <error>" ending with a newline.
  std::string line = "tolvan: config error in " + path_text(file) + ": ";
  line.append(error);
  line += '\n';
  return line;
}

namespace {

// The module search path and config_dir must name the folder wherever the
// program runs from, so a relative path is made absolute first.
std::filesystem::path absolute_file(const std::filesystem::path& given) {
  std::error_code ec;
  std::filesystem::path file = std::filesystem::absolute(given, ec);
  // If absolute() fails, the path is used as it was given.
  return ec ? given : file;
}

}  // namespace

ConfigLoad load_config_file(const std::filesystem::path& given, const LuaLimits& limits) {
  // Made absolute before the read, so the file read and the file named in messages are the same.
  const std::filesystem::path file = absolute_file(given);
  return load_config_text(file, read_file(file), limits);
}

ConfigLoad load_config_text(const std::filesystem::path& given,
                            const std::optional<std::string>& text, const LuaLimits& limits) {
  // Made absolute again because load_config_text is also called directly; an absolute path passes
  // through unchanged.
  const std::filesystem::path file = absolute_file(given);
  // Absent text or invalid UTF-8 returns a default-constructed ConfigLoad and writes no warning.
  if (!text || !is_valid_utf8(*text)) return {};

  // Every failure after this point writes the error line and returns the defaults with that error.
  auto fail = [&](std::string error) {
    write_warning(config_error_line(file, error));
    return ConfigLoad{Config::defaults(), std::move(error)};
  };

  LuaSandbox env("init.lua", limits);
  if (!env.ok()) return fail(env.setup_error());
  // init.lua's folder as Lua sees it: forward slashes, no trailing slash.
  if (auto set = env.set_module_folder(path_text_with_slashes(file.parent_path())); !set)
    return fail(std::move(set.error()));
  if (auto ran = env.eval_chunk(*text, "init.lua"); !ran) return fail(std::move(ran.error()));
  // A chunk that returns no table gives the same default-constructed ConfigLoad as an absent file.
  if (env.type_at(-1) != LUA_TTABLE) return {};

  Config config;
  // The config is read into a fresh Config, which is dropped when any read fails.
  if (auto read = read_config(env, -1, config); !read) return fail(std::move(read.error()));
  return ConfigLoad{std::move(config), std::nullopt};
}

}  // namespace tolvan
