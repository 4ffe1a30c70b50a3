#include "gfx/window_icon.h"

#include <cstddef>
#include <utility>

#include "gfx/image.h"
#include "embedded/tolvan_icon_png.h"

namespace tolvan {

namespace {

// The shell's icon from RGBA pixels; none when the pixels do not match the size,
// which the shell would refuse.
std::optional<Icon> make_icon(RgbaImage image) {
  if (image.width == 0 || image.height == 0 ||
      image.pixels.size() != std::size_t{4} * image.width * image.height)
    return std::nullopt;
  return Icon{image.width, image.height, std::move(image.pixels)};
}

}  // namespace

std::optional<Icon> load_window_icon(std::span<const unsigned char> png, std::uint32_t size) {
  std::optional<RgbaImage> decoded = decode_png(png);
  if (!decoded) return std::nullopt;
  std::optional<RgbaImage> resized = resize_lanczos3(*decoded, size, size);
  if (!resized) return std::nullopt;
  return make_icon(std::move(*resized));
}

std::optional<Icon> load_window_icon(std::uint32_t size) {
  return load_window_icon(embedded::tolvan_icon_png(), size);
}

WindowAttributes window_attributes_with_icons(WindowAttributes attributes) {
  attributes.small_icon = load_window_icon(32);
  attributes.large_icon = load_window_icon(256);
  return attributes;
}

}  // namespace tolvan
