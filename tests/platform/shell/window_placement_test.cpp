/*
 * Checks fit_to_displays, which takes window attributes, a display scale and the usable screen
 * areas, and returns attributes that keep the window on a display. Sizes are logical units,
 * multiplied by the scale before they are compared with the areas; positions and areas are
 * physical pixels. With no known displays only a 16384 limit applies and the position stays as
 * given. Otherwise the size shrinks to fit the area, a window without a position is centred, and a
 * stored position is moved onto the area the window mostly overlaps.
 */
#include "platform/shell/window_placement.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace tolvan {
namespace {

TEST(FitToDisplays, KeepsTheWindowOnADisplay) {
  const std::vector<ScreenArea> one{{0, 0, 1600, 1000}};
  // The usable area starts 30 pixels down, as under a top panel, so a window stored at y 0 comes
  // back at y 30.
  const std::vector<ScreenArea> with_panel{{0, 30, 1600, 970}};
  // The second display lies to the right from x 1600. A window at x 1500 that is 800 wide covers
  // 100 pixels of the first display and 700 of the second, so it is moved to x 1600.
  const std::vector<ScreenArea> two{{0, 0, 1600, 1000}, {1600, 0, 1920, 1080}};
  struct Case {
    const char* name;
    std::vector<ScreenArea> areas;
    double scale;
    std::pair<double, double> size;
    std::optional<PhysicalPosition> position;
    std::pair<double, double> want_size;
    std::optional<PhysicalPosition> want_position;
  };
  // Centring worked through: (1600 - 1200) / 2 = 200 and (1000 - 800) / 2 = 100. A window at x
  // 1500 that is 800 wide hangs off a 1600-wide display, so it moves left to 1600 - 800 = 800.
  const Case cases[] = {
      {"unknown displays: as stored",
       {},
       1,
       {900, 600},
       PhysicalPosition{10, 20},
       {900, 600},
       PhysicalPosition{10, 20}},
      {"unknown displays: placed by the system",
       {},
       1,
       {1200, 800},
       std::nullopt,
       {1200, 800},
       std::nullopt},
      {"unknown displays: no wider than the system allows",
       {},
       1,
       {4294967295.0, 20000},
       PhysicalPosition{0, 0},
       {16384, 16384},
       PhysicalPosition{0, 0}},
      {"fits: unchanged",
       one,
       1,
       {900, 600},
       PhysicalPosition{10, 20},
       {900, 600},
       PhysicalPosition{10, 20}},
      {"default size centred",
       one,
       1,
       {1200, 800},
       std::nullopt,
       {1200, 800},
       PhysicalPosition{200, 100}},
      // At scale 1.5 the default 1200 by 800 is 1800 by 1200 pixels: centred
      // as it was, its title strip would be at (-100, -100).
      {"default size at a large scale",
       one,
       1.5,
       {1200, 800},
       std::nullopt,
       {1600 / 1.5, 1000 / 1.5},
       PhysicalPosition{0, 0}},
      {"stored width over 16384",
       one,
       1,
       {20000, 600},
       PhysicalPosition{0, 0},
       {1600, 600},
       PhysicalPosition{0, 0}},
      {"stored width 4294967295",
       one,
       1,
       {4294967295.0, 4294967295.0},
       PhysicalPosition{0, 0},
       {1600, 1000},
       PhysicalPosition{0, 0}},
      {"hanging off the right edge",
       one,
       1,
       {800, 600},
       PhysicalPosition{1500, 100},
       {800, 600},
       PhysicalPosition{800, 100}},
      {"on no display at all",
       one,
       1,
       {800, 600},
       PhysicalPosition{-5000, -5000},
       {800, 600},
       PhysicalPosition{0, 0}},
      {"under a top panel",
       with_panel,
       1,
       {800, 600},
       PhysicalPosition{100, 0},
       {800, 600},
       PhysicalPosition{100, 30}},
      {"on the second display",
       two,
       1,
       {800, 600},
       PhysicalPosition{2000, 100},
       {800, 600},
       PhysicalPosition{2000, 100}},
      {"mostly on the second display",
       two,
       1,
       {800, 600},
       PhysicalPosition{1500, 100},
       {800, 600},
       PhysicalPosition{1600, 100}},
      {"larger than the second display it is on",
       two,
       1,
       {3000, 3000},
       PhysicalPosition{1700, 0},
       {1920, 1080},
       PhysicalPosition{1600, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WindowAttributes a;
    a.title = "t";
    a.inner_size = c.size;
    a.position = c.position;
    const WindowAttributes got = fit_to_displays(a, c.scale, c.areas);
    ASSERT_TRUE(got.inner_size.has_value());
    // EXPECT_DOUBLE_EQ is used rather than exact equality because 1600 / 1.5 has no exact double.
    EXPECT_DOUBLE_EQ(got.inner_size->first, c.want_size.first);
    EXPECT_DOUBLE_EQ(got.inner_size->second, c.want_size.second);
    EXPECT_EQ(got.position, c.want_position);
    EXPECT_EQ(got.title, "t");
  }
}

}  // namespace
}  // namespace tolvan
