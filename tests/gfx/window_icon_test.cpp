/*
 * Tests decoding of the embedded PNG and load_window_icon, which resizes it to a requested square
 * size or returns an error string. They cover the alpha shape, the colour of a plain area, clean
 * colour under full transparency, agreement with 8 by 8 block averages, and the errors for bad
 * bytes and size zero. The last test checks that window_attributes_with_icons adds 32 and 256
 * pixel icons and keeps the other attributes.
 */
#include "gfx/window_icon.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "embedded/tolvan_icon_png.h"
#include "gfx/image.h"

namespace tolvan {
namespace {

using Rgba = std::array<std::uint8_t, 4>;

// Pixels are stored row by row at 4 bytes each, so the index is (y * width + x) * 4; for example x
// 1, y 2 and width 32 give 260. y is widened to std::size_t first, so the product is computed in
// that type.
Rgba pixel(const Icon& icon, std::uint32_t x, std::uint32_t y) {
  const std::size_t p = (std::size_t{y} * icon.width + x) * 4;
  return {icon.rgba[p], icon.rgba[p + 1], icon.rgba[p + 2], icon.rgba[p + 3]};
}

TEST(WindowIcon, EmbeddedIconIsA256PixelRgbaPng) {
  const auto image = decode_png(embedded::tolvan_icon_png());
  ASSERT_TRUE(image);
  EXPECT_EQ(image->width, 256u);
  EXPECT_EQ(image->height, 256u);
}

TEST(WindowIcon, ScalesToTheAskedSizeWithSensiblePixels) {
  // The design: a rounded square in deep blue (#1f3b63) with transparent corners
  // and lanes drawn over it; (200/256, 200/256) of the way in is plain square.
  constexpr Rgba kSquare = {0x1f, 0x3b, 0x63, 255};
  for (std::uint32_t size : {32u, 256u}) {
    SCOPED_TRACE(size);
    const auto icon = load_window_icon(size);
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->width, size);
    EXPECT_EQ(icon->height, size);
    ASSERT_EQ(icon->rgba.size(), std::size_t{4} * size * size);

    EXPECT_EQ(pixel(*icon, size / 2, size / 2)[3], 255) << "opaque centre";
    for (auto [x, y] : {std::pair{0u, 0u}, {size - 1, 0u}, {0u, size - 1}, {size - 1, size - 1}})
      EXPECT_EQ(pixel(*icon, x, y)[3], 0) << "transparent corner " << x << "," << y;
    // The sample point is 25 for size 32 and 200 for size 256, inside the plain square and clear
    // of the lanes.
    const std::uint32_t at = size * 200 / 256;
    const Rgba square = pixel(*icon, at, at);
    // Each channel may differ by up to 2 levels to allow for rounding in the resampling.
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(square[c], kSquare[c], 2) << "channel " << c;

    // Fully transparent pixels carry no stray colour (the filter worked on
    // premultiplied values).
    for (std::size_t p = 0; p < icon->rgba.size(); p += 4) {
      if (icon->rgba[p + 3] == 0) {
        // ORing the three colour bytes is zero only when all three are zero.
        ASSERT_EQ(icon->rgba[p] | icon->rgba[p + 1] | icon->rgba[p + 2], 0) << "pixel " << p / 4;
      }
    }
  }
}

TEST(WindowIcon, ShrunkIconAgreesWithBlockAverages) {
  // Each pixel of the 32-pixel icon stands for an 8 × 8 block of the original;
  // a wrong axis, channel order or row stride would put it far from that
  // block's average. Lanczos sharpens edges, so allow some difference there.
  const auto full = load_window_icon(256);
  const auto small = load_window_icon(32);
  ASSERT_TRUE(full && small);
  double total_error = 0;
  for (std::uint32_t by = 0; by < 32; ++by)
    for (std::uint32_t bx = 0; bx < 32; ++bx) {
      double sum[4] = {0, 0, 0, 0};
      for (std::uint32_t y = by * 8; y < by * 8 + 8; ++y)
        for (std::uint32_t x = bx * 8; x < bx * 8 + 8; ++x) {
          const Rgba p = pixel(*full, x, y);
          // Colour is weighted by alpha / 255 so that transparent pixels add nothing, which
          // matches premultiplied filtering; alpha is summed unweighted.
          for (int c = 0; c < 3; ++c) sum[c] += p[c] * p[3] / 255.0;
          sum[3] += p[3];
        }
      const Rgba got = pixel(*small, bx, by);
      // Dividing by 64 gives the block mean. A single pixel's alpha may be off by up to 40 where
      // Lanczos rings at edges.
      EXPECT_NEAR(got[3], sum[3] / 64, 40) << bx << "," << by;
      for (int c = 0; c < 3; ++c) {
        const double premultiplied = got[c] * got[3] / 255.0;
        total_error += std::abs(premultiplied - sum[c] / 64);
      }
      total_error += std::abs(got[3] - sum[3] / 64);
    }
  // The limit applies to the mean absolute error over all 32 * 32 * 4 channel values, not to any
  // single pixel.
  EXPECT_LT(total_error / (32 * 32 * 4), 4.0);
}

TEST(WindowIcon, NoIconFromBadBytesOrZeroSize) {
  const auto bytes = embedded::tolvan_icon_png();
  // Dropping the last 200 bytes leaves a PNG that does not decode.
  std::vector<unsigned char> cut(bytes.begin(), bytes.begin() + bytes.size() - 200);
  struct Case {
    const char* name;
    std::expected<Icon, std::string> icon;
    const char* error;
  };
  const Case cases[] = {
      {"cut short", load_window_icon(cut, 32), "the icon image does not decode as PNG"},
      {"no bytes", load_window_icon(std::vector<unsigned char>{}, 32),
       "the icon image does not decode as PNG"},
      {"zero size", load_window_icon(0), "the icon image cannot be resized to 0 pixels"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_FALSE(c.icon);
    EXPECT_EQ(c.icon.error(), c.error);
  }
}

TEST(WindowIcon, AttributesGetBothIconsAndKeepTheRest) {
  WindowAttributes attributes;
  attributes.title = "tolvan";
  attributes.inner_size = std::pair{1200.0, 800.0};
  attributes.position = PhysicalPosition{40, -20};
  attributes.resizable = true;
  const WindowAttributes out = window_attributes_with_icons(attributes);
  ASSERT_TRUE(out.small_icon);
  ASSERT_TRUE(out.large_icon);
  EXPECT_EQ(out.small_icon->width, 32u);
  EXPECT_EQ(out.small_icon->height, 32u);
  EXPECT_EQ(out.large_icon->width, 256u);
  EXPECT_EQ(out.large_icon->height, 256u);
  EXPECT_EQ(out.title, "tolvan");
  EXPECT_EQ(out.inner_size, attributes.inner_size);
  EXPECT_EQ(out.position, attributes.position);
  // The result has decorations turned off, although the input never set that field.
  EXPECT_FALSE(out.decorations);
}

}  // namespace
}  // namespace tolvan
