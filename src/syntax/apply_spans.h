#pragma once
// Writing highlight spans into the attribute lists of a window of buffer lines.
#include <cstddef>
#include <span>
#include <vector>

#include "syntax/highlight_span.h"
#include "text/attrs.h"
#include "text/buffer.h"

namespace tolvan {

// Rewrites the attribute lists of lines first to end inclusive (end is the line just
// below the window) from spans over the text the lines make when joined by "\n":
// each line gets `defaults` plus its part of every span in the span's colour, so a
// line no span touches loses all colour. Other lines keep what they had. Spans must
// be ascending and disjoint.
void apply_highlight_spans(std::vector<BufferLine>& lines, std::span<const HighlightSpan> spans,
                           std::size_t first, std::size_t end, const Attrs& defaults);

}  // namespace tolvan
