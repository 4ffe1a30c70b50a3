/*
 * Checks is_double_press against an earlier press at (100, 200). A press counts as a double only
 * if it comes less than 0.5 s later and lies under 6 px times the scale away on each axis: 5 and
 * 11 px pass, 6 and 12 px fail.
 */
#include "ui/double_press.h"

#include <gtest/gtest.h>

#include <chrono>

namespace tolvan {
namespace {

using namespace std::chrono_literals;

TEST(IsDoublePress, NeedsLessThanHalfASecondAndSixScaledPixelsOnBothAxes) {
  struct Case {
    const char* name;
    std::chrono::nanoseconds after;
    double dx, dy;
    float scale;
    bool want;
  };
  const Case cases[] = {
      {"5 px away within 0.4 s", 400ms, 5, 0, 1, true},
      {"same place at once", 0ns, 0, 0, 1, true},
      {"6 px away sideways", 400ms, 6, 0, 1, false},
      {"6 px away up", 400ms, 0, -6, 1, false},
      {"5 px to the left and above", 100ms, -5, -5, 1, true},
      {"just under half a second", 499'999'999ns, 0, 0, 1, true},
      {"half a second", 500ms, 0, 0, 1, false},
      {"scale 2: 11 px", 100ms, 11, 11, 2, true},
      {"scale 2: 12 px", 100ms, 12, 0, 2, false},
      {"scale 2: 12 px down", 100ms, 0, 12, 2, false},
  };
  const PressInstant t0 = PressInstant{} + 1h;
  const PreviousPress previous{t0, 100, 200};
  for (const Case& c : cases) {
    // Each case's time and offsets are added to the previous press, so after, dx and dy are
    // measured from it.
    EXPECT_EQ(is_double_press(t0 + c.after, 100 + c.dx, 200 + c.dy, c.scale, previous), c.want)
        << c.name;
  }
}

}  // namespace
}  // namespace tolvan
