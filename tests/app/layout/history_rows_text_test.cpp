/*
 * Tests the text drawn for rows of the history view: the ahead/behind suffix, and
 * build_history_rows_text, which turns a range of a RepoView's commits into coloured description
 * spans plus newline-terminated date, author and id columns. Each test builds a window with
 * layout_window, sets the theme's graph palette, fills a RepoView with commits from commit() and
 * graph rows carrying only a node colour, and compares whole results. The range includes its start
 * and excludes its end, and it is clamped to the commits held.
 */
#include "app/layout/history_rows_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "app/layout/ahead_behind_suffix.h"
#include "app/layout_fixture.h"

namespace tolvan {

// gtest finds this overload by argument-dependent lookup, so failure messages show each span as
// its text and hex colour; std::dec puts the stream back to decimal for any later output.
inline void PrintTo(const TextSpan& s, std::ostream* os) {
  *os << "{\"" << s.text << "\", 0x" << std::hex << s.color << std::dec << "}";
}

namespace {

using testing::layout_window;

struct SuffixCase {
  std::uint32_t ahead, behind;
  const char* text;
};

class AheadBehind : public ::testing::TestWithParam<SuffixCase> {};

TEST_P(AheadBehind, Suffix) {
  EXPECT_EQ(ahead_behind_suffix(GetParam().ahead, GetParam().behind), GetParam().text);
}

// Zero counts give an empty suffix, each nonzero count adds a space, an arrow and the number, and
// the largest 32-bit count is printed in full.
INSTANTIATE_TEST_SUITE_P(Counts, AheadBehind,
                         ::testing::Values(SuffixCase{0, 0, ""}, SuffixCase{3, 0, " ↑3"},
                                           SuffixCase{0, 4, " ↓4"}, SuffixCase{2, 1, " ↑2 ↓1"},
                                           SuffixCase{4294967295u, 10, " ↑4294967295 ↓10"}));

// Author and date are derived from the hash, so each column's expected text names its commit: hash
// "b" gives "Ann b" and "b days ago".
CommitEntry commit(std::string hash, std::string subject, std::vector<std::string> refs) {
  CommitEntry c;
  c.hash = std::move(hash);
  c.subject = std::move(subject);
  c.author = "Ann " + c.hash;
  c.date = c.hash + " days ago";
  c.refs = std::move(refs);
  return c;
}

// Only the node colour is set; the tests expect it to pick a palette entry by counter modulo
// palette size.
GraphRow row_with_color(std::uint32_t counter) {
  GraphRow r;
  r.node_color = counter;
  return r;
}

// kDefault is passed as the text colour for subjects; kRed and kGreen are the full-alpha forms of
// the two palette entries the tests set with rgb_hex.
constexpr std::uint32_t kDefault = 0xFFEEEEEE;
constexpr std::uint32_t kRed = 0xFFFF0000;
constexpr std::uint32_t kGreen = 0xFF00FF00;

struct RowsCase {
  const char* name;
  std::uint32_t ahead, behind;
  std::vector<TextSpan> spans;
};

class RowsText : public ::testing::TestWithParam<RowsCase> {};

// Commit 0 carries main (the current branch) and origin/main in lane colour 3
// (green in a two-colour palette, as 3 mod 2 = 1).
TEST_P(RowsText, CurrentBranchCarriesTheSuffix) {
  const RowsCase& c = GetParam();
  GitWindowState w = layout_window(1, 1000, 700);
  w.theme.graph_colors = {rgb_hex(0xFF0000), rgb_hex(0x00FF00)};
  RepoView v;
  v.commits = {commit("abc1234", "Fix it", {"main", "origin/main", "main2"})};
  v.graph_rows = {row_with_color(3)};
  v.current_branch = "main";
  v.ahead = c.ahead;
  v.behind = c.behind;
  // Only the ref exactly equal to current_branch gets the suffix, between its bracket and trailing
  // space; origin/main and main2 do not, so the match is not by prefix. Ref spans take the lane
  // colour, and the subject takes the default colour and ends in a line feed.
  EXPECT_EQ(build_history_rows_text(w, v, 0, 1, kDefault).description_spans, c.spans);
}

INSTANTIATE_TEST_SUITE_P(Counts, RowsText,
                         ::testing::Values(RowsCase{"two_ahead",
                                                    2,
                                                    0,
                                                    {{"[main] ↑2 ", kGreen},
                                                     {"[origin/main] ", kGreen},
                                                     {"[main2] ", kGreen},
                                                     {"Fix it\n", kDefault}}},
                                           RowsCase{"in_step",
                                                    0,
                                                    0,
                                                    {{"[main] ", kGreen},
                                                     {"[origin/main] ", kGreen},
                                                     {"[main2] ", kGreen},
                                                     {"Fix it\n", kDefault}}},
                                           RowsCase{"both",
                                                    1,
                                                    5,
                                                    {{"[main] ↑1 ↓5 ", kGreen},
                                                     {"[origin/main] ", kGreen},
                                                     {"[main2] ", kGreen},
                                                     {"Fix it\n", kDefault}}}),
                         [](const auto& info) { return std::string(info.param.name); });

// Lane colours traced: row 1 has counter 1, 1 mod 2 = 1, green; row 2 has counter 2, 2 mod 2 = 0,
// red; row 3 has no graph row, so entry 0, red.
TEST(RowsText, RangeColumnsAndLaneColours) {
  GitWindowState w = layout_window(1, 1000, 700);
  w.theme.graph_colors = {rgb_hex(0xFF0000), rgb_hex(0x00FF00)};
  RepoView v;
  v.commits = {commit("a", "first", {}), commit("b", "second", {"v1"}),
               commit("c", "third", {"v2"}), commit("d", "fourth", {"v3"})};
  // Row 3 has no graph row: its lane colour is palette entry 0.
  v.graph_rows = {row_with_color(0), row_with_color(1), row_with_color(2)};
  // Rows 1 to 3; a last index past the commits stops at the last commit.
  const HistoryRowsText t = build_history_rows_text(w, v, 1, 99, kDefault);
  const std::vector<TextSpan> want = {{"[v1] ", kGreen}, {"second\n", kDefault},
                                      {"[v2] ", kRed},   {"third\n", kDefault},
                                      {"[v3] ", kRed},   {"fourth\n", kDefault}};
  EXPECT_EQ(t.description_spans, want);
  EXPECT_EQ(t.dates, "b days ago\nc days ago\nd days ago\n");
  EXPECT_EQ(t.authors, "Ann b\nAnn c\nAnn d\n");
  EXPECT_EQ(t.ids, "b\nc\nd\n");

  // An empty range (start equal to end) and a start past the last commit both give a
  // default-constructed result.
  EXPECT_EQ(build_history_rows_text(w, v, 2, 2, kDefault), HistoryRowsText{});
  EXPECT_EQ(build_history_rows_text(w, v, 7, 9, kDefault), HistoryRowsText{});

  // A theme without graph colours draws the refs grey.
  w.theme.graph_colors.clear();
  // With an empty palette there is no entry to index, so the ref span falls back to opaque grey.
  EXPECT_EQ(build_history_rows_text(w, v, 1, 2, kDefault).description_spans.front(),
            (TextSpan{"[v1] ", 0xFF808080}));
}

// git keeps a carriage return or a tab inside a subject (%s joins only the
// line feeds of its paragraph), and an author name is whatever was configured.
// Each commit is one row in every column, its control characters shown as
// escapes, so the subject drawn on a row is the commit a press there acts on.
TEST(RowsText, ControlCharactersInSubjectOrAuthorStayOnTheirRow) {
  struct Case {
    const char* name;
    std::string subject, author;
    std::string shown_subject, shown_author;
  };
  const Case cases[] = {
      {"carriage return", "one\rtwo", "Ann\r", "one\\rtwo", "Ann\\r"},
      {"line feed", "one\ntwo", "A\nB", "one\\ntwo", "A\\nB"},
      {"CR LF", "one\r\ntwo", "Ann", "one\\r\\ntwo", "Ann"},
      {"tab and escape", "a\tb\x1b[31m", "Ann", "a\\tb\\x1b[31m", "Ann"},
      {"plain", "Fix it", "Ann", "Fix it", "Ann"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GitWindowState w = layout_window(1, 1000, 700);
    RepoView v;
    CommitEntry odd = commit("b", c.subject, {});
    odd.author = c.author;
    v.commits = {commit("a", "first", {}), odd, commit("c", "third", {})};
    // The odd commit sits between two plain ones, so an unescaped line break would push "third"
    // and "Ann c" onto the wrong rows.
    const HistoryRowsText t = build_history_rows_text(w, v, 0, 3, kDefault);
    const std::vector<TextSpan> want = {
        {"first\n", kDefault}, {c.shown_subject + "\n", kDefault}, {"third\n", kDefault}};
    EXPECT_EQ(t.description_spans, want);
    EXPECT_EQ(t.authors, "Ann a\n" + c.shown_author + "\nAnn c\n");
  }
}

}  // namespace
}  // namespace tolvan
