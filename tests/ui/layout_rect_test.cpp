/*
 * Checks LayoutRect::contains on a rectangle at (10, 20), 30 wide and 40 high, so it spans x
 * 10..40 and y 20..60. Points half a pixel either side of each edge, both corners, and rectangles
 * of negative size are probed.
 */
#include "ui/layout_rect.h"

#include <gtest/gtest.h>

namespace tolvan {
namespace {

struct ContainsCase {
  LayoutRect rect;
  float x, y;
  bool inside;
};

class RectContains : public ::testing::TestWithParam<ContainsCase> {};

// Both edges belong to the rectangle; one of negative size holds nothing.
TEST_P(RectContains, BothEdgesInclusive) {
  const ContainsCase& c = GetParam();
  EXPECT_EQ(c.rect.contains(c.x, c.y), c.inside);
}

constexpr LayoutRect kR{10, 20, 30, 40};

// The negative-size rectangles hold nothing, not even their own origin: a height of −5 does not
// reach up to y 17.
INSTANTIATE_TEST_SUITE_P(
    Edges, RectContains,
    ::testing::Values(ContainsCase{kR, 9.5f, 30, false}, ContainsCase{kR, 10.5f, 30, true},
                      ContainsCase{kR, 39.5f, 30, true}, ContainsCase{kR, 40.5f, 30, false},
                      ContainsCase{kR, 20, 19.5f, false}, ContainsCase{kR, 20, 20.5f, true},
                      ContainsCase{kR, 20, 59.5f, true}, ContainsCase{kR, 20, 60.5f, false},
                      ContainsCase{kR, 10, 20, true}, ContainsCase{kR, 40, 60, true},
                      ContainsCase{{10, 20, 30, -5}, 20, 17, false},
                      ContainsCase{{10, 20, 30, -5}, 20, 20, false},
                      ContainsCase{{10, 20, -1, 5}, 10, 22, false}));

}  // namespace
}  // namespace tolvan
