#include "text/buffer.h"

#include <gtest/gtest.h>

#include "text/helpers.h"
#include "text/text_fixture.h"

namespace tolvan {
namespace {

using testing::fixed_fonts;
using testing::kMetrics;

Buffer laid_out(std::string_view text, std::optional<float> width = std::nullopt,
                std::optional<float> height = std::nullopt) {
  Buffer b(kMetrics);
  b.set_text(text, Attrs{});
  b.set_size(width, height);
  b.shape_until_scroll(fixed_fonts());
  return b;
}

// The text of each visible row.
std::vector<std::string> rows(const Buffer& b) {
  std::vector<std::string> out;
  for (const LayoutRun& run : b.layout_runs()) {
    out.emplace_back(run.text.substr(run.start, run.end - run.start));
  }
  return out;
}

TEST(Buffer, LineEndsSplitLinesAndAreKeptApart) {
  struct Case {
    const char* text;
    std::vector<std::string> lines;
    std::vector<LineEnding> endings;
    const char* joined;
  };
  using enum LineEnding;
  const Case cases[] = {
      {"", {""}, {None}, ""},
      {"a\r\nb\rc\nd", {"a", "b", "c", "d"}, {CrLf, Cr, Lf, None}, "a\nb\nc\nd"},
      {"a\n", {"a", ""}, {Lf, None}, "a\n"},
      {"\r\r\n", {"", "", ""}, {Cr, CrLf, None}, "\n\n"},
      {"\n\r", {"", "", ""}, {Lf, Cr, None}, "\n\n"},
  };
  for (const Case& c : cases) {
    Buffer b(kMetrics);
    b.set_text(c.text, Attrs{});
    std::vector<std::string> lines;
    std::vector<LineEnding> endings;
    for (const BufferLine& l : b.lines()) {
      lines.push_back(l.text());
      endings.push_back(l.ending());
    }
    EXPECT_EQ(lines, c.lines) << c.text;
    EXPECT_EQ(endings, c.endings) << c.text;
    EXPECT_EQ(buffer_text(b), c.joined) << c.text;
  }
}

TEST(Buffer, RichTextSpansLandOnTheirLines) {
  const Attrs red = Attrs{}.with_color(0xFFFF0000);
  const Attrs blue = Attrs{}.with_color(0xFF0000FF);
  const RichSpan spans[] = {{"ab", red}, {"c\r\nde", blue}, {"f\n", Attrs{}}};
  Buffer b(kMetrics);
  b.set_rich_text(spans, Attrs{});
  ASSERT_EQ(b.line_count(), 3u);
  EXPECT_EQ(buffer_text(b), "abc\ndef\n");
  EXPECT_EQ(b.lines()[0].attrs().spans(), (std::vector<AttrsSpan>{{0, 2, red}, {2, 3, blue}}));
  EXPECT_EQ(b.lines()[1].attrs().spans(), (std::vector<AttrsSpan>{{0, 2, blue}}));
  EXPECT_TRUE(b.lines()[2].attrs().spans().empty());
  // Glyphs carry their span's colour; uncoloured text has none.
  b.shape_until_scroll(fixed_fonts());
  const auto runs = b.layout_runs();
  ASSERT_EQ(runs.size(), 3u);
  EXPECT_EQ(runs[0].glyphs[0].color, 0xFFFF0000u);
  EXPECT_EQ(runs[0].glyphs[2].color, 0xFF0000FFu);
  EXPECT_EQ(runs[1].glyphs[2].color, std::nullopt);
}

TEST(Buffer, ColourOnlyAttributeChangesRecolourWithoutReshaping) {
  Buffer b = laid_out("abc");
  AttrsList list(Attrs{});
  list.add_span(1, 2, Attrs{}.with_color(0xFF00FF00));
  b.lines()[0].set_attrs(list);
  ASSERT_NE(b.lines()[0].layout(), nullptr);
  auto runs = b.layout_runs();
  EXPECT_EQ(runs[0].glyphs[0].color, std::nullopt);
  EXPECT_EQ(runs[0].glyphs[1].color, 0xFF00FF00u);
  // A span in another weight needs new shaping.
  Attrs bold;
  bold.weight = 700;
  list.add_span(2, 3, bold);
  b.lines()[0].set_attrs(list);
  EXPECT_EQ(b.lines()[0].layout(), nullptr);
}

TEST(Buffer, WrapsByWordThenByGlyph) {
  struct Case {
    const char* text;
    float width;
    std::vector<std::string> rows;
  };
  // Characters are 10 px wide.
  const Case cases[] = {
      {"hello world", 50, {"hello ", "world"}},
      {"hello world", 110, {"hello world"}},
      {"abcdefghij", 40, {"abcd", "efgh", "ij"}},
      {"ab abcdefgh", 40, {"ab ", "abcd", "efgh"}},
      {"a    b", 30, {"a    ", "b"}},  // spaces hang past the width
      {"", 30, {""}},
      {"ab\ncdefg h", 40, {"ab", "cdef", "g h"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(rows(laid_out(c.text, c.width)), c.rows) << c.text << " at " << c.width;
  }
  Buffer none = laid_out("hello world", 50);
  none.set_wrap(Wrap::None);
  none.shape_until_scroll(fixed_fonts());
  EXPECT_EQ(rows(none), (std::vector<std::string>{"hello world"}));
}

TEST(Buffer, RowsStackAtTheLineHeightWithAHalfLeadingBaseline) {
  Buffer b = laid_out("abc de\nf", 40);
  const auto runs = b.layout_runs();
  ASSERT_EQ(runs.size(), 3u);
  for (std::size_t i = 0; i < runs.size(); ++i) {
    EXPECT_EQ(runs[i].line_top, 20.0f * static_cast<float>(i));
    // Ascent 8 and descent 2 in a 20 px row: 5 px of leading above.
    EXPECT_EQ(runs[i].baseline, runs[i].line_top + 13.0f);
  }
  EXPECT_EQ(runs[1].line_i, 0u);
  EXPECT_FALSE(runs[0].last_row);
  EXPECT_TRUE(runs[1].last_row);
  EXPECT_EQ(runs[2].line_i, 1u);
}

TEST(Buffer, HitsAgreeWithTheLaidOutGlyphs) {
  Buffer b = laid_out("ab\xC3\xA9\tc\nxy z", 1000);
  for (const LayoutRun& run : b.layout_runs()) {
    for (const LayoutGlyph& g : run.glyphs) {
      const float mid_y = run.line_top + run.line_height / 2;
      EXPECT_EQ(b.hit(g.x + 1, mid_y), (Cursor{run.line_i, g.start})) << g.start;
      EXPECT_EQ(b.hit(g.x + g.w - 1, mid_y), (Cursor{run.line_i, g.end})) << g.start;
      EXPECT_EQ(run.cursor_x({run.line_i, g.start}), g.x);
    }
  }
  // A tab reaches the next stop of four spaces: "abé" ends at 30, the tab at 40.
  const auto runs = b.layout_runs();
  EXPECT_EQ(runs[0].glyphs[3].x, 30.0f);
  EXPECT_EQ(runs[0].glyphs[3].w, 10.0f);
  EXPECT_EQ(runs[0].glyphs[4].x, 40.0f);
}

TEST(Buffer, HitOutsideTheTextClampsToTheNearestRow) {
  Buffer b = laid_out("abc\nde");
  struct Case {
    float x, y;
    Cursor want;
  };
  const Case cases[] = {
      {-10, -10, {0, 0}},
      {100, 5, {0, 3}},
      {15, 500, {1, 2}},
      {100, 25, {1, 2}},
  };
  for (const Case& c : cases) EXPECT_EQ(b.hit(c.x, c.y), c.want) << c.x << "," << c.y;
}

TEST(Buffer, HighlightExtents) {
  Buffer b = laid_out("abcd\n\nef");
  const auto runs = b.layout_runs();
  ASSERT_EQ(runs.size(), 3u);
  using Extent = std::optional<std::pair<float, float>>;
  struct Case {
    Cursor from, to;
    Extent row0, row1, row2;
  };
  const Case cases[] = {
      {{0, 1}, {0, 3}, std::make_pair(10.0f, 20.0f), std::nullopt, std::nullopt},
      // Reversed bounds give the same extent.
      {{0, 3}, {0, 1}, std::make_pair(10.0f, 20.0f), std::nullopt, std::nullopt},
      // An empty line inside the selection: zero width at its start.
      {{0, 2},
       {2, 1},
       std::make_pair(20.0f, 20.0f),
       std::make_pair(0.0f, 0.0f),
       std::make_pair(0.0f, 10.0f)},
      // A selection ending at a line's start still touches that line.
      {{0, 4}, {1, 0}, std::make_pair(40.0f, 0.0f), std::make_pair(0.0f, 0.0f), std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(runs[0].highlight(c.from, c.to), c.row0);
    EXPECT_EQ(runs[1].highlight(c.from, c.to), c.row1);
    EXPECT_EQ(runs[2].highlight(c.from, c.to), c.row2);
  }
}

TEST(Buffer, HighlightOnWrappedRowsStaysOnItsRow) {
  Buffer b = laid_out("abc defg", 40);  // rows "abc " and "defg"
  const auto runs = b.layout_runs();
  ASSERT_EQ(runs.size(), 2u);
  // Selecting "c d": the end of the first row and the start of the second.
  EXPECT_EQ(runs[0].highlight({0, 2}, {0, 5}), std::make_pair(20.0f, 20.0f));
  EXPECT_EQ(runs[1].highlight({0, 2}, {0, 5}), std::make_pair(0.0f, 10.0f));
  // A selection that ends exactly at the wrap lies on the first row only.
  EXPECT_EQ(runs[1].highlight({0, 0}, {0, 4}), std::nullopt);
  // A cursor at the wrap is drawn at the start of the second row.
  EXPECT_EQ(runs[0].cursor_x({0, 4}), std::nullopt);
  EXPECT_EQ(runs[1].cursor_x({0, 4}), 0.0f);
}

TEST(Buffer, ScrolledViewShowsOnlyItsRows) {
  Buffer b = laid_out("a\nb\nc\nd\ne", 100, 40);
  b.set_scroll({1, 10});
  b.shape_until_scroll(fixed_fonts());
  const auto runs = b.layout_runs();
  ASSERT_EQ(runs.size(), 3u);  // b partly, c, d partly
  EXPECT_EQ(runs[0].line_i, 1u);
  EXPECT_EQ(runs[0].line_top, -10.0f);
  EXPECT_EQ(runs[2].line_top, 30.0f);
  EXPECT_EQ(b.hit(4, 5), (Cursor{1, 0}));
}

TEST(Buffer, FirstLineWidth) {
  struct Case {
    const char* text;
    float width;
  };
  const Case cases[] = {{"abc\nde", 30}, {"", 0}, {"\nabc", 0}, {"a\xE2\x82\xAC", 20}};
  for (const Case& c : cases) {
    EXPECT_EQ(laid_out(c.text).first_line_width(), c.width) << c.text;
  }
  Buffer unshaped(kMetrics);
  unshaped.set_text("abc", Attrs{});
  EXPECT_EQ(unshaped.first_line_width(), 0.0f);
}

TEST(Buffer, ChangesInvalidateOnlyWhatTheyAffect) {
  Buffer b = laid_out("abc def");
  ASSERT_NE(b.lines()[0].layout(), nullptr);
  b.set_size(30, std::nullopt);  // a new width re-wraps
  EXPECT_EQ(b.lines()[0].layout(), nullptr);
  b.shape_until_scroll(fixed_fonts());
  EXPECT_EQ(rows(b), (std::vector<std::string>{"abc ", "def"}));
  // Setting the same text keeps the layout; another text drops it.
  b.set_text("abc def", Attrs{});
  EXPECT_NE(b.lines()[0].layout(), nullptr);
  b.set_text("abc deg", Attrs{});
  EXPECT_EQ(b.lines()[0].layout(), nullptr);
  b.shape_until_scroll(fixed_fonts());
  b.set_metrics({20, 40});  // a new font size reshapes: 20 px characters
  b.shape_until_scroll(fixed_fonts());
  EXPECT_EQ(rows(b), (std::vector<std::string>{"a", "b", "c ", "d", "e", "g"}));
}

// Lines "row <first>" ... "row <first + count - 1>", as a list scrolled to `first`.
std::string list_rows(int first, int count) {
  std::string text;
  for (int i = first; i < first + count; ++i) text += "row " + std::to_string(i) + "\n";
  text.pop_back();
  return text;
}

TEST(Buffer, ScrollingAListShapesOnlyTheRowsThatCameIntoView) {
  Buffer b(kMetrics);
  const auto show = [&](int first) {
    b.set_text(list_rows(first, 10), Attrs{});
    b.shape_until_scroll(fixed_fonts());
    return b.shape_count();
  };
  struct Step {
    int first;
    std::size_t shaped;  // lines shaped by this step
  };
  const Step steps[] = {
      {0, 10},   // the first text shapes every line
      {0, 0},    // the same text again: nothing
      {3, 3},    // three rows down: only rows 10..12 are new
      {0, 0},    // back up: rows 0..2 were kept when they left
      {50, 10},  // far away: all new
      {3, 0},    // rows 3..12 were kept when they left
  };
  std::size_t before = 0;
  for (const Step& step : steps) {
    const std::size_t after = show(step.first);
    EXPECT_EQ(after - before, step.shaped) << "scrolled to " << step.first;
    before = after;
    std::vector<std::string> expected;
    for (int i = step.first; i < step.first + 10; ++i)
      expected.push_back("row " + std::to_string(i));
    EXPECT_EQ(rows(b), expected);
  }
}

TEST(Buffer, AChangedTextOrAttributeIsShapedAgain) {
  Attrs plain;
  Attrs red = plain;
  red.color = 0xFFFF0000u;
  Attrs bold = plain;
  bold.weight = 700;
  struct Case {
    const char* name;
    std::string text;
    Attrs attrs;
    std::size_t shaped;
  };
  const Case cases[] = {
      {"same text and attributes", "abc", plain, 0},
      {"another text", "abd", plain, 1},
      {"another colour", "abc", red, 1},
      {"another weight", "abc", bold, 1},
  };
  for (const Case& c : cases) {
    Buffer b(kMetrics);
    b.set_text("abc", plain);
    b.shape_until_scroll(fixed_fonts());
    const std::size_t before = b.shape_count();
    b.set_text(c.text, c.attrs);
    b.shape_until_scroll(fixed_fonts());
    EXPECT_EQ(b.shape_count() - before, c.shaped) << c.name;
    const LayoutRun run = b.layout_runs().at(0);
    EXPECT_EQ(run.text, c.text) << c.name;
    ASSERT_FALSE(run.glyphs.empty());
    EXPECT_EQ(run.glyphs[0].color, c.attrs.color) << c.name;
  }
}

TEST(Buffer, AKeptLineIsWrappedAgainAfterTheWidthChanged) {
  Buffer b(kMetrics);
  b.set_text("abc def", Attrs{});
  b.shape_until_scroll(fixed_fonts());
  b.set_text("other", Attrs{});  // "abc def" is kept for reuse
  b.shape_until_scroll(fixed_fonts());
  b.set_size(30, std::nullopt);
  const std::size_t before = b.shape_count();
  b.set_text("abc def", Attrs{});
  b.shape_until_scroll(fixed_fonts());
  EXPECT_EQ(b.shape_count(), before);                             // the shaping is reused...
  EXPECT_EQ(rows(b), (std::vector<std::string>{"abc ", "def"}));  // ...the wrap is not
  b.set_metrics({20, 40});  // a new font size: kept lines are shaped again too
  b.set_text("other", Attrs{});
  b.shape_until_scroll(fixed_fonts());
  EXPECT_EQ(b.shape_count(), before + 1);
}

}  // namespace
}  // namespace tolvan
