#pragma once
// The text layer's tests' editor: one over marked text (support/marked_text.h),
// laid out with the fixed-advance fonts (support/fixed_fonts.h).
#include <string_view>
#include <utility>

#include "support/fixed_fonts.h"
#include "support/marked_text.h"
#include "text/text.h"

namespace tolvan::testing {

// An editor over `marked` (with "|" and optionally "^"), unwrapped, no size.
inline EditCursor make_editor(std::string_view marked) {
  const MarkedText m = parse_marked(marked);
  Buffer buffer(kMetrics);
  buffer.set_text(m.text, Attrs{});
  EditCursor editor(std::move(buffer));
  place_marks(editor, m);
  editor.shape_as_needed(fixed_fonts());
  return editor;
}

}  // namespace tolvan::testing
