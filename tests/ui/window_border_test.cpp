#include "ui/window_border.h"

#include <gtest/gtest.h>

#include <optional>

namespace tolvan {
namespace {

using Dir = ResizeDirection;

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

}  // namespace
}  // namespace tolvan
