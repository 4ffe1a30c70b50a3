/*
 * Rounds a window's inner size to whole physical pixels within the system limit, then shrinks it
 * to one display's usable area and places it there. A stored position picks the display it
 * overlaps most and is moved just enough to lie inside it. With no position the window is centred
 * on the primary display.
 */
#include "platform/shell/window_placement.h"

#include <algorithm>
#include <cmath>

namespace tolvan {
namespace {

// Physical pixels of a logical length, within 1 .. kMaxWindowSide. A length
// that is not a number counts as the least.
double physical_side(double logical, double scale) {
  const double v = logical * scale;
  return std::isnan(v) ? 1.0 : std::clamp(std::round(v), 1.0, kMaxWindowSide);
}

double overlap(double a0, double a1, double b0, double b1) {
  return std::max(0.0, std::min(a1, b1) - std::max(a0, b0));
}

}  // namespace

WindowAttributes fit_to_displays(WindowAttributes a, double scale,
                                 std::span<const ScreenArea> usable) {
  // A zero, negative, NaN or infinite scale counts as 1, so the division back to logical pixels at
  // the end stays meaningful.
  if (!(scale > 0) || !std::isfinite(scale)) scale = 1;
  // No stored size means 800 by 600 logical pixels, for example 1600 by 1200 physical at scale 2.
  const auto [lw, lh] = a.inner_size.value_or(std::pair{800.0, 600.0});
  double w = physical_side(lw, scale);
  double h = physical_side(lh, scale);

  if (!usable.empty()) {
    const ScreenArea* area = &usable.front();
    if (a.position) {
      const double x = a.position->x, y = a.position->y;
      double best = 0;
      for (const ScreenArea& d : usable) {
        // Overlap area with each display. Only a strictly larger one replaces the candidate, so a
        // window touching no display stays on the first.
        const double shared = overlap(x, x + w, d.x, d.x + double(d.width)) *
                              overlap(y, y + h, d.y, d.y + double(d.height));
        if (shared > best) {
          best = shared;
          area = &d;
        }
      }
    }
    const double ax = area->x, ay = area->y;
    // A zero-sized area counts as one pixel. Then w and h are never larger than aw and ah, and the
    // clamp ranges below are never empty.
    const double aw = std::max(1.0, double(area->width)), ah = std::max(1.0, double(area->height));
    w = std::min(w, aw);
    h = std::min(h, ah);
    double x, y;
    if (a.position) {
      x = std::clamp(double(a.position->x), ax, ax + aw - w);
      y = std::clamp(double(a.position->y), ay, ay + ah - h);
    } else {
      // For example, a 1920-wide area at x 0 and a 1000-wide window give x = floor(920 / 2) = 460.
      x = ax + std::floor((aw - w) / 2);
      y = ay + std::floor((ah - h) / 2);
    }
    a.position = PhysicalPosition{static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)};
  }
  // Back to logical pixels after the rounding; for example, 1000 physical pixels at scale 1.5 give
  // 666.67.
  a.inner_size = std::pair{w / scale, h / scale};
  return a;
}

}  // namespace tolvan
