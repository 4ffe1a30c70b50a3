#include "gfx/image.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "embedded/config_icon_png.h"
#include "embedded/tolvan_icon_png.h"

namespace tolvan {
namespace {

using Rgba = std::array<std::uint8_t, 4>;

RgbaImage filled(std::uint32_t w, std::uint32_t h, Rgba c) {
  RgbaImage image{w, h, {}};
  for (std::size_t i = 0; i < std::size_t{w} * h; ++i)
    image.pixels.insert(image.pixels.end(), c.begin(), c.end());
  return image;
}

Rgba pixel(const RgbaImage& image, std::uint32_t x, std::uint32_t y) {
  const std::size_t p = (std::size_t{y} * image.width + x) * 4;
  return {image.pixels[p], image.pixels[p + 1], image.pixels[p + 2], image.pixels[p + 3]};
}

std::vector<unsigned char> icon_bytes() {
  const auto bytes = embedded::tolvan_icon_png();
  return {bytes.begin(), bytes.end()};
}

// Two tiny PNGs in colour types other than RGBA, made with zlib by hand.
// 2×1, 16-bit grey: 0x1000 then 0xF000.
const std::vector<unsigned char> kGrey16Png = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48,
    0x44, 0x52, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x01, 0x10, 0x00, 0x00, 0x00,
    0x00, 0x81, 0xd9, 0xfc, 0x15, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x44, 0x41, 0x54, 0x78,
    0x9c, 0x63, 0x10, 0x60, 0xf8, 0xc0, 0x00, 0x00, 0x02, 0x25, 0x01, 0x01, 0x63, 0x2e,
    0x03, 0xd8, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
// 2×1, palette with transparency: opaque red, then blue at alpha 128.
const std::vector<unsigned char> kPalettePng = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44,
    0x52, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x01, 0x08, 0x03, 0x00, 0x00, 0x00, 0xc3,
    0xfc, 0x8f, 0xb8, 0x00, 0x00, 0x00, 0x06, 0x50, 0x4c, 0x54, 0x45, 0xff, 0x00, 0x00, 0x00,
    0x00, 0xff, 0x6c, 0xa1, 0xfd, 0x8e, 0x00, 0x00, 0x00, 0x02, 0x74, 0x52, 0x4e, 0x53, 0xff,
    0x80, 0x08, 0x0f, 0xb3, 0x6a, 0x00, 0x00, 0x00, 0x0b, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c,
    0x63, 0x60, 0x60, 0x04, 0x00, 0x00, 0x04, 0x00, 0x02, 0xbf, 0x7a, 0x3f, 0x4a, 0x00, 0x00,
    0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};

TEST(DecodePng, OtherColourTypesBecomeEightBitRgba) {
  struct Case {
    const char* name;
    const std::vector<unsigned char>* png;
    Rgba first, second;
  };
  const Case cases[] = {
      {"16-bit grey", &kGrey16Png, {0x10, 0x10, 0x10, 255}, {0xf0, 0xf0, 0xf0, 255}},
      {"palette with alpha", &kPalettePng, {255, 0, 0, 255}, {0, 0, 255, 128}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto image = decode_png(*c.png);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, 2u);
    EXPECT_EQ(image->height, 1u);
    ASSERT_EQ(image->pixels.size(), 8u);
    EXPECT_EQ(pixel(*image, 0, 0), c.first);
    EXPECT_EQ(pixel(*image, 1, 0), c.second);
  }
}

TEST(DecodePng, ConfigIconIsThreeDotsInItsAlpha) {
  // The mask pipeline uses only alpha: three solid dots across the middle with
  // clear gaps between them and clear space above and below.
  const auto mask = decode_png(embedded::config_icon_png());
  ASSERT_TRUE(mask);
  EXPECT_EQ(mask->width, 128u);
  EXPECT_EQ(mask->height, 128u);
  for (std::uint32_t x : {22u, 64u, 106u}) EXPECT_EQ(pixel(*mask, x, 64)[3], 255) << x;
  for (std::uint32_t x : {0u, 43u, 85u, 127u}) EXPECT_EQ(pixel(*mask, x, 64)[3], 0) << x;
  for (std::uint32_t y : {0u, 40u, 88u, 127u}) EXPECT_EQ(pixel(*mask, 64, y)[3], 0) << y;
}

TEST(DecodePng, DamagedOrForeignBytesGiveNothing) {
  const std::vector<unsigned char> icon = icon_bytes();
  // The icon with the zlib header of its pixel data overwritten.
  std::vector<unsigned char> bad_zlib = icon;
  const std::string png(icon.begin(), icon.end());
  const std::size_t idat = png.find("IDAT");
  ASSERT_NE(idat, std::string::npos);
  bad_zlib[idat + 4] = 0xff;
  bad_zlib[idat + 5] = 0xff;
  // Its signature changed: the rest would still be a valid PNG.
  std::vector<unsigned char> bad_signature = icon;
  bad_signature[1] = 'X';
  const std::string text = "not an image at all";

  const struct {
    const char* name;
    std::vector<unsigned char> bytes;
  } cases[] = {
      {"empty", {}},
      {"text", {text.begin(), text.end()}},
      {"signature only", {icon.begin(), icon.begin() + 8}},
      {"cut in the pixel data", {icon.begin(), icon.begin() + icon.size() / 2}},
      {"broken zlib header", bad_zlib},
      {"bad signature", bad_signature},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(decode_png(c.bytes));
  }
}

TEST(ResizeLanczos3, ConstantImageStaysConstant) {
  struct Case {
    std::uint32_t sw, sh, dw, dh;
    Rgba colour;
  };
  const Case cases[] = {
      {256, 256, 32, 32, {31, 59, 99, 255}},  // shrink by 8
      {7, 5, 3, 11, {200, 100, 50, 128}},     // shrink one way, grow the other
      {1, 1, 4, 4, {10, 20, 30, 255}},        // a single pixel grown
      {5, 3, 5, 3, {255, 255, 255, 1}},       // same size, nearly transparent
      {3, 2, 40, 17, {0, 255, 128, 77}},      // large growth
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.sw << "x" << c.sh << " -> " << c.dw << "x" << c.dh);
    const auto out = resize_lanczos3(filled(c.sw, c.sh, c.colour), c.dw, c.dh);
    ASSERT_TRUE(out);
    EXPECT_EQ(*out, filled(c.dw, c.dh, c.colour));
  }
}

TEST(ResizeLanczos3, SameSizeGivesTheSameImage) {
  // The icon has sharp anti-aliased edges: a half-pixel shift or a filter that
  // is not an identity at scale 1 would change many of them.
  const auto icon = decode_png(icon_bytes());
  ASSERT_TRUE(icon);
  const auto out = resize_lanczos3(*icon, icon->width, icon->height);
  ASSERT_TRUE(out);
  ASSERT_EQ(out->width, icon->width);
  ASSERT_EQ(out->height, icon->height);
  int differing = 0;
  for (std::uint32_t y = 0; y < icon->height; ++y)
    for (std::uint32_t x = 0; x < icon->width; ++x)
      if (pixel(*out, x, y) != pixel(*icon, x, y) && ++differing <= 5)
        ADD_FAILURE() << "pixel " << x << "," << y << " is "
                      << testing::PrintToString(pixel(*out, x, y)) << ", was "
                      << testing::PrintToString(pixel(*icon, x, y));
  EXPECT_EQ(differing, 0);
}

TEST(ResizeLanczos3, TransparentPixelsLendNoColour) {
  // Opaque red beside transparent green: the green must not bleed into the edge.
  RgbaImage image = filled(8, 8, {0, 255, 0, 0});
  for (std::uint32_t y = 0; y < 8; ++y)
    for (std::uint32_t x = 0; x < 4; ++x) {
      const std::size_t p = (y * 8 + x) * 4;
      image.pixels[p] = 255;
      image.pixels[p + 1] = 0;
      image.pixels[p + 3] = 255;
    }
  for (std::uint32_t size : {3u, 5u, 8u, 13u, 32u}) {
    SCOPED_TRACE(size);
    const auto out = resize_lanczos3(image, size, size);
    ASSERT_TRUE(out);
    for (std::uint32_t y = 0; y < size; ++y)
      for (std::uint32_t x = 0; x < size; ++x) {
        const Rgba p = pixel(*out, x, y);
        if (p[3] == 0) {
          // Nor keeps any of its own.
          EXPECT_EQ(p, (Rgba{0, 0, 0, 0})) << x << "," << y;
          continue;
        }
        EXPECT_EQ(p[0], 255) << x << "," << y;
        EXPECT_EQ(p[1], 0) << x << "," << y;
      }
  }
}

TEST(ResizeLanczos3, OvershootIsClampedNotWrapped) {
  // A hard black-to-white step rings under Lanczos; values past 0 or 255 must
  // clamp there instead of wrapping round to the other end.
  RgbaImage step = filled(8, 1, {0, 0, 0, 255});
  for (std::uint32_t x = 4; x < 8; ++x)
    for (int c = 0; c < 3; ++c) step.pixels[x * 4 + c] = 255;
  const auto out = resize_lanczos3(step, 32, 3);
  ASSERT_TRUE(out);
  for (std::uint32_t y = 0; y < 3; ++y)
    for (std::uint32_t x = 0; x < 32; ++x) {
      const Rgba p = pixel(*out, x, y);
      EXPECT_EQ(p[3], 255);
      if (x < 12) {
        EXPECT_LE(p[0], 12) << x;
      }
      if (x >= 20) {
        EXPECT_GE(p[0], 243) << x;
      }
    }
}

TEST(ResizeLanczos3, RefusesSizesItCannotMake) {
  const RgbaImage ok = filled(4, 4, {1, 2, 3, 4});
  RgbaImage short_pixels = ok;
  short_pixels.pixels.pop_back();
  EXPECT_FALSE(resize_lanczos3(ok, 0, 4));
  EXPECT_FALSE(resize_lanczos3(ok, 4, 0));
  EXPECT_FALSE(resize_lanczos3(short_pixels, 4, 4));
  EXPECT_FALSE(resize_lanczos3(RgbaImage{}, 4, 4));
}

}  // namespace
}  // namespace tolvan
