/*
 * Places the right-click menu so it stays inside the window and maps a point to one of its rows.
 */
#include "app/layout/context_menu_layout.h"

#include <algorithm>
#include <cmath>

#include "app/layout/git_window_metrics.h"

namespace tolvan {

std::array<float, 2> context_menu_origin(float pointer_x, float pointer_y, float width,
                                         float height, std::size_t items, float scale) {
  // Pointer 900 in a 1000 px window with a 200 px menu gives x 800; a window narrower than the
  // menu gives 0.
  const float menu_h = static_cast<float>(items) * kMenuRowHeight * scale;
  return {std::fmin(pointer_x, std::fmax(0.0f, width - kGitMetrics.menu_width * scale)),
          std::fmin(pointer_y, std::fmax(0.0f, height - menu_h))};
}

LayoutRect context_menu_rect(const std::array<float, 2>& origin, std::size_t items, float scale) {
  return {origin[0], origin[1], kGitMetrics.menu_width * scale,
          static_cast<float>(items) * kMenuRowHeight * scale};
}

std::optional<std::size_t> context_menu_item_at(const std::array<float, 2>& origin,
                                                std::size_t items, float scale, float x, float y) {
  const LayoutRect r = context_menu_rect(origin, items, scale);
  if (!(r.x <= x && x <= r.right() && r.y <= y && y < r.bottom())) return std::nullopt;
  // The row index counts whole rows of kMenuRowHeight * scale down from the top; y 50 with 24 px
  // rows gives row 2.
  const float row = std::floor((y - r.y) / (kMenuRowHeight * scale));
  // y < bottom keeps the row below `items`, except where rounding says otherwise.
  return std::min(static_cast<std::size_t>(row), items - 1);
}

}  // namespace tolvan
