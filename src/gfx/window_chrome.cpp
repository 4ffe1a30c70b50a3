/*
 * Builds outline rectangles as quad instances; the window border is simply the outline of the
 * whole client area.
 */
#include "gfx/window_chrome.h"

namespace tolvan {

void push_rect_outline(std::vector<QuadInstance>& quads, float x, float y, float w, float h,
                       float thickness, const std::array<float, 4>& color) {
  const float t = thickness;
  quads.push_back({{x, y, w, t}, color});
  // Inset so the strip stays inside the rectangle: h 100 and t 2 put it at y + 98, covering rows
  // 98 and 99.
  quads.push_back({{x, y + h - t, w, t}, color});
  quads.push_back({{x, y, t, h}, color});
  quads.push_back({{x + w - t, y, t, h}, color});
}

void push_window_border(std::vector<QuadInstance>& quads, float width, float height,
                        float thickness, const std::array<float, 4>& color) {
  if (thickness <= 0) return;
  push_rect_outline(quads, 0, 0, width, height, thickness, color);
}

}  // namespace tolvan
