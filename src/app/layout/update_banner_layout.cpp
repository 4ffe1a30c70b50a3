#include "app/layout/update_banner_layout.h"

#include <cmath>

#include "app/layout/main_layout.h"

namespace tolvan {

UpdateBannerLayout update_banner_layout(const GitWindowState& w) {
  const LayoutMetrics m = layout_metrics(w);
  const float s = m.scale;
  const float bw = 250 * s;
  const float bh = 74 * s;
  const float margin = 14 * s;
  const float bx = std::fmax(0.0f, m.width - bw - margin);
  const float by = m.content_top + margin;
  // Both buttons sit on one row 14 s above the banner's bottom, centred together.
  const float button_h = 26 * s;
  const float button_y = by + bh - margin - button_h;
  const float take_w = 116 * s;
  const float gap = 8 * s;
  const float close_w = 60 * s;
  const float take_x = bx + std::round((bw - (take_w + gap + close_w)) * 0.5f);
  UpdateBannerLayout l;
  l.banner = {bx, by, bw, bh};
  l.take_me_there = {take_x, button_y, take_w, button_h};
  l.close = {take_x + take_w + gap, button_y, close_w, button_h};
  return l;
}

}  // namespace tolvan
