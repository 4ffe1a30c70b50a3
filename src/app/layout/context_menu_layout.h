#pragma once
// Where the right-click menu lies: its corner, its rectangle and the item under a
// point. The press that opens it, the press on an item and the drawing all read
// this one geometry.
#include <array>
#include <cstddef>
#include <optional>

#include "ui/layout_rect.h"

namespace tolvan {

// One item, logical px; its width is kGitMetrics.menu_width.
inline constexpr float kMenuRowHeight = 24;

// Where a menu of `items` rows opens for a press at the pointer in a window
// `width` by `height` physical px: at the pointer, moved left or up only as far as
// needed to stay inside, and never past the window's left or top edge.
std::array<float, 2> context_menu_origin(float pointer_x, float pointer_y, float width,
                                         float height, std::size_t items, float scale);

// The menu's rectangle for `items` rows at `origin`.
LayoutRect context_menu_rect(const std::array<float, 2>& origin, std::size_t items, float scale);

// The item under (x, y): the right edge belongs to the menu, the bottom edge (the
// next row's top) does not.
std::optional<std::size_t> context_menu_item_at(const std::array<float, 2>& origin,
                                                std::size_t items, float scale, float x, float y);

}  // namespace tolvan
