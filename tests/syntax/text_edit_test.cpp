#include "syntax/text_edit.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <string_view>

#include "support/test_theme.h"
#include "syntax/lua_syntax.h"

namespace tolvan {

void PrintTo(const TextEdit& e, std::ostream* os) {
  *os << "bytes " << e.start_byte << ".." << e.old_end_byte << " -> " << e.new_end_byte
      << ", rows/cols (" << e.start_point.row << "," << e.start_point.column << ") ("
      << e.old_end_point.row << "," << e.old_end_point.column << ") (" << e.new_end_point.row << ","
      << e.new_end_point.column << ")";
}

namespace {

TEST(EditBetween, CoversTheChangedBytesOnCharacterBoundaries) {
  struct Case {
    std::string_view name;
    std::string_view old_text;
    std::string_view new_text;
    std::optional<TextEdit> want;
  };
  const Case cases[] = {
      {"one character typed mid-line", "local x", "locaal x",
       TextEdit{4, 4, 5, {0, 4}, {0, 4}, {0, 5}}},
      {"two-byte character typed", "ab",
       "a\xC3\xA9"
       "b",
       TextEdit{1, 1, 3, {0, 1}, {0, 1}, {0, 3}}},
      // é (C3 A9) replaced by è (C3 A8): the shared lead byte is not a shared character.
      {"character sharing its first byte", "x\xC3\xA9y", "x\xC3\xA8y",
       TextEdit{1, 3, 3, {0, 1}, {0, 3}, {0, 3}}},
      // é (C3 A9) replaced by ĩ (C4 A9): the shared trail byte is not a shared character.
      {"character sharing its last byte", "\xC3\xA9x", "\xC4\xA9x",
       TextEdit{0, 2, 2, {0, 0}, {0, 2}, {0, 2}}},
      {"prefix and suffix do not overlap", "aa", "aaaa", TextEdit{2, 2, 4, {0, 2}, {0, 2}, {0, 4}}},
      {"deletion", "abc", "ac", TextEdit{1, 2, 1, {0, 1}, {0, 2}, {0, 1}}},
      {"everything replaced", "abc", "xyz", TextEdit{0, 3, 3, {0, 0}, {0, 3}, {0, 3}}},
      {"from empty", "", "ab", TextEdit{0, 0, 2, {0, 0}, {0, 0}, {0, 2}}},
      {"line feed inserted", "a\nbc", "a\nb\nc", TextEdit{3, 3, 4, {1, 1}, {1, 1}, {2, 0}}},
      {"lines joined", "x = 1\n\ny = 2", "x = 1\ny = 2", TextEdit{6, 7, 6, {1, 0}, {2, 0}, {1, 0}}},
      {"equal texts", "same", "same", std::nullopt},
      // A stray continuation byte is a character of its own, as the editor steps
      // and draws it, so a change next to one does not reach over it.
      {"change after a stray continuation byte", "a\x80\x80",
       "a\x80"
       "b",
       TextEdit{2, 3, 3, {0, 2}, {0, 3}, {0, 3}}},
      {"change before a stray continuation byte", "x\x80", "y\x80",
       TextEdit{0, 1, 1, {0, 0}, {0, 1}, {0, 1}}},
  };
  for (const Case& c : cases) EXPECT_EQ(edit_between(c.old_text, c.new_text), c.want) << c.name;
}

// Random edits, re-parsed incrementally from the computed edit after every one to
// three edits, must colour the text exactly as a parse from scratch does.
TEST(IncrementalParse, MatchesAFullParseAfterRandomEdits) {
  const std::string_view pieces[] = {
      "local ", "x",          " = ",      "1",           "\n",        "function f(a)\n",
      "end\n",  "\"str\\n\"", "--[[ c\n", "]]",          "-- note\n", "{ a = 1, ",
      "}",      "(",          ")",        "if A then\n", "\xC3\xA9",  "\xE2\x9C\x93",
      "print(", "self.",      "\t",       "...",         "'",         "[[",
      "ABC",    "not ",
  };
  std::string text =
      "local M = {}\n-- comment\nfunction M.run(a, ...)\n  if DEBUG then print(a) end\n"
      "  return { x = 1, y = \"t\\n\" }\nend\nreturn M\n";
  std::mt19937 rng(1234);
  auto boundary_at_or_before = [&](std::size_t i) {
    while (i > 0 && i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) --i;
    return i;
  };
  auto incremental = Syntax::create();
  ASSERT_TRUE(incremental);
  incremental->parse(text, std::nullopt);
  std::string parsed = text;
  const Theme theme = testing::test_theme();
  for (int round = 0; round < 300; ++round) {
    const int edits = 1 + static_cast<int>(rng() % 3);
    for (int e = 0; e < edits; ++e) {
      const std::size_t at = boundary_at_or_before(rng() % (text.size() + 1));
      if (rng() % 3 == 0 && !text.empty()) {
        const std::size_t end = boundary_at_or_before(std::min(text.size(), at + rng() % 12));
        text.erase(at, end - at);
      } else {
        text.insert(at, pieces[rng() % std::size(pieces)]);
      }
    }
    incremental->parse(text, edit_between(parsed, text));
    parsed = text;
    auto full = Syntax::create();
    ASSERT_TRUE(full);
    full->parse(text, std::nullopt);
    ASSERT_EQ(incremental->highlight(text, 0, text.size(), theme),
              full->highlight(text, 0, text.size(), theme))
        << "round " << round << "\n"
        << text;
  }
}

}  // namespace
}  // namespace tolvan
