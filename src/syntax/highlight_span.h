#pragma once
#include <compare>
#include <cstdint>

namespace tolvan {

// One coloured stretch of the document text, [start, end) in bytes.
struct HighlightSpan {
  std::uint64_t start = 0;
  std::uint64_t end = 0;
  std::uint32_t color = 0;  // 0xFFRRGGBB
  bool operator==(const HighlightSpan&) const = default;
};

}  // namespace tolvan
