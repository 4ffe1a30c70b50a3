/*
 * Checks the built-in themes against a palette table written out by hand. Each name must appear in
 * kBuiltinThemes in the same position as in the table, must load through builtin_theme without a
 * warning and must equal a Theme built from its palette. The file also pins a few fallback theme
 * values and checks that lookups use the exact name. It then checks that a bad source given to
 * theme_from_source yields the fallback theme plus one warning line.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "theme/theme.h"
#include "theme/theme_table.h"
#include "theme/warnings.h"

namespace tolvan {
namespace {

// One theme's colours as 0xRRGGBB integers. colors follows the order in the comment below, which
// expected_theme relies on slot by slot.
struct Palette {
  const char* name;
  // bg fg sel dim panel cur_line border head_dot git_badge diff_add diff_removed
  // diff_hunk conflict keyword function type string comment number
  std::uint32_t colors[19];
  // The eight colours for the graph lanes, in order.
  std::uint32_t graph[8];
};

// The published values of every built-in theme, written out independently of
// the Lua sources so a typo in either shows up.
const Palette kPalettes[] = {
    {"eink",
     {0xf7f6f2, 0x23211e, 0x9cb0c2, 0x8a867e, 0xeceae4, 0xefede7, 0xc8c4ba, 0xffffff, 0x4377a8,
      0x3f7a3f, 0xa83f3a, 0x4377a8, 0xb04a44, 0x8a3b4b, 0x375a7a, 0x4a6340, 0x6e5a2e, 0x9a968c,
      0x744882},
     {0x3f7cc0, 0xd07a2f, 0x4e9a51, 0x9a5cb0, 0xc04a4a, 0x2f9c9c, 0xb08a2f, 0xc05a8f}},
    {"space",
     {0x0b0e18, 0xc9cde4, 0x2c3557, 0x6b7290, 0x121624, 0x131829, 0x2a3150, 0xffffff, 0x6fb2e8,
      0x5ec27a, 0xe0645f, 0xb58ce0, 0xe0645f, 0xb58ce0, 0x6fb2e8, 0x58c8c0, 0xd8a657, 0x5a6180,
      0xe07b9a},
     {0x6fb2e8, 0xb58ce0, 0x58c8c0, 0xe07b9a, 0xd8a657, 0x5ec27a, 0x8f8fd8, 0xc86fd0}},
    {"forest",
     {0x10160f, 0xd6dfc9, 0x2f4530, 0x74836c, 0x161d14, 0x182016, 0x2d3a2a, 0xf2f7ec, 0x6aa9c0,
      0x6fbf5f, 0xcc5f4f, 0xd08f4f, 0xcc5f4f, 0xd08f4f, 0x8cc06a, 0x63ae90, 0xc7b45c, 0x5f6d58,
      0xbf7f9f},
     {0x8cc06a, 0xd08f4f, 0x63ae90, 0xc7b45c, 0xbf7f9f, 0x6aa9c0, 0x9fbf5f, 0xb0704a}},
    {"deep_ocean",
     {0x06131f, 0xc6dcea, 0x12405c, 0x5f7f92, 0x0a1a29, 0x0c1f2f, 0x1c3a50, 0xeaf6ff, 0x4f9fd0,
      0x4fbf8f, 0xd05f6f, 0x4fb8d8, 0xd05f6f, 0x4fb8d8, 0x6f9fe0, 0x57c9b0, 0xd2bc7e, 0x4f6a7c,
      0x9f8fd8},
     {0x4f9fd0, 0x57c9b0, 0x9f8fd8, 0xd2bc7e, 0xd05f6f, 0x4fb8d8, 0x7fb0a0, 0xc07fb0}},
    {"mars",
     {0x170d0a, 0xecd5c4, 0x4a2418, 0x8e6d5c, 0x1e120d, 0x221410, 0x3d2318, 0xfff2e8, 0xd08f4f,
      0x8fae5f, 0xd9483f, 0xe06a45, 0xd9483f, 0xe06a45, 0xdc9a4e, 0xc7b06a, 0xb58a68, 0x7a5a4a,
      0xcf6f8f},
     {0xe06a45, 0xdc9a4e, 0xc7b06a, 0x8fae5f, 0xcf6f8f, 0xb0764f, 0xc05f3f, 0x9f8f7f}},
};

// Builds the Theme a palette should load to. colors[i] goes to the i-th pointer in slots, so slots
// must keep the order given in Palette's comment, or colours land in the wrong fields.
Theme expected_theme(const Palette& p) {
  Theme t;
  t.name = p.name;
  Rgb* slots[] = {&t.bg,           &t.fg,        &t.sel,      &t.dim,       &t.panel,
                  &t.cur_line,     &t.border,    &t.head_dot, &t.git_badge, &t.diff_add,
                  &t.diff_removed, &t.diff_hunk, &t.conflict, &t.keyword,   &t.function,
                  &t.type,         &t.string,    &t.comment,  &t.number};
  // 19 is the size of both colors and slots.
  for (int i = 0; i < 19; ++i) *slots[i] = rgb_hex(p.colors[i]);
  for (auto c : p.graph) t.graph_colors.push_back(rgb_hex(c));
  // The widths and the node scale are not in the palette table. Every built-in theme is expected
  // to share these values.
  t.border_width = 1.0f;
  t.graph_lane_width = 14.0f;
  t.graph_line_width = 1.6f;
  t.graph_node_scale = 1.0f;
  return t;
}

TEST(BuiltinThemes, EachLoadsToItsPublishedValues) {
  // Comparing the counts first keeps the index loop below from reading past the end of
  // kBuiltinThemes.
  ASSERT_EQ(std::size(kPalettes), kBuiltinThemes.size());
  for (std::size_t i = 0; i < std::size(kPalettes); ++i) {
    const Palette& p = kPalettes[i];
    SCOPED_TRACE(p.name);
    // Names are compared by position, so reordering either list fails the test.
    EXPECT_EQ(kBuiltinThemes[i], p.name);  // the fixed order
    // A fresh capture for each theme means the empty-text check covers only this theme's load.
    CapturedWarnings warnings;
    auto theme = builtin_theme(p.name);
    ASSERT_TRUE(theme.has_value());
    EXPECT_EQ(*theme, expected_theme(p));
    EXPECT_EQ(warnings.text(), "");
  }
}

TEST(BuiltinThemes, FallbackIsBuiltInCode) {
  Theme f = Theme::fallback();
  EXPECT_EQ(f.name, "fallback");
  // The fallback has a single gray graph colour.
  EXPECT_EQ(f.graph_colors, std::vector<Rgb>{rgb_hex(0x808080)});
  EXPECT_EQ(f.bg, rgb_hex(0xffffff));
  EXPECT_EQ(f.fg, rgb_hex(0x111111));
  EXPECT_EQ(f.panel, rgb_hex(0xf0f0f0));
  EXPECT_EQ(f.cur_line, rgb_hex(0xf6f6f6));
  EXPECT_EQ(f.head_dot, rgb_hex(0xffffff));
  EXPECT_EQ(f.comment, rgb_hex(0x808080));
  EXPECT_EQ(f.number, rgb_hex(0x111111));
  EXPECT_EQ(f.diff_add, rgb_hex(0x808080));
  EXPECT_EQ(f.graph_line_width, 1.6f);
}

TEST(BuiltinThemes, NamesMatchExactlyAndUnknownOnesAreSilent) {
  // A different case, an empty name, the name "fallback" and a trailing space all miss. A miss
  // returns nullopt and prints no warning.
  for (const char* name : {"Mars", "EINK", "", "fallback", "mars "}) {
    SCOPED_TRACE(name);
    CapturedWarnings warnings;
    EXPECT_FALSE(builtin_theme(name).has_value());
    EXPECT_EQ(warnings.text(), "");
  }
}

// Each broken source must give exactly the fallback theme and one warning line. That line is the
// fixed head naming the theme, then the Lua message's expected start, then message_part somewhere
// in it, and it ends with a newline.
TEST(BuiltinThemes, BrokenSourceFallsBackWithItsMessage) {
  struct Case {
    const char* source;
    // An empty message_part always passes, because find("") returns 0.
    const char* message_start;  // after "failed to parse: "
    const char* message_part;
  };
  const Case cases[] = {
      {"return { bg = ", "syntax error: [string \"themes/broken.lua\"]:1:", "near <eof>"},
      {"error('boom')", "runtime error: [string \"themes/broken.lua\"]:1: boom", "stack traceback"},
      {"return 'not a table'", "the source gave a string, not a table", ""},
      {"return { bg = true }", "error converting Lua boolean to text (bg:", ""},
      {"return { graph_colors = 5 }", "error converting Lua number to table (graph_colors:", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    CapturedWarnings warnings;
    Theme t = theme_from_source("broken", c.source);
    EXPECT_EQ(t, Theme::fallback());
    ASSERT_EQ(warnings.lines().size(), 1u);
    const std::string& line = warnings.lines()[0];
    const std::string head = "tolvan: bundled theme 'broken' failed to parse: ";
    ASSERT_EQ(line.substr(0, head.size()), head);
    EXPECT_EQ(line.substr(head.size(), std::string(c.message_start).size()), c.message_start);
    EXPECT_NE(line.find(c.message_part), std::string::npos);
    EXPECT_EQ(line.back(), '\n');
  }
}

}  // namespace
}  // namespace tolvan
