#pragma once
// The chrome both windows draw: which caption button of the Git window's title
// bar or which border band a point is on, and the solid rectangles of outlines.
// Everything is in physical pixels of the client area (origin top-left, y down);
// the logical metrics below are multiplied by the window's scale factor.
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "gfx/instances.h"
#include "platform/shell/window_events.h"

namespace tolvan {

// The title bar's buttons, right to left: close, maximise, minimise (44 logical px
// wide each, ending at the window's right edge), then configuration (34 px).
enum class CaptionButton : std::uint8_t {
  None = 0,
  Minimize = 1,
  Maximize = 2,  // maximise or restore
  Close = 3,
  Config = 4,
};

// The caption button at (x, y). The Git window passes its `tab_bar_height`
// (logical px), `scale` and the width of its surface configuration. Only the
// title bar's rows count (0 ≤ y < the rounded bar height); the three system
// buttons reach to the right edge, and a point beyond it is on Close.
CaptionButton hit_caption_button(float tab_bar_height, float scale, std::uint32_t surface_width,
                                 float x, float y);

// The border band under the pointer (6 logical px wide along every edge), for
// starting a system resize and choosing the pointer shape. The Git window passes
// its `maximized`, `pointer`, `scale` and surface size; the configuration editor
// passes its own. None inside the band's interior, and always for a maximised
// window, which cannot be resized. Top corners win over bottom corners when a
// window is so small that the bands meet.
std::optional<ResizeDirection> hit_resize_border(bool maximized, float pointer_x, float pointer_y,
                                                 float scale, std::uint32_t surface_width,
                                                 std::uint32_t surface_height);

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
