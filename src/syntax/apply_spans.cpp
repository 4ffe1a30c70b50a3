/*
 * Colours lines first to end from spans given as byte offsets into the lines joined by newlines. A
 * running offset (each line's length plus one) places every line in that text, lines before first
 * included, and the span cursor only moves forward.
 */
#include "syntax/apply_spans.h"

#include <algorithm>
#include <cstdint>

namespace tolvan {

void apply_highlight_spans(std::vector<BufferLine>& lines, std::span<const HighlightSpan> spans,
                           std::size_t first, std::size_t end, const Attrs& defaults) {
  std::uint64_t line_start = 0;
  std::size_t next_span = 0;
  for (std::size_t i = 0; i < lines.size() && i <= end; ++i) {
    BufferLine& line = lines[i];
    const std::uint64_t length = line.text().size();
    if (i >= first) {
      // Spans are ascending, so one that ends before this line ends before every
      // later line too.
      while (next_span < spans.size() && spans[next_span].end <= line_start) ++next_span;
      AttrsList attrs(defaults);
      for (std::size_t k = next_span; k < spans.size() && spans[k].start < line_start + length;
           ++k) {
        // Clipped to the line and made line-relative: line_start 10, length 5, span [8, 12) gives
        // [0, 2).
        const std::uint64_t from = std::max(spans[k].start, line_start) - line_start;
        const std::uint64_t to = std::min(spans[k].end, line_start + length) - line_start;
        if (from < to) attrs.add_span(from, to, defaults.with_color(spans[k].color));
      }
      line.set_attrs(std::move(attrs));
    }
    line_start += length + 1;
  }
}

}  // namespace tolvan
