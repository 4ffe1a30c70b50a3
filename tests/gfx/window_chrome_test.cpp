#include "gfx/window_chrome.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <vector>

namespace tolvan {
namespace {

using Dir = ResizeDirection;

TEST(HitCaptionButton, ButtonsFromTheRightEdge) {
  // Width 1000 at scale 1: configuration [834, 868), minimise [868, 912),
  // maximise [912, 956), close [956, 1000) and beyond. At scale 1.5 the buttons
  // are 51 and 66 px: configuration starts at 1000 − 198 − 51 = 751.
  struct Case {
    float bar, scale, x, y;
    CaptionButton want;
  };
  const Case cases[] = {
      {30, 1, 833.9f, 10, CaptionButton::None},
      {30, 1, 834, 10, CaptionButton::Config},  // exactly at the left end
      {30, 1, 867.9f, 10, CaptionButton::Config},
      {30, 1, 868, 10, CaptionButton::Minimize},  // left + 34
      {30, 1, 911.9f, 10, CaptionButton::Minimize},
      {30, 1, 912, 10, CaptionButton::Maximize},
      {30, 1, 955.9f, 10, CaptionButton::Maximize},
      {30, 1, 956, 10, CaptionButton::Close},
      {30, 1, 999, 10, CaptionButton::Close},
      {30, 1, 1500, 10, CaptionButton::Close},  // beyond the right edge
      {30, 1, 1e30f, 10, CaptionButton::Close},
      {30, 1, 900, 0, CaptionButton::Minimize},  // the top row counts
      {30, 1, 900, -0.5f, CaptionButton::None},
      {30, 1, 900, 29.9f, CaptionButton::Minimize},
      {30, 1, 900, 30, CaptionButton::None},         // the bar's height itself is outside
      {30.4f, 1, 900, 30, CaptionButton::None},      // bar height rounds to 30
      {30.5f, 1, 900, 30, CaptionButton::Minimize},  // rounds to 31
      {30.5f, 1, 900, 31, CaptionButton::None},
      {30, 1.5f, 750.9f, 10, CaptionButton::None},
      {30, 1.5f, 751, 10, CaptionButton::Config},
      {30, 1.5f, 802, 10, CaptionButton::Minimize},
      {30, 1.5f, 868, 10, CaptionButton::Maximize},
      {30, 1.5f, 934, 10, CaptionButton::Close},
      {30, 1.5f, 800, 44.9f, CaptionButton::Config},
      {30, 1.5f, 800, 45, CaptionButton::None},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "bar " << c.bar << " scale " << c.scale << " at " << c.x << "," << c.y);
    EXPECT_EQ(hit_caption_button(c.bar, c.scale, 1000, c.x, c.y), c.want);
  }
}

TEST(HitResizeBorder, EdgesCornersAndMaximised) {
  struct Case {
    bool maximized;
    float x, y, scale;
    std::uint32_t w, h;
    std::optional<Dir> want;
  };
  const Case cases[] = {
      {false, 0, 0, 1, 800, 600, Dir::NorthWest},
      {false, 799, 0, 1, 800, 600, Dir::NorthEast},
      {false, 0, 599, 1, 800, 600, Dir::SouthWest},
      {false, 799, 599, 1, 800, 600, Dir::SouthEast},
      {false, 400, 0, 1, 800, 600, Dir::North},
      {false, 400, 599, 1, 800, 600, Dir::South},
      {false, 0, 300, 1, 800, 600, Dir::West},
      {false, 799, 300, 1, 800, 600, Dir::East},
      {false, 400, 300, 1, 800, 600, std::nullopt},
      // The band is 6 px, both ends included.
      {false, 6, 300, 1, 800, 600, Dir::West},
      {false, 6.1f, 300, 1, 800, 600, std::nullopt},
      {false, 794, 300, 1, 800, 600, Dir::East},
      {false, 793.9f, 300, 1, 800, 600, std::nullopt},
      {false, 400, 6, 1, 800, 600, Dir::North},
      {false, 400, 594, 1, 800, 600, Dir::South},
      {false, 6, 594, 1, 800, 600, Dir::SouthWest},
      // Scale 2 doubles the band.
      {false, 12, 300, 2, 800, 600, Dir::West},
      {false, 13, 300, 2, 800, 600, std::nullopt},
      {false, 788, 12, 2, 800, 600, Dir::NorthEast},
      // A window so low that the top and bottom bands meet: top corners first,
      // and between them north.
      {false, 400, 5, 1, 800, 10, Dir::North},
      {false, 0, 5, 1, 800, 10, Dir::NorthWest},
      {false, 799, 5, 1, 800, 10, Dir::NorthEast},
      // So narrow that west and east meet: north-west wins at the top, south-west
      // at the bottom, west in between.
      {false, 5, 0, 1, 10, 600, Dir::NorthWest},
      {false, 5, 599, 1, 10, 600, Dir::SouthWest},
      {false, 5, 300, 1, 10, 600, Dir::West},
      // A maximised window has no border.
      {true, 0, 0, 1, 800, 600, std::nullopt},
      {true, 799, 599, 1, 800, 600, std::nullopt},
      {true, 0, 300, 1, 800, 600, std::nullopt},
      {true, 400, 0, 1, 800, 600, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.maximized ? "maximised " : "") << c.w << "x" << c.h
                                    << " scale " << c.scale << " at " << c.x << "," << c.y);
    EXPECT_EQ(hit_resize_border(c.maximized, c.x, c.y, c.scale, c.w, c.h), c.want);
  }
}

using Rect = std::array<float, 4>;

std::vector<Rect> rects(const std::vector<QuadInstance>& quads) {
  std::vector<Rect> out;
  for (const QuadInstance& q : quads) out.push_back(q.rect);
  return out;
}

constexpr std::array<float, 4> kColour = {0.25f, 0.5f, 0.75f, 0.6f};

TEST(PushRectOutline, AppendsFourSidesInsideTheRectangle) {
  std::vector<QuadInstance> quads = {{{1, 2, 3, 4}, {0, 0, 0, 1}}};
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
