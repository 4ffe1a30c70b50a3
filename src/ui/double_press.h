#pragma once
// When a press is the second of a double press, in either window: it follows the
// previous press within half a second and lands less than 6 logical px from it
// along both axes. Each window keeps its previous press for this test; a press
// the system took for a move or resize counts too.
#include <chrono>

namespace tolvan {

using PressInstant = std::chrono::steady_clock::time_point;

// The previous left press: when and where (physical px).
struct PreviousPress {
  PressInstant at{};
  double x = 0;
  double y = 0;
};

inline constexpr std::chrono::milliseconds kDoublePressTime{500};
inline constexpr double kDoublePressDistance = 6;  // logical px, along each axis

// Whether a press at (x, y) at `now` is the second of a double press after
// `previous`, at `scale`. A clock that ran back counts as no time passed.
bool is_double_press(PressInstant now, double x, double y, float scale,
                     const PreviousPress& previous);

}  // namespace tolvan
