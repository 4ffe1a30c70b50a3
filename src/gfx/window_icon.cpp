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

std::expected<Icon, std::string> icon_of_size(const RgbaImage& decoded, std::uint32_t size) {
  std::optional<RgbaImage> resized = resize_lanczos3(decoded, size, size);
  if (!resized)
    return std::unexpected("the icon image cannot be resized to " + std::to_string(size) +
                           " pixels");
  return make_icon(std::move(*resized));
}

std::expected<RgbaImage, std::string> decode_icon(std::span<const unsigned char> png) {
  std::optional<RgbaImage> decoded = decode_png(png);
  if (!decoded) return std::unexpected("the icon image does not decode as PNG");
  return std::move(*decoded);
}

}  // namespace

std::expected<Icon, std::string> load_window_icon(std::span<const unsigned char> png,
                                                  std::uint32_t size) {
  const std::expected<RgbaImage, std::string> decoded = decode_icon(png);
  if (!decoded) return std::unexpected(decoded.error());
  return icon_of_size(*decoded, size);
}

std::expected<Icon, std::string> load_window_icon(std::uint32_t size) {
  return load_window_icon(embedded::tolvan_icon_png(), size);
}

WindowAttributes window_attributes_with_icons(WindowAttributes attributes) {
  // Decoded once for both sizes: it is on the way to the first window.
  const std::expected<RgbaImage, std::string> decoded = decode_icon(embedded::tolvan_icon_png());
  if (!decoded) return attributes;
  attributes.small_icon = icon_or_none(icon_of_size(*decoded, 32));
  attributes.large_icon = icon_or_none(icon_of_size(*decoded, 256));
  return attributes;
}

}  // namespace tolvan
