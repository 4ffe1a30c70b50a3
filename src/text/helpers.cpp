/*
 * Free helpers over a Buffer, each with an EditCursor overload that forwards to the cursor's
 * buffer. They join the lines into one string, turn a pixel offset into a
 * whole-line-plus-remainder scroll, replace every line's attributes, and filter control characters
 * by decoding and re-encoding each character.
 */
#include "text/helpers.h"

#include <cmath>

namespace tolvan {

std::string buffer_text(const Buffer& buffer) {
  std::string out;
  const auto& lines = buffer.lines();
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // The separator goes before every line but the first, so n lines give n − 1 newlines.
    if (i > 0) out += '\n';
    out += lines[i].text();
  }
  return out;
}

std::string buffer_text(const EditCursor& cursor) { return buffer_text(cursor.buffer()); }

void set_scroll_px(Buffer& buffer, float px) {
  const float lh = buffer.metrics().line_height;
  // A NaN or sub-pixel line height counts as 1, so the division below never divides by zero.
  const float h = std::isnan(lh) ? 1.0f : std::fmax(lh, 1.0f);
  const float p = std::isnan(px) ? 0.0f : std::fmax(px, 0.0f);
  // With h = 20 and px = 45, line is 2 and the remainder below is 5.
  const auto line = saturating_cast<std::size_t>(std::floor(static_cast<double>(p) / h));
  // The remainder from fmod stays in [0, h) even where line × h loses precision;
  // an infinite offset has none (fmod gives NaN), and the saturated line says all.
  const float vertical = std::isinf(p) ? 0.0f : std::fmod(p, h);
  buffer.set_scroll({line, vertical});
}

void set_scroll_px(EditCursor& cursor, float px) { set_scroll_px(cursor.buffer(), px); }

void reset_line_attrs(Buffer& buffer, const Attrs& attrs) {
  for (BufferLine& line : buffer.lines()) line.set_attrs(AttrsList(attrs));
  buffer.set_redraw(true);
}

void reset_line_attrs(EditCursor& cursor, const Attrs& attrs) {
  reset_line_attrs(cursor.buffer(), attrs);
}

std::string strip_control_chars_keep_newlines(std::string_view text, bool keep_newlines) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) {
    const char32_t c = next_char(text, pos);
    // The loop has no step of its own because next_char advances pos, so skipping a character
    // still moves on.
    if (is_control_char(c) && !(keep_newlines && c == U'\n')) continue;
    append_utf8(out, c);
  }
  return out;
}

std::string strip_control_chars(std::string_view text) {
  return strip_control_chars_keep_newlines(text, false);
}

std::string_view read_text_from(std::string_view text, std::size_t offset) {
  if (offset >= text.size()) return {};
  return text.substr(offset);
}

}  // namespace tolvan
