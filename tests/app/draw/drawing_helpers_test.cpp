// The Git window's drawing helpers: spinner phase, text-field wash and caret
// clipping, diff and file-row colouring, the selected rows of a file list.
#include "app/draw/drawing_helpers.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

#include "support/fixed_fonts.h"

namespace tolvan {
namespace {

// Every character 10 px wide at font size 10: positions read as character counts.
using testing::fixed_fonts;

// The one colour passed where a case does not check colour; the clipping cases also use it for the
// caret.
constexpr Rgb kWhite{255, 255, 255};

// Case times are fractions of 1.1 s, so 0.25/1.1 s is a quarter turn. With 8 dots that moves the
// brightest 8 × 0.25 = 2 places, to dot 2. Half a turn moves it to dot 4, and a whole turn wraps
// back to dot 0.
TEST(PushSpinner, BrightestDotFollowsThePhase) {
  struct Case {
    const char* name;
    double seconds;
    std::size_t brightest;
  };
  const Case cases[] = {
      {"phase 0", 0.0, 0},
      {"half a turn", 0.5 / 1.1, 4},
      {"a quarter turn", 0.25 / 1.1, 2},
      {"one whole turn", 1.0 / 1.1, 0},
  };
  const Instant start{};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<QuadInstance> quads;
    // duration_cast truncates the double seconds to whole nanoseconds before adding them to start.
    const auto now = start + std::chrono::duration_cast<std::chrono::nanoseconds>(
                                 std::chrono::duration<double>(c.seconds));
    // The spinner is centred at (100, 50) with radius 10, animated from start and drawn at now. It
    // appends one quad per dot.
    push_spinner(quads, 100, 50, 10, start, now, kWhite);
    ASSERT_EQ(quads.size(), 8u);
    std::size_t best = 0;
    // Keeps the dot with the largest alpha; the strict > keeps the lowest index on a tie.
    for (std::size_t k = 1; k < 8; ++k)
      if (quads[k].color[3] > quads[best].color[3]) best = k;
    EXPECT_EQ(best, c.brightest);
    EXPECT_NEAR(quads[best].color[3], 1.0f, 1e-3f);
    // The dot just before the brightest (counter-clockwise) is the faintest.
    EXPECT_NEAR(quads[(best + 7) % 8].color[3], 0.15f + 0.85f / 8, 1e-3f);
  }
}

TEST(PushSpinner, DotsRunClockwiseFromTheRight) {
  std::vector<QuadInstance> quads;
  // Both instants are equal, so the phase is 0 and only geometry is checked.
  push_spinner(quads, 100, 50, 10, Instant{}, Instant{}, kWhite);
  ASSERT_EQ(quads.size(), 8u);
  // Dots are max(2, 0.34 r) = 3.4 px; dot 0 right of the centre, dot 2 below it
  // (y grows downwards), dot 4 left.
  const float b = 3.4f;
  // rect holds x, y, width, height. Dot 0's centre is at 100 + 10 = 110, so its left edge is 110 −
  // 1.7 = 108.3.
  EXPECT_NEAR(quads[0].rect[0], 110 - b / 2, 1e-3f);
  EXPECT_NEAR(quads[0].rect[1], 50 - b / 2, 1e-3f);
  EXPECT_NEAR(quads[2].rect[1], 60 - b / 2, 1e-3f);
  EXPECT_NEAR(quads[4].rect[0], 90 - b / 2, 1e-3f);
  EXPECT_FLOAT_EQ(quads[0].rect[2], b);
  // A tiny radius keeps the dots 2 px wide.
  quads.clear();
  // Radius 1 would give 0.34 px, below the 2 px floor.
  push_spinner(quads, 0, 0, 1, Instant{}, Instant{}, kWhite);
  EXPECT_FLOAT_EQ(quads[0].rect[2], 2.0f);
}

// Builds a field at font size 10 with 20 px rows. A Cursor is {line, index}, and an anchor makes
// the span from anchor to cursor a Normal selection. Shaping runs after the cursor and selection
// are set, so the returned field has laid-out glyphs to measure.
TextField field_with(std::string_view text, Cursor cursor, std::optional<Cursor> anchor) {
  TextField f(Metrics{10, 20}, "JetBrains Mono");
  f.set_text(fixed_fonts(), text);
  f.edit_cursor().set_cursor(cursor);
  if (anchor) f.edit_cursor().set_selection({SelectionKind::Normal, *anchor});
  f.edit_cursor().shape_as_needed(fixed_fonts());
  return f;
}

// Clip positions are absolute. A band from 60 of height 20 covers y 60–80, so row 0 (50–70) keeps
// its lower 10 px and row 1 (70–90) its upper 10 px. A band starting at 75 leaves the caret's row,
// 50–70, wholly outside.
TEST(PushTextSelection, WashAndCaretInsideTheClipBand) {
  struct Case {
    const char* name;
    Cursor cursor;
    std::optional<Cursor> anchor;
    float clip_top, clip_height;
    bool draw_caret;
    std::vector<std::array<float, 4>> rects;  // selection washes, then the caret
  };
  // Origin (100, 50); rows 20 px high; characters 10 px wide.
  const Case cases[] = {
      {"caret only", {0, 2}, std::nullopt, 0, 1000, true, {{120, 50, 4, 20}}},
      {"caret hidden", {0, 2}, std::nullopt, 0, 1000, false, {}},
      {"caret on a row above the band draws nothing", {0, 2}, std::nullopt, 75, 100, true, {}},
      {"a selection ending at a row's start still washes that row 2 px wide",
       {1, 0},
       Cursor{0, 1},
       0,
       1000,
       false,
       {{110, 50, 20, 20}, {100, 70, 2, 20}}},
      {"washes are cut to the band",
       {1, 2},
       Cursor{0, 0},
       60,
       20,
       false,
       {{100, 60, 30, 10}, {100, 70, 20, 10}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Selecting from {0, 1} to {1, 0} washes "bc" on row 0 (x 110, 20 px). Row 1 gets only the 2
    // px stub, even though no character of it is selected.
    const TextField f = field_with("abc\ndef", c.cursor, c.anchor);
    std::vector<QuadInstance> quads;
    // Caret colour white, wash colour blue, scale 2.0. In the first case that gives a caret 2 ×
    // 2.0 = 4 px wide at x 100 + 2 × 10 = 120.
    push_text_selection(quads, f, c.clip_top, c.clip_height, 100, 50, kWhite, Rgb{0, 0, 255}, 2.0f,
                        c.draw_caret);
    // The washes come first, one per row, then the caret, so the order is checked as well as the
    // count.
    ASSERT_EQ(quads.size(), c.rects.size());
    for (std::size_t i = 0; i < quads.size(); ++i) {
      for (std::size_t k = 0; k < 4; ++k) EXPECT_FLOAT_EQ(quads[i].rect[k], c.rects[i][k]) << i;
    }
  }
}

TEST(PushTextSelection, ColoursOfWashAndCaret) {
  // One row selected from index 0 to 3 gives a single wash, and draw_caret adds the caret after
  // it.
  const TextField f = field_with("abc", {0, 3}, Cursor{0, 0});
  std::vector<QuadInstance> quads;
  push_text_selection(quads, f, 0, 100, 0, 0, Rgb{255, 255, 255}, Rgb{0, 0, 255}, 1.0f, true);
  ASSERT_EQ(quads.size(), 2u);
  // The wash is the blue at alpha 0.45, converted to linear; the caret is drawn at full alpha.
  EXPECT_EQ(quads[0].color, srgb_to_linear(Rgb{0, 0, 255}, 0.45f));
  EXPECT_EQ(quads[1].color, srgb_to_linear(Rgb{255, 255, 255}, 1.0f));
  EXPECT_FLOAT_EQ(quads[1].rect[2], 2.0f);  // 2 × scale
}

// Five distinct numbers stand for the colour fields, so each case names the colour it expects. 1
// is for file headers and the pane's own notes, 2 for added lines, 3 for removed, 4 for hunk
// headers and 5 for context.
constexpr DiffColours kDiff{1, 2, 3, 4, 5};

// Most lines are decided by their first character. But lines starting "--- " and "+++ " are
// headers, while bare "--" and "++" stay removed and added. A single "@" is context, not a hunk
// header, and an empty line is context too.
TEST(DiffLineColor, KindsOfLine) {
  struct Case {
    std::string_view line;
    std::uint32_t colour;
  };
  const Case cases[] = {
      {"diff --git a/x b/x", 1},
      {"index 1234..5678 100644", 1},
      {"--- a/x", 1},
      {"+++ b/x", 1},
      {"new file mode 100644", 1},
      {"deleted file mode 100644", 1},
      {"similarity index 90%", 1},
      {"rename from x", 1},
      {"@@ -1,2 +1,3 @@", 4},
      {"+added", 2},
      {"-removed", 3},
      {"++", 2},
      {"--", 3},
      {" context", 5},
      {"", 5},
      {"@ single at", 5},
      {"… line cut at 4,096 characters", 1},  // the pane's own notes
      {"… diff cut at 8 MiB", 1},
  };
  for (const Case& c : cases) {
    const TextSpan span = diff_line_color(c.line, kDiff);
    EXPECT_EQ(span.color, c.colour) << c.line;
    // Each span gets a line feed appended, so consecutive spans each fill one buffer line.
    EXPECT_EQ(span.text, std::string(c.line) + "\n");
  }
}

// Lines split at LF, CRLF or a lone CR. A final line end opens no empty line, and a last line
// without one still gets its LF.
TEST(CollectDiffLines, SplitsSkipsAndTakes) {
  struct Case {
    const char* name;
    std::string_view diff;
    std::size_t skip, take;
    std::vector<std::string> texts;
  };
  const Case cases[] = {
      {"all lines, final line feed starts nothing", "+a\n-b\n", 0, 10, {"+a\n", "-b\n"}},
      {"carriage returns before line feeds go", "+a\r\n-b\r\n c", 0, 10, {"+a\n", "-b\n", " c\n"}},
      {"skip and take", "1\n2\n3\n4\n", 1, 2, {"2\n", "3\n"}},
      {"skip past the end", "1\n2\n", 5, 2, {}},
      {"empty diff", "", 0, 3, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> texts;
    for (const TextSpan& s : collect_diff_lines(c.diff, c.skip, c.take, kDiff))
      texts.push_back(s.text);
    EXPECT_EQ(texts, c.texts);
  }
  // "\r\n" colours as "\n" does.
  EXPECT_EQ(collect_diff_lines("--- a\r\n+x\r\n", 0, 5, kDiff),
            collect_diff_lines("--- a\n+x\n", 0, 5, kDiff));
  // A lone CR ends a line too, so no drawn line holds a line end of its own.
  EXPECT_EQ(collect_diff_lines("--- a\r+x\r", 0, 5, kDiff),
            collect_diff_lines("--- a\n+x\n", 0, 5, kDiff));
}

// A label is the status letter, two spaces, the path and a line feed. It is cut to limit
// characters, counting the letter and spaces: "A  folder" plus "…" makes 10. Only an exact match
// in the conflicted list picks the conflict colour.
TEST(PanelRowLabels, LetterPathLimitAndConflictColour) {
  const std::vector<std::string> conflicted = {"both.txt"};
  struct Case {
    const char* name;
    ChangedFile file;
    std::size_t limit;
    TextSpan expected;
  };
  const Case cases[] = {
      {"fits", {"a.txt", U'M'}, 20, {"M  a.txt\n", 0xFF111111}},
      {"cut to exactly the limit",
       {"folder/long_name.txt", U'A'},
       10,
       {"A  folder…\n", 0xFF111111}},
      {"conflicted path", {"both.txt", U'U'}, 20, {"U  both.txt\n", 0xFFFF0000}},
      // One name, one row: control characters drawn as escapes, bytes that are
      // not UTF-8 as U+FFFD.
      {"line feed and tab", {"a\nb\tc", U'?'}, 20, {"?  a\\nb\\tc\n", 0xFF111111}},
      {"not UTF-8", {"new\xE9.txt", U'?'}, 20, {"?  new\uFFFD.txt\n", 0xFF111111}},
      {"a path merely containing a conflicted one is not",
       {"xboth.txt", U'M'},
       20,
       {"M  xboth.txt\n", 0xFF111111}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The arguments are the file, the conflicted paths, the conflict colour, the normal colour and
    // the character limit.
    EXPECT_EQ(panel_row_labels(c.file, conflicted, 0xFFFF0000, 0xFF111111, c.limit), c.expected);
  }
}

// Rows come back in file-list order, not selection order, so d (row 3) follows b (row 1). "gone"
// is not in the list and is dropped, and only the focus row is flagged.
TEST(SelectedRows, ListOrderWithTheFocus) {
  const std::vector<ChangedFile> files = {{"a", U'M'}, {"b", U'M'}, {"c", U'M'}, {"d", U'M'}};
  FileSelection sel;
  sel.paths = {"d", "b", "gone"};
  sel.focus = "d";
  const std::vector<SelectedRow> expected = {{1, false}, {3, true}};
  EXPECT_EQ(selected_rows(files, sel), expected);
}

TEST(SetBufferSpans, EachSpanKeepsItsColour) {
  Buffer buffer(Metrics{10, 20});
  const std::vector<TextSpan> spans = {
      {"[main] ", 0xFF00FF00}, {"subject\n", 0xFF0000FF}, {"next\n", 0xFF0000FF}};
  set_buffer_spans(buffer, fixed_fonts(), spans, "Some UI Font");
  ASSERT_EQ(buffer.line_count(), 3u);
  EXPECT_EQ(buffer.lines()[0].text(), "[main] subject");
  const AttrsList& attrs = buffer.lines()[0].attrs();
  EXPECT_EQ(attrs.defaults().family, "Some UI Font");
  // "[main] " is 7 characters, so index 7 is the "s" of subject, the first character in the second
  // span's colour.
  EXPECT_EQ(attrs.get(0).color, 0xFF00FF00u);
  EXPECT_EQ(attrs.get(7).color, 0xFF0000FFu);
  const auto runs = buffer.layout_runs();
  ASSERT_FALSE(runs.empty());
  // 14 glyphs, one per character of "[main] subject", show that the buffer was shaped with the
  // given fonts.
  EXPECT_EQ(runs[0].glyphs.size(), 14u);  // shaped
}

}  // namespace
}  // namespace tolvan
