/*
 * Computes row and column positions of byte offsets, and finds the single edit between two texts
 * by trimming their common prefix and suffix, in the shape Syntax::parse passes to tree-sitter.
 */
#include "syntax/text_edit.h"

#include <algorithm>
#include <limits>

#include "platform/unicode.h"

namespace tolvan {
namespace {

std::uint32_t saturate32(std::uint64_t v) {
  return static_cast<std::uint32_t>(
      std::min<std::uint64_t>(v, std::numeric_limits<std::uint32_t>::max()));
}

}  // namespace

TextPoint point_at(std::string_view text, std::uint64_t offset) {
  // Offsets past the end are clamped to the text's end.
  const std::string_view before = text.substr(0, std::min<std::uint64_t>(offset, text.size()));
  const std::size_t last_lf = before.rfind('\n');
  TextPoint p;
  p.row = saturate32(static_cast<std::uint64_t>(std::count(before.begin(), before.end(), '\n')));
  // Only '\n' starts a new row; in "a\nbc", offset 4 is row 1, column 2.
  p.column =
      saturate32(last_lf == std::string_view::npos ? before.size() : before.size() - last_lf - 1);
  return p;
}

std::optional<TextEdit> edit_between(std::string_view old_text, std::string_view new_text) {
  if (old_text == new_text) return std::nullopt;
  const std::size_t shorter = std::min(old_text.size(), new_text.size());

  std::size_t start = 0;
  while (start < shorter && old_text[start] == new_text[start]) ++start;
  // A shared first byte of two different characters is not a shared character.
  while (start > 0 && !(is_char_boundary(old_text, start) && is_char_boundary(new_text, start)))
    --start;

  std::size_t suffix = 0;
  // Limiting the suffix to what the prefix left keeps the two from overlapping in either text: for
  // old "aa" and new "aaa" the prefix is 2 and the suffix 0, so the edit inserts one byte at 2.
  const std::size_t max_suffix = shorter - start;
  while (suffix < max_suffix &&
         old_text[old_text.size() - 1 - suffix] == new_text[new_text.size() - 1 - suffix]) {
    ++suffix;
  }
  // As with the prefix, the suffix shrinks until both texts are cut on a character boundary.
  while (suffix > 0 && !(is_char_boundary(old_text, old_text.size() - suffix) &&
                         is_char_boundary(new_text, new_text.size() - suffix))) {
    --suffix;
  }

  TextEdit edit;
  edit.start_byte = start;
  edit.old_end_byte = old_text.size() - suffix;
  edit.new_end_byte = new_text.size() - suffix;
  // The start point is measured in the old text; the bytes before it are the same in both texts.
  edit.start_point = point_at(old_text, edit.start_byte);
  edit.old_end_point = point_at(old_text, edit.old_end_byte);
  edit.new_end_point = point_at(new_text, edit.new_end_byte);
  return edit;
}

}  // namespace tolvan
