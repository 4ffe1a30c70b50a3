#pragma once
// Internal: the generated Unicode tables behind platform/unicode.h
// (unicode_tables.cpp, written by gen_unicode_tables.py from the Unicode Character
// Database of one pinned version). All lists are sorted.
#include <cstddef>
#include <cstdint>

namespace tolvan::unicode_data {

struct CodeRange {
  char32_t first;
  char32_t last;  // inclusive
};

// `count` code points first, first + stride, ... each map to itself + delta.
struct LowerRun {
  char32_t first;
  std::uint16_t count;
  std::uint8_t stride;
  std::int32_t delta;
};

// A code point whose lower-case form is more than one code point (0-padded).
struct LowerMulti {
  char32_t from;
  char32_t to[3];
};

extern const CodeRange kWhiteSpace[];
extern const std::size_t kWhiteSpaceSize;
extern const CodeRange kCased[];
extern const std::size_t kCasedSize;
extern const CodeRange kCaseIgnorable[];
extern const std::size_t kCaseIgnorableSize;
// Drawn as escapes by escape_for_display: the format characters and the rest of
// Default_Ignorable_Code_Point, less the variation selectors.
extern const CodeRange kDisplayEscaped[];
extern const std::size_t kDisplayEscapedSize;
// Escaped in a quoted literal: controls, format, surrogate, private-use and
// unassigned codes, separators, spaces other than U+0020, combining marks.
extern const CodeRange kLiteralEscaped[];
extern const std::size_t kLiteralEscapedSize;
// Kept with the face of the character before them: combining marks, the
// zero-width joiner and non-joiner, the emoji modifiers.
extern const CodeRange kJoinsPrevious[];
extern const std::size_t kJoinsPreviousSize;
extern const LowerRun kLowerRuns[];
extern const std::size_t kLowerRunsSize;
extern const LowerMulti kLowerMulti[];
extern const std::size_t kLowerMultiSize;

}  // namespace tolvan::unicode_data
