#pragma once
// Shared set-up for the text layer's tests: a fixed-advance font system (every
// character 10 px wide at font size 10, rows 20 px high) and a notation for an
// editor's state: "|" marks the cursor, "^" the selection anchor; rendering
// shows the selected range as "[" ... "]" around it.
#include <string>
#include <string_view>

#include "text/text.h"

namespace tolvan::testing {

inline constexpr Metrics kMetrics{10, 20};

inline FontSystem& fixed_fonts() {
  static FontSystem fonts(FixedAdvance{1.0f, 0.8f, 0.2f});
  return fonts;
}

// An editor over `marked` (with "|" and optionally "^"), unwrapped, no size.
inline Editor make_editor(std::string_view marked) {
  std::string text;
  Cursor cursor;
  std::optional<Cursor> anchor;
  Cursor at;
  for (char c : marked) {
    if (c == '|') {
      cursor = at;
    } else if (c == '^') {
      anchor = at;
    } else {
      text += c;
      if (c == '\n') {
        at = {at.line + 1, 0};
      } else {
        ++at.index;
      }
    }
  }
  Buffer buffer(kMetrics);
  buffer.set_text(text, Attrs{});
  Editor editor(std::move(buffer));
  editor.set_cursor(cursor);
  if (anchor) editor.set_selection({SelectionKind::Normal, *anchor});
  editor.shape_as_needed(fixed_fonts());
  return editor;
}

inline std::string render(const Editor& editor) {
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
