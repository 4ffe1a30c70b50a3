/*
 * Checks how init.lua's `theme` value becomes a Theme. A string picks a bundled theme by its exact
 * name. A table starts from a base theme (eink unless `base` names another) and overrides single
 * fields, and a module loaded with require counts the same as an inline table. Misspelt names and
 * bad colours only warn and leave the rest of the file in force. A value of the wrong Lua type is
 * a config error that drops the whole file to the defaults.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "config/load_config.h"
#include "config_fixture.h"
#include "theme/warnings.h"

namespace tolvan {
namespace {

using testing::ConfigFolder;

// Name lookup is case-sensitive, so 'Mars' misses 'mars', and the warning lists every bundled
// name.
const char kUnknownMars[] =
    "tolvan: unknown builtin theme 'Mars' (bundled: eink, space, forest, deep_ocean, mars). A "
    "theme of your own needs require(\"name\") or an inline table.\n";

TEST(ConfigTheme, NamesAndTables) {
  struct Case {
    const char* theme;  // the Lua value of `theme`
    std::function<std::optional<Theme>()> want;
    const char* warnings;
  };
  const Case cases[] = {
      {"'mars'", [] { return builtin_theme("mars"); }, ""},
      {"'Mars'", [] { return std::nullopt; }, kUnknownMars},
      {"{ bg = '#000' }",
       [] {
         // A table without `base` starts from eink, and without `name` it is called "custom".
         Theme t = *builtin_theme("eink");
         t.name = "custom";
         // '#000' is the short hex form, giving black.
         t.bg = {0, 0, 0};
         return t;
       },
       ""},
      {"{ base = 'space', name = 'night', fg = 'abc' }",
       [] {
         Theme t = *builtin_theme("space");
         t.name = "night";
         // The short form also works without '#', each digit doubled: 'abc' gives 0xaa, 0xbb,
         // 0xcc.
         t.fg = {0xaa, 0xbb, 0xcc};
         return t;
       },
       ""},
      {"{ base = 'forest' }",  // a named base still gives "custom" without a name
       [] {
         Theme t = *builtin_theme("forest");
         t.name = "custom";
         return t;
       },
       ""},
      {"{ base = 'nope', dim = '#zzz' }",
       [] {
         // An unknown base falls back to eink and a bad colour is skipped, each with its own
         // warning; the base warning comes before the colour one.
         Theme t = *builtin_theme("eink");
         t.name = "custom";
         return t;
       },
       "tolvan: unknown theme base 'nope', using eink\n"
       "tolvan: bad color for 'dim': \"#zzz\"\n"},
      {"{ base = 'Space' }",
       [] {
         Theme t = *builtin_theme("eink");
         t.name = "custom";
         return t;
       },
       "tolvan: unknown theme base 'Space', using eink\n"},
      // A name from init.lua is shown as everything from outside is: a line feed
      // or an escape sequence cannot break the line, an override cannot turn it
      // around.
      {"'ma\\nrs\\27[2J\u202e'", [] { return std::nullopt; },
       "tolvan: unknown builtin theme 'ma\\nrs\\x1b[2J\\u202e' (bundled: eink, space, forest, "
       "deep_ocean, mars). A theme of your own needs require(\"name\") or an inline table.\n"},
      {"{ base = 'sp\u2067ace\\r' }",
       [] {
         Theme t = *builtin_theme("eink");
         t.name = "custom";
         return t;
       },
       "tolvan: unknown theme base 'sp\\u2067ace\\r', using eink\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.theme);
    ConfigFolder folder;
    CapturedWarnings warnings;
    // A fresh folder per case keeps one case's init.lua out of the next; theme problems here are
    // only warnings, so no case sets an error.
    auto got = folder.load(std::string("return { theme = ") + c.theme + ", ui_font = 'kept' }");
    ASSERT_FALSE(got.error) << *got.error;
    EXPECT_EQ(got.config.theme, c.want());
    EXPECT_EQ(got.config.ui_font, "kept");  // the rest of the file still counts
    EXPECT_EQ(warnings.text(), c.warnings);
  }
}

TEST(ConfigTheme, ThemeFromARequiredModule) {
  ConfigFolder folder;
  folder.write("mytheme.lua", "return { base = 'mars', name = 'mine', border_width = 3 }");
  // require finds mytheme.lua inside the configuration folder, and its returned table is read like
  // an inline one.
  auto got = folder.load("return { theme = require('mytheme') }");
  ASSERT_FALSE(got.error) << *got.error;
  Theme want = *builtin_theme("mars");
  want.name = "mine";
  // border_width is a float field, so the Lua integer 3 comes through as 3.0.
  want.border_width = 3.0f;
  EXPECT_EQ(got.config.theme, want);
}

TEST(ConfigTheme, WrongTypesInTheThemeAreConfigErrors) {
  struct Case {
    const char* theme;
    const char* error;
  };
  const Case cases[] = {
      {"{ bg = true }",
       "error converting Lua boolean to text (theme.bg: expected a string or a number)"},
      {"{ base = {} }",
       "error converting Lua table to text (theme.base: expected a string or a number)"},
      {"'\\xff'", "error converting Lua string to text (theme: the string is not valid UTF-8)"},
      {"{ graph_colors = true }",
       "error converting Lua boolean to table (theme.graph_colors: expected a table of colours)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.theme);
    ConfigFolder folder;
    CapturedWarnings warnings;
    // Unlike the warnings above, these stop the whole load: the error text names the path inside
    // the table, and the config falls back to the defaults.
    auto got = folder.load(std::string("return { theme = ") + c.theme + " }");
    EXPECT_EQ(got.error, std::optional<std::string>(c.error));
    EXPECT_EQ(got.config, Config::defaults());
  }
}

}  // namespace
}  // namespace tolvan
