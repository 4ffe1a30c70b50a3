#pragma once
// Internal: the generated table behind quoted_literal (escape_table.cpp, written
// by gen_escape_table.py).
#include <cstddef>

namespace tolvan::escape_data {

struct CodeRange {
  char32_t first;
  char32_t last;  // inclusive
};

extern const char* const kUnicodeVersion;
// Sorted, disjoint ranges of the characters shown as \u{...} escapes.
extern const CodeRange kEscaped[];
extern const std::size_t kEscapedSize;

}  // namespace tolvan::escape_data
