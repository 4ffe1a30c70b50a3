/*
 * Places the update banner a margin below the content's top and a margin in from the right edge,
 * then puts its two buttons on one row near its bottom and the text band across its top.
 */
#include "app/layout/update_banner_layout.h"

#include <cmath>

#include "app/layout/git_window_metrics.h"
#include "app/layout/main_layout.h"

namespace tolvan {

UpdateBannerLayout update_banner_layout(const GitWindowState& w) {
  const LayoutMetrics m = layout_metrics(w);
  const float s = m.scale;
  const GitWindowMetrics& M = kGitMetrics;
  const float bw = M.banner_width * s;
  const float bh = M.banner_height * s;
  const float margin = M.banner_margin * s;
  const float bx = std::fmax(0.0f, m.width - bw - margin);
  const float by = m.content_top + margin;
  // Both buttons sit on one row the margin above the banner's bottom, centred
  // together.
  const float button_h = M.banner_button_height * s;
  const float button_y = by + bh - margin - button_h;
  const float take_w = M.banner_take_width * s;
  const float gap = M.banner_button_gap * s;
  const float close_w = M.banner_close_width * s;
  // The two buttons and their gap are centred together and rounded to a whole pixel; for example,
  // a 300 px banner with buttons of 100 and 60 and a gap of 8 gives take_x = bx + 66.
  const float take_x = bx + std::round((bw - (take_w + gap + close_w)) * 0.5f);
  UpdateBannerLayout l;
  l.banner = {bx, by, bw, bh};
  l.take_me_there = {take_x, button_y, take_w, button_h};
  l.close = {take_x + take_w + gap, button_y, close_w, button_h};
  l.text_band = {bx, by, bw, M.banner_text_band * s};
  return l;
}

}  // namespace tolvan
