#pragma once
// A stretch of text in one colour: what the History table's description column,
// the file lists and the diff pane are set from.
#include <cstdint>
#include <string>

namespace tolvan {

struct TextSpan {
  std::string text;
  std::uint32_t color = 0;  // 0xFFRRGGBB, sRGB bytes, opaque

  friend bool operator==(const TextSpan&, const TextSpan&) = default;
};

}  // namespace tolvan
