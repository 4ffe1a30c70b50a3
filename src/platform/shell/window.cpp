/*
 * Maps each border direction to the double-arrow pointer for its axis: opposite sides share one
 * shape, and so do opposite corners.
 */
#include "platform/shell/window.h"

namespace tolvan {

CursorIcon resize_cursor(ResizeDirection d) {
  switch (d) {
    case ResizeDirection::East:
    case ResizeDirection::West:
      return CursorIcon::EwResize;
    case ResizeDirection::North:
    case ResizeDirection::South:
      return CursorIcon::NsResize;
    case ResizeDirection::NorthEast:
    case ResizeDirection::SouthWest:
      return CursorIcon::NeswResize;
    case ResizeDirection::NorthWest:
    case ResizeDirection::SouthEast:
      return CursorIcon::NwseResize;
  }
  // Only a value outside the eight enumerators reaches this.
  return CursorIcon::Default;
}

}  // namespace tolvan
