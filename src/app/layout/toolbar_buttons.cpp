/*
 * Turns the fixed slot lefts into scaled rectangles over the toolbar band, from the title band's
 * bottom to the content's top, and finds which slot a point falls in.
 */
#include "app/layout/toolbar_buttons.h"

#include "app/layout/git_window_metrics.h"
#include "app/layout/main_layout.h"

namespace tolvan {

LayoutRect toolbar_slot_rect(const GitWindowState& w, std::size_t index) {
  const LayoutMetrics m = layout_metrics(w);
  return {kToolbarSlotLefts[index] * m.scale, m.title_height,
          kGitMetrics.toolbar_slot_width * m.scale, m.content_top - m.title_height};
}

std::optional<std::size_t> toolbar_slot_at(const GitWindowState& w, float x, float y) {
  const LayoutMetrics m = layout_metrics(w);
  // Written as a negated test so that a NaN coordinate also counts as outside; the band's edges
  // count as inside.
  if (!(0 <= x && x <= m.width && m.title_height <= y && y <= m.content_top)) return std::nullopt;
  for (std::size_t i = 0; i < kToolbarSlotLefts.size(); ++i) {
    const float left = kToolbarSlotLefts[i] * m.scale;
    if (left <= x && x <= left + kGitMetrics.toolbar_slot_width * m.scale) return i;
  }
  return std::nullopt;
}

}  // namespace tolvan
