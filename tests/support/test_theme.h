#pragma once
// A theme for tests whose colours all differ from one another, so a colour
// drawn or highlighted names the theme field it came from: the text colours
// (fg, dim and the Lua syntax colours) are packed 0x000001 … 0x000008, which
// color_name reads back; the window's own colours are distinct mid-range ones.
//
// Header-only: include it only from a test program that links tolvan::theme.
#include <cstdint>
#include <string>

#include "theme/theme.h"

namespace tolvan::testing {

inline Theme test_theme() {
  Theme t = Theme::fallback();
  t.fg = rgb_hex(0x000001);
  t.dim = rgb_hex(0x000002);
  t.keyword = rgb_hex(0x000003);
  t.function = rgb_hex(0x000004);
  t.type = rgb_hex(0x000005);
  t.string = rgb_hex(0x000006);
  t.comment = rgb_hex(0x000007);
  t.number = rgb_hex(0x000008);
  t.bg = rgb_hex(0xFAF8F6);
  t.sel = rgb_hex(0x285AC8);
  t.panel = rgb_hex(0xE6E4E2);
  t.cur_line = rgb_hex(0xD8E0E8);
  t.border = rgb_hex(0xC81E1E);
  t.head_dot = rgb_hex(0xC8C814);
  t.git_badge = rgb_hex(0x1EA01E);
  t.diff_add = rgb_hex(0x0AB40A);
  t.diff_removed = rgb_hex(0xB40A0A);
  t.diff_hunk = rgb_hex(0x0A80B4);
  t.conflict = rgb_hex(0xE04040);
  t.border_width = 1;
  return t;
}

// The theme field a packed text colour of test_theme stands for.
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
