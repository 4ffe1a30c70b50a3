/*
 * Checks how each option kind in init.lua's returned table is converted from Lua: text, flag,
 * unsigned integer and number. It covers the error text for each kind and the fallback to defaults
 * when a value cannot be converted. Each case writes a one-key init.lua into a fresh folder, loads
 * it, and compares the whole Config with the expected one. The captured warnings confirm that a
 * conversion error is also printed once, with the file path. A second test sets every option at
 * once.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "config/load_config.h"
#include "config_fixture.h"
#include "theme/warnings.h"

namespace tolvan {
namespace {

using testing::ConfigFolder;

// 1e300 has no float value, so tab_bar_height becomes this infinity, and -math.huge gives its
// negative.
constexpr float kInf = std::numeric_limits<float>::infinity();

// NaN never equals itself; compare the two float options by their bits' meaning.
bool same_float(const std::optional<float>& a, const std::optional<float>& b) {
  if (a.has_value() != b.has_value()) return false;
  if (!a) return true;
  return (std::isnan(*a) && std::isnan(*b)) || *a == *b;
}

// One option given one Lua value: either the option's value or the error text.
TEST(ConfigConversions, EachOptionKind) {
  struct Case {
    // The option's key in the returned table; theme, keys and unknown names also appear, to show
    // which wrong types are ignored.
    const char* key;
    const char* lua;                      // the value as written in init.lua
    std::function<void(Config&)> change;  // applied to the defaults; unused on error
    const char* error;                    // expected error text, or nullptr
  };
  // Text takes strings and numbers, with numbers written the Lua way (12, 12.0, and 2^63 as
  // 9.2233720368548e+18). A string must be valid UTF-8: '\\xe9' is a Lua escape for one lone byte,
  // unlike the two raw bytes in the Café literal. A flag follows Lua truth: only false turns it
  // off, while 0, '', 'false', NaN, tables and functions all turn it on. nil leaves any option at
  // its default.
  const Case cases[] = {
      // text
      {"ui_font", "'Fira Code'", [](Config& c) { c.ui_font = "Fira Code"; }, nullptr},
      {"ui_font", "''", [](Config& c) { c.ui_font = ""; }, nullptr},
      {"ui_font", "12", [](Config& c) { c.ui_font = "12"; }, nullptr},
      {"ui_font", "12.0", [](Config& c) { c.ui_font = "12.0"; }, nullptr},
      {"ui_font", "-1.5", [](Config& c) { c.ui_font = "-1.5"; }, nullptr},
      {"ui_font", "2^63", [](Config& c) { c.ui_font = "9.2233720368548e+18"; }, nullptr},
      {"ui_font", "'Caf\xc3\xa9'", [](Config& c) { c.ui_font = "Caf\xc3\xa9"; }, nullptr},
      {"ui_font", "nil", [](Config&) {}, nullptr},
      {"ui_font", "true", nullptr,
       "error converting Lua boolean to text (ui_font: expected a string or a number)"},
      {"ui_font", "{}", nullptr,
       "error converting Lua table to text (ui_font: expected a string or a number)"},
      {"ui_font", "'\\xe9'", nullptr,
       "error converting Lua string to text (ui_font: the string is not valid UTF-8)"},
      // flag
      {"cursor_blink", "false", [](Config& c) { c.cursor_blink = false; }, nullptr},
      {"cursor_blink", "true", [](Config& c) { c.cursor_blink = true; }, nullptr},
      {"cursor_blink", "0", [](Config& c) { c.cursor_blink = true; }, nullptr},
      {"cursor_blink", "''", [](Config& c) { c.cursor_blink = true; }, nullptr},
      {"cursor_blink", "'false'", [](Config& c) { c.cursor_blink = true; }, nullptr},
      {"cursor_blink", "0/0", [](Config& c) { c.cursor_blink = true; }, nullptr},
      {"cursor_blink", "nil", [](Config&) {}, nullptr},
      {"git_history_all_branches", "{}", [](Config& c) { c.git_history_all_branches = true; },
       nullptr},
      {"tab_reorder", "false", [](Config& c) { c.tab_reorder = false; }, nullptr},
      {"animations", "false", [](Config& c) { c.animations = false; }, nullptr},
      {"restore_tabs", "print", [](Config& c) { c.restore_tabs = true; }, nullptr},
      // unsigned integer
      {"cursor_blink_ms", "250", [](Config& c) { c.cursor_blink_ms = 250; }, nullptr},
      {"cursor_blink_ms", "'250'", [](Config& c) { c.cursor_blink_ms = 250; }, nullptr},
      {"cursor_blink_ms", "' 0x10 '", [](Config& c) { c.cursor_blink_ms = 16; }, nullptr},
      {"cursor_blink_ms", "'2.5e2'", [](Config& c) { c.cursor_blink_ms = 250; }, nullptr},
      {"cursor_blink_ms", "99.9", [](Config& c) { c.cursor_blink_ms = 99; }, nullptr},
      {"cursor_blink_ms", "530.9", [](Config& c) { c.cursor_blink_ms = 530; }, nullptr},
      {"cursor_blink_ms", "-0.5", [](Config& c) { c.cursor_blink_ms = 0; }, nullptr},
      {"cursor_blink_ms", "-0.0", [](Config& c) { c.cursor_blink_ms = 0; }, nullptr},
      {"cursor_blink_ms", "0", [](Config& c) { c.cursor_blink_ms = 0; }, nullptr},
      {"cursor_blink_ms", "math.maxinteger",
       [](Config& c) { c.cursor_blink_ms = 9223372036854775807ull; }, nullptr},
      {"cursor_blink_ms", "2^64 - 2^11",
       [](Config& c) { c.cursor_blink_ms = 18446744073709549568ull; }, nullptr},
      {"cursor_blink_ms", "-1", nullptr,
       "error converting Lua number to unsigned integer (cursor_blink_ms: negative)"},
      {"cursor_blink_ms", "math.mininteger", nullptr,
       "error converting Lua number to unsigned integer (cursor_blink_ms: negative)"},
      {"cursor_blink_ms", "-1.0", nullptr,
       "error converting Lua number to unsigned integer (cursor_blink_ms: out of range)"},
      {"cursor_blink_ms", "2^64", nullptr,
       "error converting Lua number to unsigned integer (cursor_blink_ms: out of range)"},
      {"cursor_blink_ms", "math.huge", nullptr,
       "error converting Lua number to unsigned integer (cursor_blink_ms: out of range)"},
      {"cursor_blink_ms", "0/0", nullptr,
       "error converting Lua number to unsigned integer (cursor_blink_ms: out of range)"},
      {"cursor_blink_ms", "'-5'", nullptr,
       "error converting Lua string to unsigned integer (cursor_blink_ms: negative)"},
      {"cursor_blink_ms", "'fast'", nullptr,
       "error converting Lua string to unsigned integer (cursor_blink_ms: not a number)"},
      {"cursor_blink_ms", "'25\\0'", nullptr,
       "error converting Lua string to unsigned integer (cursor_blink_ms: not a number)"},
      {"cursor_blink_ms", "true", nullptr,
       "error converting Lua boolean to unsigned integer (cursor_blink_ms: expected a number or "
       "a numeric string)"},
      // number
      {"tab_bar_width", "40", [](Config& c) { c.tab_bar_width = 40.0f; }, nullptr},
      {"tab_bar_width", "'40'", [](Config& c) { c.tab_bar_width = 40.0f; }, nullptr},
      {"tab_bar_width", "-3.5", [](Config& c) { c.tab_bar_width = -3.5f; }, nullptr},
      {"tab_bar_width", "0.1", [](Config& c) { c.tab_bar_width = 0.1f; }, nullptr},
      {"tab_bar_height", "1e300", [](Config& c) { c.tab_bar_height = kInf; }, nullptr},
      {"tab_bar_height", "-math.huge", [](Config& c) { c.tab_bar_height = -kInf; }, nullptr},
      {"tab_bar_height", "0/0",
       [](Config& c) { c.tab_bar_height = std::numeric_limits<float>::quiet_NaN(); }, nullptr},
      {"tab_bar_width", "'wide'", nullptr,
       "error converting Lua string to number (tab_bar_width: not a number)"},
      {"tab_bar_width", "{}", nullptr,
       "error converting Lua table to number (tab_bar_width: expected a number or a numeric "
       "string)"},
      {"tab_bar_height", "false", nullptr,
       "error converting Lua boolean to number (tab_bar_height: expected a number or a numeric "
       "string)"},
      // keys of the wrong type that are ignored rather than errors
      {"theme", "42", [](Config&) {}, nullptr},
      {"theme", "true", [](Config&) {}, nullptr},
      {"keys", "'ctrl+s'", [](Config&) {}, nullptr},
      {"unknown_option", "function() end", [](Config&) {}, nullptr},
  };
  // In the unsigned cases, numeric strings may carry spaces, hex or an exponent, and fractions are
  // cut toward zero (99.9 gives 99, -0.5 gives 0). A negative integer or string reports
  // "negative", while -1.0, NaN, infinity or 2^64 report "out of range". 2^64 - 2^11, the largest
  // double below 2^64, still fits. An embedded NUL makes '25\\0' not a number.
  for (const auto& c : cases) {
    const std::string init = std::string("return { ") + c.key + " = " + c.lua + " }";
    SCOPED_TRACE(init);
    ConfigFolder folder;
    CapturedWarnings warnings;
    auto got = folder.load(init);
    // An error case must leave the whole config at the defaults and print the same text as a
    // warning, prefixed with the file path.
    if (c.error) {
      EXPECT_EQ(got.error, std::optional<std::string>(c.error));
      EXPECT_EQ(got.config, Config::defaults());
      EXPECT_EQ(warnings.text(),
                "tolvan: config error in " + folder.init_lua().string() + ": " + c.error + "\n");
      continue;
    }
    EXPECT_EQ(got.error, std::nullopt);
    Config want;
    c.change(want);
    // The two float options are compared first with same_float, since a NaN case would make the
    // Config comparison fail.
    EXPECT_TRUE(same_float(got.config.tab_bar_width, want.tab_bar_width));
    EXPECT_TRUE(same_float(got.config.tab_bar_height, want.tab_bar_height));
    // Clearing both sides' float options afterwards lets operator== check the remaining fields
    // without the NaN.
    got.config.tab_bar_width = want.tab_bar_width = std::nullopt;
    got.config.tab_bar_height = want.tab_bar_height = std::nullopt;
    EXPECT_EQ(got.config, want);
    // A successful conversion prints nothing; wrong-typed theme and keys values at the top level
    // are also ignored without a warning.
    EXPECT_EQ(warnings.text(), "");
  }
}

TEST(ConfigConversions, EveryOptionTogether) {
  ConfigFolder folder;
  // The text is a bare table with no return, which still loads without error and sets every
  // option.
  auto got = folder.load(R"({
    ui_font = "Iosevka",
    cursor_blink = false,
    cursor_blink_ms = 400,
    git_history_all_branches = true,
    tab_bar_width = 180,
    tab_bar_height = 30.5,
    tab_reorder = false,
    animations = false,
    restore_tabs = true,
  })");
  ASSERT_FALSE(got.error) << *got.error;
  Config want;
  want.ui_font = "Iosevka";
  want.cursor_blink = false;
  want.cursor_blink_ms = 400;
  want.git_history_all_branches = true;
  want.tab_bar_width = 180.0f;
  want.tab_bar_height = 30.5f;
  want.tab_reorder = false;
  want.animations = false;
  want.restore_tabs = true;
  EXPECT_EQ(got.config, want);
}

}  // namespace
}  // namespace tolvan
