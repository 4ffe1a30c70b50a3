/*
 * Checks that push_rect_outline and push_window_border append four edge quads in the order top,
 * bottom, left, right, each in the given colour, after any quads already in the vector.
 */
#include "gfx/window_chrome.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace tolvan {
namespace {

using Rect = std::array<float, 4>;

// Keeps only each quad's rectangle, so a whole list can be compared in one assertion while colours
// are checked separately.
std::vector<Rect> rects(const std::vector<QuadInstance>& quads) {
  std::vector<Rect> out;
  for (const QuadInstance& q : quads) out.push_back(q.rect);
  return out;
}

constexpr std::array<float, 4> kColour = {0.25f, 0.5f, 0.75f, 0.6f};

TEST(PushRectOutline, AppendsFourSidesInsideTheRectangle) {
  std::vector<QuadInstance> quads = {{{1, 2, 3, 4}, {0, 0, 0, 1}}};
  // For x 10, y 20, width 100, height 40 and thickness 2, the bottom edge sits at 20 + 40 - 2 = 58
  // and the right edge at 10 + 100 - 2 = 108.
  push_rect_outline(quads, 10, 20, 100, 40, 2, kColour);
  ASSERT_EQ(quads.size(), 5u);
  EXPECT_EQ(quads[0].rect, (Rect{1, 2, 3, 4})) << "earlier quads stay first and unchanged";
  const std::vector<Rect> want = {
      {1, 2, 3, 4}, {10, 20, 100, 2}, {10, 58, 100, 2}, {10, 20, 2, 40}, {108, 20, 2, 40}};
  EXPECT_EQ(rects(quads), want);
  for (std::size_t i = 1; i < quads.size(); ++i) EXPECT_EQ(quads[i].color, kColour);
}

TEST(PushWindowBorder, AlongTheClientEdgesOrNothing) {
  struct Case {
    float w, h, t;
    std::vector<Rect> want;
  };
  // A thickness of zero or less yields no quads; a thickness of 1 on 100 by 50 puts the bottom
  // edge at 49 and the right edge at 99.
  const Case cases[] = {
      {100, 50, 0, {}},
      {100, 50, -1, {}},
      {100, 50, 1, {{0, 0, 100, 1}, {0, 49, 100, 1}, {0, 0, 1, 50}, {99, 0, 1, 50}}},
      {800,
       600,
       2.5f,
       {{0, 0, 800, 2.5f}, {0, 597.5f, 800, 2.5f}, {0, 0, 2.5f, 600}, {797.5f, 0, 2.5f, 600}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " thickness " << c.t);
    std::vector<QuadInstance> quads;
    push_window_border(quads, c.w, c.h, c.t, kColour);
    EXPECT_EQ(rects(quads), c.want);
    for (const QuadInstance& q : quads) EXPECT_EQ(q.color, kColour);
  }
}

}  // namespace
}  // namespace tolvan
