/*
 * Tests the Lua highlighter end to end: Syntax parses a text, highlight returns coloured byte
 * spans for a range, and token_color reads back which test_theme field covers a token. It also
 * checks that the built-in query has text predicates on exactly the expected patterns, and that
 * spans are ordered and disjoint. It checks that a comment starting above the range is clipped to
 * the range. Finally, it checks that build_highlight_config applies or rejects text predicates on
 * queries the tests write themselves.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/test_theme.h"
#include "syntax/highlight_config.h"
#include "syntax/lua_syntax.h"

namespace tolvan {
namespace {

using testing::color_name;
using testing::test_theme;

// Parses the text before highlighting all of it, from byte 0 to its size, so the spans cover the
// whole source.
std::vector<HighlightSpan> highlight_all(Syntax& syntax, std::string_view text) {
  syntax.parse(text, std::nullopt);
  return syntax.highlight(text, 0, text.size(), test_theme());
}

// The colour of every byte of the first occurrence of token at or after `from`:
// a theme field's name, "none" when uncoloured, "mixed" when the bytes differ.
std::string token_color(const std::vector<HighlightSpan>& spans, std::string_view text,
                        std::string_view token, std::size_t from = 0) {
  // Only the first occurrence at or after `from` is looked at. For "a" in "local t = { a = 1 }",
  // searching from 6 skips the a inside "local" and finds the table key.
  const std::size_t at = text.find(token, from);
  if (at == std::string_view::npos) return "token not found";
  std::string result;
  for (std::size_t b = at; b < at + token.size(); ++b) {
    std::string here = "none";
    // If two spans covered the same byte, the later one would win; the sorted-and-disjoint test
    // below requires that this never happens.
    for (const HighlightSpan& s : spans) {
      if (s.start <= b && b < s.end) here = color_name(s.color);
    }
    if (b == at) result = here;
    // Every byte is compared with the first byte's colour, so a token split across two colours, or
    // coloured only in part, reports "mixed".
    if (here != result) return "mixed";
  }
  return result;
}

TEST(LuaHighlightsQuery, CompilesWithPredicatesOnTheTextPatterns) {
  const HighlightConfig* config = highlight_config();
  ASSERT_NE(config, nullptr);
  // The colours rely on pattern order; the three text-tested patterns sit where the
  // overriding rules expect them (self after every identifier, constants after it,
  // built-ins after calls).
  ASSERT_EQ(ts_query_pattern_count(config->query.get()), 41u);
  for (std::size_t pattern = 0; pattern < config->predicates.size(); ++pattern) {
    // predicates is indexed by pattern number; exactly these three patterns must carry text
    // predicates, and every other pattern must have none.
    const bool want = pattern == 20 || pattern == 22 || pattern == 35;
    EXPECT_EQ(!config->predicates[pattern].empty(), want) << "pattern " << pattern;
  }
}

TEST(LuaHighlight, ColoursTokens) {
  struct Case {
    std::string_view source;
    std::string_view token;
    std::string_view want;
    std::size_t from = 0;
  };
  // Each case gives a source, a token in it and the field its bytes must take, where "none" means
  // uncoloured. The table records the query's current choices, including keywords that stay
  // uncoloured and names such as DEBUG and MAX_2 that take the number colour.
  const Case cases[] = {
      {"local x = 5", "local", "keyword"},
      {"local x = 5", "x", "fg"},
      {"local x = 5", "=", "dim"},
      {"local x = 5", "5", "number"},
      {"local y = 1", "y", "fg"},
      {"if DEBUG then end", "if", "none"},
      {"if DEBUG then end", "DEBUG", "number"},
      {"if DEBUG then end", "then", "none"},
      {"if DEBUG then end", "end", "none"},
      {"local MAX_2 = 1", "MAX_2", "number"},
      {"local Max = 1", "Max", "fg"},
      {"print(x)", "print", "function"},
      {"print(x)", "(", "dim"},
      {"print(x)", "x", "fg"},
      {"foo.bar(x)", "bar", "function"},
      {"obj:go(x)", "go", "none"},
      {"self.x = 1", "self", "fg"},
      {"self.x = 1", "x", "none"},
      {"local t = { a = 1 }", "{", "function"},
      {"local t = { a = 1 }", "a", "none", 6},
      {"local t = { f = function() end }", "f", "function"},
      {"function M.run(a, ...) return a end", "function", "keyword"},
      {"function M.run(a, ...) return a end", "run", "function"},
      {"function M.run(a, ...) return a end", "a", "none"},
      {"function M.run(a, ...) return a end", "...", "number"},
      {"function M.run(a, ...) return a end", "return", "keyword"},
      {"function M.run(a, ...) return a end", "end", "keyword"},
      {"M.go = function() end", "go", "function"},
      {"x = a and not b or c", "and", "keyword"},
      {"x = a and not b or c", "not", "keyword"},
      {"x = -a + b", "+", "dim"},
      {"for i = 1, 2 do end", "for", "none"},
      {"for i = 1, 2 do end", ",", "dim"},
      {"while true do break end", "true", "none"},
      {"while true do break end", "break", "keyword"},
      {"do local v = nil end", "do", "keyword"},
      {"do local v = nil end", "nil", "number"},
      {"local z <const> = 1", "<", "dim"},
      {"local z <const> = 1", "const", "function"},
      {"goto done ::done::", "goto", "keyword"},
      {"goto done ::done::", "::", "keyword"},
      {"goto done ::done::", "done", "fg", 12},
      {"-- note\nx = 1", "-- note", "comment"},
      {"s = \"a\\tb\"", "\"a", "string"},
      {"s = \"a\\tb\"", "\\t", "string"},
      {"#!/usr/bin/lua\nx = 1", "#!/usr/bin/lua", "none"},
      // Loop and conditional keywords stay uncoloured wherever they stand.
      {"repeat x = 1 until y", "until", "none"},
      {"while x do end", "while", "none"},
      {"if a then elseif b then else end", "elseif", "none"},
      {"if a then elseif b then else end", "else", "none", 20},
      {"function M:run() end", "run", "none"},
      {"function M:run() end", ":", "dim"},
      {"local f = function(p) return p end", "function", "keyword"},
      {"local f = function(p) return p end", "f", "function"},
      // Only the first name takes the function colour, and only from the first value.
      {"f, x = function() end, 1", "f", "function"},
      {"x, f = 1, function() end", "f", "fg"},
      {"x, f = function() end", "f", "fg"},
      {"for k, v in pairs(t) do end", "in", "keyword"},
      {"for k, v in pairs(t) do end", "pairs", "function"},
      {"x = -a", "-", "dim"},
      {"a.b = c; d = e", ";", "dim"},
      {"x = _G", "_G", "fg"},
      // A built-in's name passed as an argument is not a call.
      {"print(print)", "print", "fg", 5},
  };
  // One Syntax serves every case, and highlight_all parses each source before colouring it.
  auto syntax = Syntax::create();
  ASSERT_TRUE(syntax);
  for (const Case& c : cases) {
    const auto spans = highlight_all(*syntax, c.source);
    EXPECT_EQ(token_color(spans, c.source, c.token, c.from), c.want)
        << c.source << " / " << c.token;
  }
}

TEST(LuaHighlight, SpansAreSortedDisjointAndStartInTheRange) {
  const std::string text =
      "--[[ a long comment\nthat goes on\n]] local t = { f = function(a) return a end }\n"
      "print(\"s\\n\", t.f(1))\n";
  auto syntax = Syntax::create();
  ASSERT_TRUE(syntax);
  syntax->parse(text, std::nullopt);
  // Range starts step by 7 bytes, so many of them fall inside a token or the long comment, where
  // spans must still begin at or after start.
  for (std::size_t start = 0; start < text.size(); start += 7) {
    const auto spans = syntax->highlight(text, start, text.size(), test_theme());
    // Starting previous_end at start checks both that no span begins before the range and that no
    // span overlaps the one before it.
    std::uint64_t previous_end = start;
    for (const HighlightSpan& s : spans) {
      EXPECT_LT(s.start, s.end);
      EXPECT_GE(s.start, previous_end) << "at range start " << start;
      previous_end = s.end;
    }
  }
}

TEST(LuaHighlight, CommentAboveTheRangeIsColouredFromItsStart) {
  const std::string text = "--[[ first\nsecond\nthird ]] x = 1\n";
  auto syntax = Syntax::create();
  ASSERT_TRUE(syntax);
  syntax->parse(text, std::nullopt);
  // Highlighting starts on the second line of a block comment. The first span must be that comment
  // clipped to begin at the range, ending where " x" follows the closing ]].
  const std::uint64_t second_line = text.find("second");
  const auto spans = syntax->highlight(text, second_line, text.size(), test_theme());
  ASSERT_FALSE(spans.empty());
  EXPECT_EQ(spans[0].start, second_line);
  EXPECT_EQ(spans[0].end, text.find(" x"));
  EXPECT_EQ(color_name(spans[0].color), "comment");
}

TEST(LuaHighlight, NothingWithoutATree) {
  auto syntax = Syntax::create();
  ASSERT_TRUE(syntax);
  // Highlighting before any parse yields no spans.
  EXPECT_TRUE(syntax->highlight("local x = 1", 0, 11, test_theme()).empty());
}

// Text predicates on a query of the test's own: which identifiers of a fixed text
// end up coloured.
TEST(HighlightPredicates, DropCapturesOfFailingMatches) {
  struct Case {
    std::string_view query;
    std::vector<std::string_view> coloured;
  };
  // Six identifiers that differ in case, so each predicate picks out a different subset.
  const std::string_view text = "local foo, Bar, BAZ, self = x, y";
  const Case cases[] = {
      {R"(((identifier) @keyword (#eq? @keyword "foo")))", {"foo"}},
      {R"(((identifier) @keyword (#not-eq? @keyword "foo")))", {"Bar", "BAZ", "self", "x", "y"}},
      {R"(((identifier) @keyword (#match? @keyword "^[A-Z][A-Z_0-9]*$")))", {"BAZ"}},
      {R"(((identifier) @keyword (#match? @keyword "a")))", {"Bar"}},
      {R"(((identifier) @keyword (#not-match? @keyword "[a-z]")))", {"BAZ"}},
      {R"(((identifier) @keyword (#any-of? @keyword "self" "x" "nope")))", {"self", "x"}},
      {R"(((identifier) @keyword (#not-any-of? @keyword "foo" "Bar" "BAZ")))", {"self", "x", "y"}},
      {R"((variable_list ((identifier) @keyword (#eq? @keyword "Bar"))))", {"Bar"}},
      {R"(((identifier) @keyword (#set! priority 90)))", {"foo", "Bar", "BAZ", "self", "x", "y"}},
  };
  // #match? with "a" is unanchored and case-sensitive, so only Bar matches; BAZ has only an
  // uppercase A. #set! filters nothing, so it colours all six.
  for (const Case& c : cases) {
    const auto config = build_highlight_config(c.query);
    ASSERT_TRUE(config) << c.query;
    auto syntax = Syntax::create(*config);
    ASSERT_TRUE(syntax);
    const auto spans = highlight_all(*syntax, text);
    for (std::string_view name : {"foo", "Bar", "BAZ", "self", "x", "y"}) {
      // Every identifier is checked, so a predicate that colours too much fails as surely as one
      // that colours too little.
      const bool want = std::find(c.coloured.begin(), c.coloured.end(), name) != c.coloured.end();
      // "local" contains no identifier; search after it so "x" is the identifier.
      EXPECT_EQ(token_color(spans, text, name, 6), want ? "keyword" : "none")
          << c.query << " / " << name;
    }
  }
}

TEST(HighlightPredicates, BadQueriesBuildNothingAndSayWhy) {
  const struct {
    std::string_view query;
    std::string_view error;
  } cases[] = {
      {"(identifier @keyword", "highlights query: syntax error at byte 12"},
      {"(no_such_node) @keyword", "highlights query: node type error at byte 1"},
      {"(global) @keyword", "highlights query: node type error at byte 1"},  // not this grammar
      {R"(((identifier) @keyword (#match? @keyword "[")))",
       "highlights query: #match? pattern does not compile: "},
      {R"(((identifier) @keyword (#eq? @keyword "a" "b")))",
       "highlights query: wrong arguments to #eq?"},
  };
  // Errors are compared by prefix, because the #match? message goes on after its colon with text
  // that the test does not pin.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.query);
    const auto config = build_highlight_config(c.query);
    ASSERT_FALSE(config);
    EXPECT_TRUE(config.error().starts_with(c.error)) << config.error();
  }
}

}  // namespace
}  // namespace tolvan
