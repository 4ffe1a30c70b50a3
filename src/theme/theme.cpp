/*
 * Converts theme colours from sRGB bytes to linear floats for the GPU, and builds the fallback
 * theme entirely in code: a white page, near-black ink and mid grey for most accents, so it exists
 * without running any Lua.
 */
#include "theme/theme.h"

#include <cmath>

namespace tolvan {

std::array<float, 4> srgb_to_linear(Rgb c, float alpha) {
  auto decode = [](std::uint8_t byte) {
    double v = byte / 255.0;
    // This is the piecewise sRGB decoding, with a linear segment up to 0.04045 and a 2.4 power
    // curve above it; byte 128 gives v ≈ 0.502, which decodes to about 0.216.
    double lin = v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    return static_cast<float>(lin);
  };
  return {decode(c.r), decode(c.g), decode(c.b), alpha};
}

Theme Theme::fallback() {
  Theme t;
  t.name = "fallback";
  // A single grey lane keeps graph_colors non-empty even here.
  t.graph_colors = {rgb_hex(0x808080)};
  t.border_width = 1.0f;
  t.graph_lane_width = 14.0f;
  t.graph_line_width = 1.6f;
  t.graph_node_scale = 1.0f;
  const Rgb white = rgb_hex(0xffffff), ink = rgb_hex(0x111111), grey = rgb_hex(0x808080);
  t.bg = white;
  t.fg = ink;
  t.sel = grey;
  t.dim = grey;
  t.panel = rgb_hex(0xf0f0f0);
  t.cur_line = rgb_hex(0xf6f6f6);
  t.border = grey;
  t.head_dot = white;
  t.git_badge = grey;
  t.diff_add = grey;
  t.diff_removed = grey;
  t.diff_hunk = grey;
  t.conflict = grey;
  t.keyword = ink;
  t.function = ink;
  t.type = ink;
  t.string = ink;
  t.comment = grey;
  t.number = ink;
  return t;
}

}  // namespace tolvan
