#include "app/layout/toolbar_buttons.h"

#include "app/layout/main_layout.h"

namespace tolvan {

LayoutRect toolbar_slot_rect(const GitWindowState& w, std::size_t index) {
  const LayoutMetrics m = layout_metrics(w);
  return {kToolbarSlotLefts[index] * m.s, m.T, kToolbarSlotWidth * m.s, m.TOP - m.T};
}

std::optional<std::size_t> toolbar_slot_at(const GitWindowState& w, float x, float y) {
  const LayoutMetrics m = layout_metrics(w);
  if (!(0 <= x && x <= m.W && m.T <= y && y <= m.TOP)) return std::nullopt;
  for (std::size_t i = 0; i < kToolbarSlotLefts.size(); ++i) {
    const float left = kToolbarSlotLefts[i] * m.s;
    if (left <= x && x <= left + kToolbarSlotWidth * m.s) return i;
  }
  return std::nullopt;
}

}  // namespace tolvan
