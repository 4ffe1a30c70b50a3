#pragma once
// Splitting text into lines at "\n", "\r\n" and "\r" (internal to the text layer).
#include <cstddef>
#include <string_view>
#include <vector>

#include "text/buffer.h"

namespace tolvan::text_detail {

struct LinePiece {
  std::size_t start = 0;  // of the line's text in the whole text
  std::size_t end = 0;    // of the text, before the line end
  LineEnding ending = LineEnding::None;
};

// Always at least one piece; text ending in a line end gives a final empty piece.
std::vector<LinePiece> split_lines(std::string_view text);

std::string_view ending_text(LineEnding ending);

// x of byte `index` on a row of glyphs (the nearest glyph edge; the row's width
// past its last glyph).
float x_at(std::span<const LayoutGlyph> glyphs, std::size_t index, float row_w);
// The byte boundary on a row nearest to x.
std::size_t index_at(std::span<const LayoutGlyph> glyphs, std::size_t row_start,
                     std::size_t row_end, bool last_row, float x);

}  // namespace tolvan::text_detail
