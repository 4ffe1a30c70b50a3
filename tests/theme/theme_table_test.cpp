/*
 * Tests theme_from_table, which reads a Lua table made by a sandboxed chunk and lays it over a
 * base theme. Each case goes through read(), which runs the source and passes the returned value
 * on. A field the table gives replaces the base's. Bad colour text is warned about and skipped.
 * Sizes are clamped. A value of the wrong Lua type, or an error raised while reading, ends in an
 * error string.
 */
#include "theme/theme_table.h"

#include <gtest/gtest.h>

#include <cmath>
#include <expected>
#include <functional>
#include <limits>
#include <string>

#include "theme/warnings.h"

namespace tolvan {
namespace {

// A recognisable base: every field differs from Theme::fallback.
Theme base_theme() {
  Theme t = *builtin_theme("space");
  // A lane width of 20 lets ClampsSizes tell a kept base value from a clamped one: -math.huge and
  // 1e300 stay at 20, while 1 is raised to 4.
  t.graph_lane_width = 20.0f;
  return t;
}

// Runs `source` (an expression giving the theme table) and reads it over `base`.
std::expected<Theme, std::string> read(const std::string& source, const Theme& base) {
  // A new sandbox on each call, so one case's state cannot leak into the next.
  LuaSandbox env;
  EXPECT_TRUE(env.ok());
  auto ran = env.eval_chunk(source, "test");
  EXPECT_TRUE(ran.has_value()) << ran.error();
  // A failed chunk hands back its message as the error, the same result shape as a failed read.
  if (!ran) return std::unexpected(ran.error());
  // -1 is the chunk's returned table on the stack top; "theme." is the prefix error messages put
  // before field names, as in theme.bg.
  return theme_from_table(env, -1, base, "theme.");
}

TEST(ThemeFromTable, LaysValuesOverTheBase) {
  const Theme base = base_theme();
  struct Case {
    const char* source;
    std::function<void(Theme&)> change;  // applied to the base to give the result
    const char* warnings;
  };
  const Case cases[] = {
      {"{}", [](Theme& t) { t.name = "custom"; }, ""},
      {"{ name = 'mine', bg = '#010203' }",
       [](Theme& t) {
         t.name = "mine";
         t.bg = {1, 2, 3};
       },
       ""},
      {"{ name = 7, ['function'] = 'abc', number = 123 }",
       [](Theme& t) {
         // Colours may leave out '#', and three digits double up: 'abc' gives aa bb cc and 123
         // gives 11 22 33. A numeric name becomes the text "7".
         t.name = "7";
         t.function = {0xaa, 0xbb, 0xcc};
         t.number = {0x11, 0x22, 0x33};
       },
       ""},
      {"{ fg = '#12', conflict = '\"x', keyword = '#0a0b0c' }",
       [](Theme& t) {
         // The bad fg and conflict colours only warn and keep the base's values, while the valid
         // keyword in the same table still applies.
         t.name = "custom";
         t.keyword = {10, 11, 12};
       },
       "tolvan: bad color for 'fg': \"#12\"\n"
       "tolvan: bad color for 'conflict': \"\\\"x\"\n"},
      {"{ graph_colors = {} }", [](Theme& t) { t.name = "custom"; }, ""},
      {"{ graph_colors = { 'x', 'y' } }", [](Theme& t) { t.name = "custom"; },
       "tolvan: bad graph color: \"x\"\ntolvan: bad graph color: \"y\"\n"},
      {"{ graph_colors = { 'x', '#010101', nil, '#020202' } }",
       [](Theme& t) {
         t.name = "custom";
         t.graph_colors = {{1, 1, 1}};  // reading stops at the first nil
       },
       "tolvan: bad graph color: \"x\"\n"},
      {"setmetatable({}, { __index = function(_, k) if k == 'dim' then return 'fff' end end })",
       [](Theme& t) {
         // Fields are read through metamethods: __index gives 'dim' as fff and nil for every other
         // key, so those keep the base.
         t.name = "custom";
         t.dim = {0xff, 0xff, 0xff};
       },
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    // Captures the warnings written while it lives, so each case checks only its own.
    CapturedWarnings warnings;
    auto got = read(c.source, base);
    ASSERT_TRUE(got.has_value()) << got.error();
    // The expected theme is the base plus the case's change, so every field a case leaves out must
    // equal the base.
    Theme want = base;
    c.change(want);
    EXPECT_EQ(*got, want);
    EXPECT_EQ(warnings.text(), c.warnings);
  }
}

TEST(ThemeFromTable, ClampsSizes) {
  const Theme base = base_theme();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* key;
    const char* value;
    float want;
  };
  // The cases give these bounds. border_width has a floor of 0, graph_lane_width 4,
  // graph_line_width 0.5, and graph_node_scale stays within 0.3..3. NaN goes to the floor. An
  // infinite border or lane width keeps the base value (1 or 20), and the string '3' is read as a
  // number.
  const Case cases[] = {
      {"border_width", "-3", 0.0f},
      {"border_width", "2.5", 2.5f},
      {"border_width", "0/0", 0.0f},
      {"border_width", "'3'", 3.0f},
      {"border_width", "math.huge", 1.0f},  // infinite: the base value stays
      {"graph_lane_width", "1", 4.0f},
      {"graph_lane_width", "0/0", 4.0f},
      {"graph_lane_width", "-math.huge", 20.0f},
      {"graph_lane_width", "1e300", 20.0f},  // beyond float range is infinite too
      {"graph_line_width", "0.1", 0.5f},
      {"graph_line_width", "0/0", 0.5f},
      {"graph_node_scale", "10", 3.0f},
      {"graph_node_scale", "0", 0.3f},
      {"graph_node_scale", "0/0", 0.3f},
      {"graph_node_scale", "math.huge", 3.0f},
      {"graph_node_scale", "1.5", 1.5f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.key) + "=" + c.value);
    auto got = read(std::string("{ ") + c.key + " = " + c.value + " }", base);
    ASSERT_TRUE(got.has_value()) << got.error();
    const Theme& t = *got;
    // Picks the field this case set; a key matching none of the first three falls through to
    // graph_node_scale.
    float v = std::string(c.key) == "border_width"       ? t.border_width
              : std::string(c.key) == "graph_lane_width" ? t.graph_lane_width
              : std::string(c.key) == "graph_line_width" ? t.graph_line_width
                                                         : t.graph_node_scale;
    // NaN and infinity are checked on their own: neither may reach the theme.
    EXPECT_FALSE(std::isnan(v));
    EXPECT_NE(v, inf);
    EXPECT_FLOAT_EQ(v, c.want);
  }
}

TEST(ThemeFromTable, WrongTypesAreErrors) {
  struct Case {
    const char* source;
    const char* error;
  };
  // A wrong Lua type fails the whole read, unlike bad colour text. The message names the Lua type,
  // the target, and the field path (list items as graph_colors[2]); invalid UTF-8 also fails.
  const Case cases[] = {
      {"{ bg = true }",
       "error converting Lua boolean to text (theme.bg: expected a string or a number)"},
      {"{ name = {} }",
       "error converting Lua table to text (theme.name: expected a string or a number)"},
      {"{ border_width = 'wide' }",
       "error converting Lua string to number (theme.border_width: "
       "not a number)"},
      {"{ graph_colors = '#fff' }",
       "error converting Lua string to table (theme.graph_colors: expected a table of colours)"},
      {"{ graph_colors = { '#fff', false } }",
       "error converting Lua boolean to text (theme.graph_colors[2]: expected a string or a "
       "number)"},
      {"{ panel = '\\xff' }",
       "error converting Lua string to text (theme.panel: the string is not valid UTF-8)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    auto got = read(c.source, base_theme());
    ASSERT_FALSE(got.has_value());
    EXPECT_EQ(got.error(), c.error);
  }
}

TEST(ThemeFromTable, ErrorInsideAMetamethodIsCaught) {
  auto got =
      read("setmetatable({}, { __index = function(_, k) error('no ' .. k) end })", base_theme());
  ASSERT_FALSE(got.has_value());
  // The metamethod's error comes back as an error value rather than escaping. It carries the chunk
  // name "test" set by read(), and "no name" shows name is the first field looked up.
  EXPECT_EQ(got.error().rfind("runtime error: [string \"test\"]:1: no name", 0), 0u) << got.error();
}

}  // namespace
}  // namespace tolvan
