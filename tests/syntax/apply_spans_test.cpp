/*
 * Checks apply_highlight_spans on five lines that each start with a stale colour on bytes 0-2, and
 * renders each line's text and colour runs with describe. Spans are given in byte offsets over the
 * whole buffer. The table pins which lines a window [first, end) rewrites: the window's lines plus
 * the line at end, if that line exists. Every other line keeps its stale colour.
 */
#include "syntax/apply_spans.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "text/buffer.h"

namespace tolvan {
namespace {

constexpr std::uint32_t kRed = 0xFFFF0000;
constexpr std::uint32_t kBlue = 0xFF0000FF;
constexpr std::uint32_t kOld = 0xFF00FF00;

// Each line as "text|colour runs", runs written as start-end:colour, e.g. "ab|0-1:r".
std::string describe(const BufferLine& line) {
  std::string out = line.text() + "|";
  for (const AttrsSpan& s : line.attrs().spans()) {
    // A span without a colour reads as 0, so it prints as "?".
    const std::uint32_t c = s.attrs.color.value_or(0);
    out += std::to_string(s.start) + "-" + std::to_string(s.end) + ":" +
           (c == kRed    ? "r"
            : c == kBlue ? "b"
            : c == kOld  ? "old"
                         : "?") +
           " ";
  }
  return out;
}

TEST(ApplyHighlightSpans, RewritesOnlyTheWindowAndTheLineBelowIt) {
  Attrs defaults;
  defaults.family = "Mono";
  struct Case {
    std::string name;
    std::vector<HighlightSpan> spans;
    std::size_t first;
    std::size_t end;
    std::vector<std::string> want;
  };
  // Lines "abc", "", "defg", "hi", "jk" start at bytes 0, 4, 5, 10, 13.
  const Case cases[] = {
      {"span across lines is split per line",
       {{1, 7, kRed}},
       0,
       2,
       {"abc|1-3:r ", "|", "defg|0-2:r ", "hi|0-2:old ", "jk|0-2:old "}},
      {"lines outside keep their colour, the line at end is rewritten",
       {{5, 6, kBlue}, {11, 12, kRed}},
       2,
       3,
       {"abc|0-2:old ", "|0-2:old ", "defg|0-1:b ", "hi|1-2:r ", "jk|0-2:old "}},
      {"no spans clear the window",
       {},
       1,
       2,
       {"abc|0-2:old ", "|", "defg|", "hi|0-2:old ", "jk|0-2:old "}},
      {"span running past the last line",
       {{12, 40, kBlue}},
       3,
       4,
       {"abc|0-2:old ", "|0-2:old ", "defg|0-2:old ", "hi|", "jk|0-2:b "}},
      {"end beyond the line count",
       {{0, 1, kRed}},
       0,
       9,
       {"abc|0-1:r ", "|", "defg|", "hi|", "jk|"}},
  };
  for (const Case& c : cases) {
    std::vector<BufferLine> lines;
    for (const char* text : {"abc", "", "defg", "hi", "jk"}) {
      AttrsList old_attrs(defaults);
      old_attrs.add_span(0, 2, defaults.with_color(kOld));
      lines.emplace_back(text, LineEnding::Lf, old_attrs);
    }
    // In the first case, span 1-7 covers bytes 1-2 of "abc" (its newline is byte 3) and nothing of
    // the empty line at byte 4. It also covers bytes 5-6, which are bytes 0-1 of "defg". That
    // gives the runs 1-3, none, and 0-2.
    apply_highlight_spans(lines, c.spans, c.first, c.end, defaults);
    std::vector<std::string> got;
    for (const BufferLine& line : lines) {
      got.push_back(describe(line));
      EXPECT_EQ(line.attrs().defaults(), defaults) << c.name;
    }
    EXPECT_EQ(got, c.want) << c.name;
  }
}

}  // namespace
}  // namespace tolvan
