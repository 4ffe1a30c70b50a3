#include "ui/double_press.h"

#include <cmath>

namespace tolvan {

bool is_double_press(PressInstant now, double x, double y, float scale,
                     const PreviousPress& previous) {
  // A monotonic clock never runs back; if it did, the press counts as immediate.
  const auto elapsed = now < previous.at ? PressInstant::duration{0} : now - previous.at;
  const double distance = kDoublePressDistance * scale;
  return elapsed < kDoublePressTime && std::fabs(x - previous.x) < distance &&
         std::fabs(y - previous.y) < distance;
}

}  // namespace tolvan
