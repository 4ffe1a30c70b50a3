#pragma once
// The border band along a window's edges, where a press resizes the window. Both
// windows ask it for a press, the pointer's shape and the system's hit test.
#include <cstdint>
#include <optional>

#include "platform/shell/window_events.h"

namespace tolvan {

inline constexpr float kResizeBorderWidth = 6;  // logical px, along every edge

// The border band under the pointer, for starting a system resize and choosing
// the pointer shape, in physical px of a `surface_width` × `surface_height`
// client area. None inside the band's interior, and always for a maximised
// window, which cannot be resized. Top corners win over bottom corners when a
// window is so small that the bands meet.
std::optional<ResizeDirection> hit_resize_border(bool maximized, float pointer_x, float pointer_y,
                                                 float scale, std::uint32_t surface_width,
                                                 std::uint32_t surface_height);

}  // namespace tolvan
