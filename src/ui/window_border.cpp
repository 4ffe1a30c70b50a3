/*
 * Maps a pointer position to the resize direction of the border band it lies in, or to none. The
 * band is kResizeBorderWidth logical px scaled to physical px, and each edge is tested
 * inclusively. Top corners are resolved first, then the bottom edge, then single edges, and a
 * maximised window gets none.
 */
#include "ui/window_border.h"

namespace tolvan {

std::optional<ResizeDirection> hit_resize_border(bool maximized, float pointer_x, float pointer_y,
                                                 float scale, std::uint32_t surface_width,
                                                 std::uint32_t surface_height) {
  if (maximized) return std::nullopt;
  const float d = kResizeBorderWidth * scale;
  const float w = static_cast<float>(surface_width);
  const float h = static_cast<float>(surface_height);
  const bool west = pointer_x <= d;
  const bool east = pointer_x >= w - d;
  const bool north = pointer_y <= d;
  const bool south = pointer_y >= h - d;
  if (north && west) return ResizeDirection::NorthWest;
  if (north && east) return ResizeDirection::NorthEast;
  // Only reached when no top corner matched. If north and south both hold and no side is hit, the
  // window is at most two bands tall and North wins; e.g. scale 2 gives d 12, and with h 20 and y
  // 10 both bands hold.
  if (south) {
    if (west) return ResizeDirection::SouthWest;
    if (east) return ResizeDirection::SouthEast;
    return north ? ResizeDirection::North : ResizeDirection::South;
  }
  if (north) return ResizeDirection::North;
  if (west) return ResizeDirection::West;
  if (east) return ResizeDirection::East;
  return std::nullopt;
}

}  // namespace tolvan
