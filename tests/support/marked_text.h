#pragma once
// A notation for text with a cursor and a selection: "|" marks the cursor and
// "^" the selection's anchor in the text they stand in ("ab|c", "^ab|c"); a
// line feed starts the next line. render_marked writes an editor's state back,
// with the selected range between "[" and "]" around the cursor's "|".
//
// Header-only: include it only from a test program that links tolvan::text.
#include <optional>
#include <string>
#include <string_view>

#include "text/text.h"

namespace tolvan::testing {

struct MarkedText {
  std::string text;  // without the marks
  Cursor cursor;
  std::optional<Cursor> anchor;
};

inline MarkedText parse_marked(std::string_view marked) {
  MarkedText out;
  Cursor at;
  for (char c : marked) {
    if (c == '|') {
      out.cursor = at;
    } else if (c == '^') {
      out.anchor = at;
    } else {
      out.text += c;
      at = c == '\n' ? Cursor{at.line + 1, 0} : Cursor{at.line, at.index + 1};
    }
  }
  return out;
}

// Puts the cursor and the selection of `marked` on `editor`, whose text is
// already `marked`'s.
inline void place_marks(EditCursor& editor, const MarkedText& marked) {
  editor.set_cursor(marked.cursor);
  if (marked.anchor) editor.set_selection({SelectionKind::Normal, *marked.anchor});
}

inline std::string render_marked(const EditCursor& editor) {
  const auto bounds = editor.selection_bounds();
  const auto& lines = editor.buffer().lines();
  std::string out;
  for (std::size_t l = 0; l < lines.size(); ++l) {
    if (l > 0) out += '\n';
    const std::string& t = lines[l].text();
    for (std::size_t i = 0; i <= t.size(); ++i) {
      const Cursor here{l, i};
      if (bounds && bounds->first == here) out += '[';
      if (editor.cursor() == here) out += '|';
      if (bounds && bounds->second == here) out += ']';
      if (i < t.size()) out += t[i];
    }
  }
  return out;
}

}  // namespace tolvan::testing
