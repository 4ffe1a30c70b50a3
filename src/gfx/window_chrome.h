#pragma once
// The chrome both windows draw: the solid rectangles of outlines and of the
// window's border, in physical pixels of the client area (origin top-left, y
// down). Where the caption buttons and the resize border lie is src/ui's.
#include <array>
#include <vector>

#include "gfx/instances.h"

namespace tolvan {

// The close caption button's hover fill in both windows, linear RGBA: a warning
// red that is no theme's.
inline constexpr std::array<float, 4> kCloseButtonHover = {0.78f, 0.16f, 0.16f, 1.0f};

// Appends the outline of the rectangle (x, y, w, h), `thickness` px wide and
// lying inside it: top, bottom, left, right (the corners are covered twice).
// `color` is linear RGBA.
void push_rect_outline(std::vector<QuadInstance>& quads, float x, float y, float w, float h,
                       float thickness, const std::array<float, 4>& color);

// Appends the window's outline along the client area's edges (width × height px):
// top, bottom, left, right; nothing when `thickness` is 0 or less.
void push_window_border(std::vector<QuadInstance>& quads, float width, float height,
                        float thickness, const std::array<float, 4>& color);

}  // namespace tolvan
