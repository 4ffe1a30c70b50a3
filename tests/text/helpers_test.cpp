/*
 * Table-driven checks of the text helpers: buffer_text joining an editor's lines, set_scroll_px
 * splitting a pixel offset into a whole-line index and a pixel remainder, reset_line_attrs, the
 * two control-character strippers, read_text_from and saturating_cast. Each Buffer is built as
 * Metrics{13, line height}, and only the line height matters to the scroll cases.
 */
#include "text/helpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "text/text_fixture.h"

namespace tolvan {
namespace {

TEST(BufferText, JoinsLinesWithLineFeeds) {
  struct Case {
    const char* text;
    const char* want;
  };
  // Both "\r\n" and a lone "\r" come back as "\n", so "a\r\nb\r\n" reads as "a\nb\n". An empty
  // editor gives an empty string.
  const Case cases[] = {{"", ""}, {"a\nb", "a\nb"}, {"a\r\nb\r\n", "a\nb\n"}, {"\r", "\n"}};
  for (const Case& c : cases) {
    EXPECT_EQ(buffer_text(testing::make_editor(c.text)), c.want) << c.text;
  }
}

TEST(SetScrollPx, SplitsAnOffsetIntoLinesAndPixels) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    float line_height;
    float px;
    Scroll want;
  };
  const Case cases[] = {
      {22, 50, {2, 6}},        {22, -10, {0, 0}},    {22, 0, {0, 0}}, {22, 44, {2, 0}},
      {22, nan, {0, 0}},       {0, 5.5f, {5, 0.5f}},  // a line height under 1 counts as 1
      {nan, 3, {3, 0}},                               // and so does NaN
      {-4, 2.25f, {2, 0.25f}},                        // and a negative one
  };
  for (const Case& c : cases) {
    Buffer b(Metrics{13, c.line_height});
    set_scroll_px(b, c.px);
    EXPECT_EQ(b.scroll(), c.want) << c.line_height << " " << c.px;
  }
  // Beyond any line index: the line saturates instead of overflowing.
  Buffer far(Metrics{13, 1});
  // An infinite offset cannot be turned into a line index without overflow. The expected line is
  // the largest size_t, with no pixel remainder.
  set_scroll_px(far, inf);
  EXPECT_EQ(far.scroll().line, std::numeric_limits<std::size_t>::max());
  EXPECT_EQ(far.scroll().vertical, 0.0f);
}

TEST(SetScrollPx, MarksARedrawOnlyWhenTheScrollChanges) {
  Buffer b(Metrics{13, 22});
  set_scroll_px(b, 50);
  // Clearing the flag here means the checks below see only what the next two calls do.
  b.set_redraw(false);
  set_scroll_px(b, 50);
  EXPECT_FALSE(b.redraw());
  set_scroll_px(b, 51);
  EXPECT_TRUE(b.redraw());
}

TEST(ResetLineAttrs, DropsSpansAndSetsNewDefaults) {
  Buffer b(Metrics{13, 19});
  // The first span is coloured and the second plain. After the reset, every line must carry a list
  // of the mono attrs alone.
  const RichSpan spans[] = {{"ab\n", Attrs{}.with_color(0xFF112233)}, {"cd", Attrs{}}};
  b.set_rich_text(spans, Attrs{});
  Attrs mono;
  mono.family = "DejaVu Sans Mono";
  reset_line_attrs(b, mono);
  for (const BufferLine& line : b.lines()) {
    EXPECT_EQ(line.attrs(), AttrsList(mono));
  }
}

TEST(StripControlChars, RemovesC0AndC1Controls) {
  struct Case {
    const char* text;
    bool keep_newlines;
    const char* want;
  };
  // Tab and CR are C0 controls and NEL is C1, while U+00A0 is not a control. With keep_newlines
  // only LF survives: a CR before it is dropped, and so is a tab.
  const Case cases[] = {
      // Tab, CR, NEL (U+0085) and a no-break space (U+00A0): only the last stays.
      {"\t\r\xC2\x85\xC2\xA0", false, "\xC2\xA0"},
      {"a\xC2\x9F"
       "b\x7F"
       "c\x1F"
       "d\xC2\xA0",
       false, "abcd\xC2\xA0"},
      {"x\r\ny", true, "x\ny"},
      {"x\r\ny", false, "xy"},
      {"a\tb\nc", true, "ab\nc"},
      {"\xE2\x82\xAC\xF0\x9F\x98\x80", false, "\xE2\x82\xAC\xF0\x9F\x98\x80"},
      {"a\xFF"
       "b",
       false,
       "a\xEF\xBF\xBD"
       "b"},  // invalid UTF-8 becomes U+FFFD
      {"", true, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(strip_control_chars_keep_newlines(c.text, c.keep_newlines), c.want) << c.text;
    // strip_control_chars is compared only on cases that strip newlines, where it must agree with
    // the keep_newlines variant.
    if (!c.keep_newlines) {
      EXPECT_EQ(strip_control_chars(c.text), c.want) << c.text;
    }
  }
}

TEST(ReadTextFrom, GivesTheRestOfTheText) {
  // The offset counts bytes. An offset at or past the end gives an empty string rather than
  // failing.
  EXPECT_EQ(read_text_from("local x", 0), "local x");
  EXPECT_EQ(read_text_from("local x", 6), "x");
  EXPECT_EQ(read_text_from("local x", 7), "");
  EXPECT_EQ(read_text_from("local x", 100), "");
}

// -1.7 truncates toward zero to -1. 9.3e18 is above the int64 maximum of about 9.22e18, so it
// saturates, as does 1e30 for uint64.
TEST(SaturatingCast, SaturatesAndMapsNaNToZero) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(saturating_cast<std::int32_t>(nan), 0);
  EXPECT_EQ(saturating_cast<std::int32_t>(-1.7), -1);
  EXPECT_EQ(saturating_cast<std::int32_t>(1e20), std::numeric_limits<std::int32_t>::max());
  EXPECT_EQ(saturating_cast<std::int32_t>(-1e20), std::numeric_limits<std::int32_t>::min());
  EXPECT_EQ(saturating_cast<std::uint32_t>(-5.0), 0u);
  EXPECT_EQ(saturating_cast<std::uint64_t>(1e30), std::numeric_limits<std::uint64_t>::max());
  EXPECT_EQ(saturating_cast<std::int64_t>(9.3e18), std::numeric_limits<std::int64_t>::max());
}

}  // namespace
}  // namespace tolvan
