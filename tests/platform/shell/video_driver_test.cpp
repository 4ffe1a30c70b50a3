/*
 * Checks video_driver_usable against a table of driver and request pairs. x11 and wayland pass
 * with no request. offscreen and dummy pass only when the request names them. The cases show that
 * the name match ignores case, accepts a comma-separated list and needs whole names, and that an
 * empty request names nothing.
 */
#include "platform/shell/video_driver.h"

#include <gtest/gtest.h>

namespace tolvan {
namespace {

TEST(VideoDriver, DriversThatShowNothingOnlyWhenAskedFor) {
  struct Case {
    const char* driver;
    std::optional<std::string_view> requested;
    bool usable;
  };
  const Case cases[] = {
      {"x11", std::nullopt, true},        {"wayland", std::nullopt, true},
      {"offscreen", std::nullopt, false}, {"dummy", std::nullopt, false},
      {"offscreen", "x11", false},        {"offscreen", "offscreen", true},
      {"dummy", "DUMMY", true},           {"offscreen", "x11,offscreen", true},
      {"offscreen", "offscreen2", false}, {"dummy", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.driver) + " / " + std::string(c.requested.value_or("(unset)")));
    EXPECT_EQ(video_driver_usable(c.driver, c.requested), c.usable);
  }
}

}  // namespace
}  // namespace tolvan
