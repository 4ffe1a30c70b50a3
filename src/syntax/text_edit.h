#pragma once
// The single edit that turns one text into another, found by comparing them, so one
// incremental re-parse covers every change made since the last parse.
#include <cstdint>
#include <optional>
#include <string_view>

namespace tolvan {

// A position in a text: row = line feeds before it, column = bytes since the last one.
struct TextPoint {
  std::uint32_t row = 0;
  std::uint32_t column = 0;
  bool operator==(const TextPoint&) const = default;
};

struct TextEdit {
  std::uint64_t start_byte = 0;
  std::uint64_t old_end_byte = 0;  // in the old text
  std::uint64_t new_end_byte = 0;  // in the new text
  TextPoint start_point;
  TextPoint old_end_point;
  TextPoint new_end_point;
  bool operator==(const TextEdit&) const = default;
};

// The position of a byte offset in a text.
TextPoint point_at(std::string_view text, std::uint64_t offset);

// The edit from old_text to new_text: everything between their common prefix and
// common suffix, both kept on the character boundaries the editor steps by
// (is_char_boundary) and never overlapping.
// None when the texts are equal.
std::optional<TextEdit> edit_between(std::string_view old_text, std::string_view new_text);

}  // namespace tolvan
