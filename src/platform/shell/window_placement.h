#pragma once
// Keeping a new window reachable. Stored geometry may come from another
// screen layout, another scale, or a window the user once made huge; a default
// size may not fit a small screen at a large scale. Either way the window
// must open where its title strip can be grabbed.
#include <cstdint>
#include <span>

#include "platform/shell/window.h"

namespace tolvan {

// A display's area that windows may use (without panels and docks), in
// physical pixels of the virtual screen.
struct ScreenArea {
  std::int32_t x = 0, y = 0;
  std::uint32_t width = 0, height = 0;
  bool operator==(const ScreenArea&) const = default;
};

// The largest window side the system accepts, in physical pixels.
inline constexpr double kMaxWindowSide = 16384;

// Fits the inner size (logical pixels) and position (physical pixels) of `a`
// to the displays, `scale` physical pixels a logical one, the primary display
// first in `usable`:
// - each side is at most kMaxWindowSide physical pixels and at least 1;
// - with a position: the display whose usable area overlaps the window most
//   (the primary one when none does) takes the window; its size is at most
//   that area and it is moved, as little as needed, to lie wholly inside it;
// - without a position: at most the primary display's usable area, centred
//   in it (left to the system only when no display is known).
WindowAttributes fit_to_displays(WindowAttributes a, double scale,
                                 std::span<const ScreenArea> usable);

}  // namespace tolvan
