#pragma once
// RGBA images: the window icons and the configuration button's mask (PNG
// decoding and a Lanczos-3 resize), and pixels read back from the GPU.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace tolvan {

// width × height pixels of red, green, blue, alpha (8 bits each, straight alpha),
// rows top to bottom without gaps.
struct RgbaImage {
  std::uint32_t width = 0, height = 0;
  std::vector<std::uint8_t> pixels;

  bool operator==(const RgbaImage&) const = default;

  // The pixel at column x, row y (no bounds check).
  const std::uint8_t* at(std::uint32_t x, std::uint32_t y) const {
    return pixels.data() + (static_cast<std::size_t>(y) * width + x) * 4;
  }
};

// Decodes a PNG file's bytes into 8-bit RGBA, whatever the file's own colour type
// and depth (grey, palette and 16-bit images are converted). None when the bytes
// are not a PNG or the image is damaged.
std::optional<RgbaImage> decode_png(std::span<const unsigned char> bytes);

// Resamples `image` to exactly width × height pixels with a three-lobe Lanczos
// filter, widened by the reduction factor when shrinking so every source pixel
// counts. Colours are filtered premultiplied by alpha, so fully transparent
// pixels lend no colour to the edges of opaque shapes; the filter's overshoot is
// clamped to the 0..255 range. None when a size is 0, `image` does not hold
// 4 × width × height bytes, or the result would not fit in memory.
std::optional<RgbaImage> resize_lanczos3(const RgbaImage& image, std::uint32_t width,
                                         std::uint32_t height);

}  // namespace tolvan
