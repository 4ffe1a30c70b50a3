/*
 * Pins how a capture name maps to an entry of kHighlightNames, and how highlight_colors turns
 * those entries into colours of test_theme. matched returns the chosen name rather than its index,
 * so each case reads as text. In the second test, color_name turns a packed colour back into the
 * name of its theme field.
 */
#include "syntax/highlight_names.h"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>

#include "support/test_theme.h"

namespace tolvan {
namespace {

std::optional<std::string_view> matched(std::string_view capture) {
  const auto index = match_highlight_name(capture);
  if (!index) return std::nullopt;
  return kHighlightNames[*index];
}

TEST(MatchHighlightName, MostPartsWinThenEarlierName) {
  struct Case {
    std::string_view capture;
    std::optional<std::string_view> want;
  };
  // "keyword.return" matches "keyword". "builtin.type" takes the two-part "type.builtin" whatever
  // the order of its parts. "method.call" matches nothing at all.
  const Case cases[] = {
      {"keyword.return", "keyword"},
      {"punctuation.bracket", "punctuation.bracket"},
      {"keyword.function", "keyword"},
      {"keyword.operator", "keyword"},
      {"string.escape", "string"},
      {"function.call", "function"},
      {"function.builtin", "function"},
      {"variable.builtin", "variable"},
      {"constant.builtin", "constant.builtin"},
      {"builtin.type", "type.builtin"},  // parts match in any order
      {"method.call", std::nullopt},
      {"repeat", std::nullopt},
      {"conditional", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(matched(c.capture), c.want) << c.capture;
}

TEST(HighlightColors, MapsNamesToThemeFields) {
  const HighlightColors colors = highlight_colors(testing::test_theme());
  struct Case {
    std::string_view name;
    std::string_view field;
  };
  const Case cases[] = {
      {"keyword", "keyword"},           {"label", "keyword"},        {"function", "function"},
      {"function.macro", "function"},   {"constructor", "function"}, {"attribute", "function"},
      {"type.builtin", "type"},         {"escape", "string"},        {"comment", "comment"},
      {"constant", "number"},           {"number", "number"},        {"operator", "dim"},
      {"punctuation.delimiter", "dim"}, {"property", "fg"},          {"variable.parameter", "fg"},
  };
  for (const Case& c : cases) {
    const auto index = match_highlight_name(c.name);
    // ASSERT ends the test on a name with no match, because the next line dereferences index.
    ASSERT_TRUE(index) << c.name;
    EXPECT_EQ(testing::color_name(colors[*index]), c.field) << c.name;
  }
}

}  // namespace
}  // namespace tolvan
