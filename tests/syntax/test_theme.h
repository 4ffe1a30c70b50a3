#pragma once
// A theme whose colours all differ, so a span's colour names the theme field it
// came from.
#include <cstdint>
#include <string>

#include "theme/theme.h"

namespace tolvan::testing {

inline Theme distinct_theme() {
  Theme t = Theme::fallback();
  t.fg = rgb_hex(0x000001);
  t.dim = rgb_hex(0x000002);
  t.keyword = rgb_hex(0x000003);
  t.function = rgb_hex(0x000004);
  t.type = rgb_hex(0x000005);
  t.string = rgb_hex(0x000006);
  t.comment = rgb_hex(0x000007);
  t.number = rgb_hex(0x000008);
  return t;
}

// The theme field a packed colour of distinct_theme stands for.
inline std::string color_name(std::uint32_t argb) {
  switch (argb) {
    case 0xFF000001:
      return "fg";
    case 0xFF000002:
      return "dim";
    case 0xFF000003:
      return "keyword";
    case 0xFF000004:
      return "function";
    case 0xFF000005:
      return "type";
    case 0xFF000006:
      return "string";
    case 0xFF000007:
      return "comment";
    case 0xFF000008:
      return "number";
  }
  return "?";
}

}  // namespace tolvan::testing
