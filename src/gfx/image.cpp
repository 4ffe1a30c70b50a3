#include "gfx/image.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>
#include <limits>
#include <new>
#include <stdexcept>

// stb_image's functions stay private to this file (static), so another library
// that embeds stb_image as well cannot clash with it at link time. Only PNG is
// ever decoded here.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#define STBI_NO_FAILURE_STRINGS
#include <stb/stb_image.h>

namespace tolvan {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Bytes of a width × height RGBA image, or none when the count overflows.
std::optional<std::size_t> rgba_bytes(std::uint32_t width, std::uint32_t height) {
  const std::size_t w = width, h = height;
  if (w != 0 && h > std::numeric_limits<std::size_t>::max() / 4 / w) return std::nullopt;
  return 4 * w * h;
}

double lanczos3(double x) {
  x = std::fabs(x);
  if (x < 1e-12) return 1.0;
  if (x >= 3.0) return 0.0;
  const double px = kPi * x;
  return 3.0 * std::sin(px) * std::sin(px / 3.0) / (px * px);
}

// The source pixels and weights that make one output pixel along one axis.
struct Taps {
  std::size_t first = 0;
  std::vector<float> weights;  // for source pixels first, first + 1, ...
};

// Filter taps for resampling a row of `src` pixels to `dst` pixels. Output pixel
// i covers source interval [i, i + 1) × src/dst; when shrinking, the kernel is
// stretched by that factor so it averages every pixel it covers instead of
// skipping some. The window is cut at the image's edges and its weights are
// renormalised, so an edge pixel is not darkened by samples that do not exist.
std::vector<Taps> make_taps(std::uint32_t src, std::uint32_t dst) {
  std::vector<Taps> taps(dst);
  const double ratio = static_cast<double>(src) / dst;
  const double stretch = std::max(ratio, 1.0);
  const double support = 3.0 * stretch;
  for (std::uint32_t i = 0; i < dst; ++i) {
    const double centre = (i + 0.5) * ratio;
    const double lo = std::max(std::floor(centre - support), 0.0);
    const double hi = std::min(std::ceil(centre + support), static_cast<double>(src));
    Taps& t = taps[i];
    t.first = static_cast<std::size_t>(lo);
    double sum = 0;
    std::vector<double> w;
    for (double j = lo; j < hi; j += 1.0) {
      w.push_back(lanczos3((j + 0.5 - centre) / stretch));
      sum += w.back();
    }
    if (w.empty() || std::fabs(sum) < 1e-12) {
      // Cannot happen for a real image (the nearest pixel always weighs most);
      // fall back to that pixel rather than dividing by zero.
      t.first = std::min(static_cast<std::size_t>(centre), static_cast<std::size_t>(src - 1));
      t.weights = {1.0f};
      continue;
    }
    t.weights.reserve(w.size());
    for (double v : w) t.weights.push_back(static_cast<float>(v / sum));
  }
  return taps;
}

std::uint8_t to_byte(float v) {
  return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 255.0f)));
}

}  // namespace

std::optional<RgbaImage> decode_png(std::span<const unsigned char> bytes) {
  if (bytes.empty() || bytes.size() > static_cast<std::size_t>(INT_MAX)) return std::nullopt;
  int w = 0, h = 0, channels = 0;
  stbi_uc* data =
      stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &channels, 4);
  if (data == nullptr) return std::nullopt;
  std::optional<RgbaImage> result;
  if (w > 0 && h > 0) {
    RgbaImage image;
    image.width = static_cast<std::uint32_t>(w);
    image.height = static_cast<std::uint32_t>(h);
    const std::size_t n = std::size_t{4} * image.width * image.height;
    image.pixels.assign(data, data + n);
    result = std::move(image);
  }
  stbi_image_free(data);
  return result;
}

std::optional<RgbaImage> resize_lanczos3(const RgbaImage& image, std::uint32_t width,
                                         std::uint32_t height) {
  const std::uint32_t sw = image.width, sh = image.height;
  if (width == 0 || height == 0 || sw == 0 || sh == 0) return std::nullopt;
  const auto src_bytes = rgba_bytes(sw, sh);
  const auto dst_bytes = rgba_bytes(width, height);
  const auto mid_bytes = rgba_bytes(width, sh);
  if (!src_bytes || !dst_bytes || !mid_bytes || image.pixels.size() != *src_bytes)
    return std::nullopt;

  if (width == sw && height == sh) {
    // At scale 1 every output pixel's centre is a source pixel's, where the
    // kernel is 1 and every other tap 0: the filter is the identity, and only
    // its clearing of colour under alpha 0 is left to do.
    RgbaImage result = image;
    for (std::size_t p = 0; p < result.pixels.size(); p += 4)
      if (result.pixels[p + 3] == 0)
        result.pixels[p] = result.pixels[p + 1] = result.pixels[p + 2] = 0;
    return result;
  }

  try {
    // Premultiplied floats, so transparent pixels (whatever colour they store)
    // add nothing to their neighbours' colour.
    std::vector<float> src(*src_bytes);
    for (std::size_t p = 0; p < *src_bytes; p += 4) {
      const float a = image.pixels[p + 3];
      for (int c = 0; c < 3; ++c) src[p + c] = image.pixels[p + c] * a / 255.0f;
      src[p + 3] = a;
    }

    // Rows first (sw → width), then columns (sh → height).
    const std::vector<Taps> across = make_taps(sw, width);
    std::vector<float> mid(*mid_bytes);
    for (std::size_t y = 0; y < sh; ++y) {
      const float* row = &src[y * sw * 4];
      float* out = &mid[y * width * 4];
      for (std::size_t x = 0; x < width; ++x) {
        const Taps& t = across[x];
        float acc[4] = {0, 0, 0, 0};
        for (std::size_t k = 0; k < t.weights.size(); ++k) {
          const float* px = row + (t.first + k) * 4;
          for (int c = 0; c < 4; ++c) acc[c] += t.weights[k] * px[c];
        }
        std::copy(acc, acc + 4, out + x * 4);
      }
    }

    const std::vector<Taps> down = make_taps(sh, height);
    RgbaImage result;
    result.width = width;
    result.height = height;
    result.pixels.resize(*dst_bytes);
    const std::size_t stride = std::size_t{width} * 4;
    for (std::size_t y = 0; y < height; ++y) {
      const Taps& t = down[y];
      for (std::size_t x = 0; x < width; ++x) {
        float acc[4] = {0, 0, 0, 0};
        for (std::size_t k = 0; k < t.weights.size(); ++k) {
          const float* px = &mid[(t.first + k) * stride + x * 4];
          for (int c = 0; c < 4; ++c) acc[c] += t.weights[k] * px[c];
        }
        std::uint8_t* out = &result.pixels[y * stride + x * 4];
        const float a = std::clamp(acc[3], 0.0f, 255.0f);
        out[3] = to_byte(a);
        // A pixel that ends fully transparent keeps no colour: the filter's
        // rounding noise must not put a stray colour under alpha 0.
        for (int c = 0; c < 3; ++c)
          out[c] = out[3] == 0 ? 0 : to_byte(std::clamp(acc[c], 0.0f, a) * 255.0f / a);
      }
    }
    return result;
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  } catch (const std::length_error&) {
    return std::nullopt;
  }
}

}  // namespace tolvan
