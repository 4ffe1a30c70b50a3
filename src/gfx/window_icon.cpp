#include "gfx/window_icon.h"

#include <cstddef>
#include <optional>
#include <string>
#include <utility>

#include "embedded/tolvan_icon_png.h"
#include "gfx/image.h"

namespace tolvan {

namespace {

// The shell's icon from RGBA pixels; an error when the pixels do not match the
// size, which the shell would refuse.
std::expected<Icon, std::string> make_icon(RgbaImage image) {
  if (image.width == 0 || image.height == 0 ||
      image.pixels.size() != std::size_t{4} * image.width * image.height)
    return std::unexpected("the icon's pixels do not fill its size");
  return Icon{image.width, image.height, std::move(image.pixels)};
}

// The attribute's value: an icon that cannot be made is left out.
std::optional<Icon> icon_or_none(std::expected<Icon, std::string> icon) {
  if (!icon) return std::nullopt;
  return std::move(*icon);
}

}  // namespace

std::expected<Icon, std::string> load_window_icon(std::span<const unsigned char> png,
                                                  std::uint32_t size) {
  std::optional<RgbaImage> decoded = decode_png(png);
  if (!decoded) return std::unexpected("the icon image does not decode as PNG");
  std::optional<RgbaImage> resized = resize_lanczos3(*decoded, size, size);
  if (!resized)
    return std::unexpected("the icon image cannot be resized to " + std::to_string(size) +
                           " pixels");
  return make_icon(std::move(*resized));
}

std::expected<Icon, std::string> load_window_icon(std::uint32_t size) {
  return load_window_icon(embedded::tolvan_icon_png(), size);
}

WindowAttributes window_attributes_with_icons(WindowAttributes attributes) {
  attributes.small_icon = icon_or_none(load_window_icon(32));
  attributes.large_icon = icon_or_none(load_window_icon(256));
  return attributes;
}

}  // namespace tolvan
