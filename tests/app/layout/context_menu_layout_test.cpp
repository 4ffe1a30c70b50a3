// Where the right-click menu opens near the window's edges, and which item a
// point is on.
#include "app/layout/context_menu_layout.h"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <optional>

namespace tolvan {
namespace {

// The menu is 150 × scale wide and 24 × scale tall per item. At 950, x moves left to 1000 − 150 =
// 850. Four items at y = 690 give 700 − 96 = 604. At scale 2 with five items, the menu is 300 ×
// 240, giving (700, 460). When the window is smaller than the menu, the origin clamps to 0.
TEST(ContextMenuGeometry, OpensAtThePointerAndShiftsOnlyAsFarAsNeededToFit) {
  struct Case {
    const char* name;
    float x, y, width, height;
    std::size_t items;
    float scale;
    std::array<float, 2> want;
  };
  const Case cases[] = {
      {"room_everywhere", 100, 100, 1000, 700, 4, 1, {100, 100}},
      {"exactly_fits_right_and_bottom", 850, 604, 1000, 700, 4, 1, {850, 604}},
      {"near_the_right_edge", 950, 100, 1000, 700, 4, 1, {850, 100}},
      {"near_the_bottom_edge", 100, 690, 1000, 700, 4, 1, {100, 604}},
      {"corner_at_scale_2", 990, 690, 1000, 700, 5, 2, {700, 460}},
      {"window_narrower_than_the_menu", 80, 100, 120, 700, 1, 1, {0, 100}},
      {"window_lower_than_the_menu", 80, 50, 1000, 100, 5, 1, {80, 0}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(context_menu_origin(c.x, c.y, c.width, c.height, c.items, c.scale), c.want) << c.name;
  }
}

// The right edge is inclusive: 250 = 100 + 150 still hits. The bottom edge is exclusive: 272 = 200
// + 72 misses. At scale 2, rows are 48 px, so y = 250 (50 px down) is row 1, x = 400 hits, and y =
// 344 misses.
TEST(ContextMenuGeometry, RightEdgeHitsAndBottomEdgeMisses) {
  struct Case {
    const char* name;
    float scale;
    float x, y;
    std::optional<std::size_t> want;
  };
  // Three items at (100, 200): 150 s wide, 72 s high.
  const Case cases[] = {
      {"top_left_corner", 1, 100, 200, 0},
      {"right_edge", 1, 250, 210, 0},
      {"past_the_right_edge", 1, 250.5f, 210, std::nullopt},
      {"left_of_the_menu", 1, 99.5f, 210, std::nullopt},
      {"above", 1, 150, 199.5f, std::nullopt},
      {"last_pixel_of_the_first_row", 1, 150, 223.5f, 0},
      {"top_of_the_second_row", 1, 150, 224, 1},
      {"last_row", 1, 150, 271.5f, 2},
      {"bottom_edge", 1, 150, 272, std::nullopt},
      {"scale_2_second_row", 2, 150, 250, 1},
      {"scale_2_right_edge", 2, 400, 210, 0},
      {"scale_2_bottom_edge", 2, 150, 344, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(context_menu_item_at({100, 200}, 3, c.scale, c.x, c.y), c.want) << c.name;
  }
}

}  // namespace
}  // namespace tolvan
