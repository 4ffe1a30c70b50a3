#include "gfx/window_chrome.h"

#include <cmath>

#include "platform/numeric.h"
#include "ui/caption_buttons.h"

namespace tolvan {

CaptionButton hit_caption_button(float tab_bar_height, float scale, std::uint32_t surface_width,
                                 float x, float y) {
  const float s = scale;
  if (y < 0 || y >= std::round(tab_bar_height * s)) return CaptionButton::None;
  const float config_w = kConfigButtonWidth * s;
  const float button_w = kCaptionButtonWidth * s;
  const float left = static_cast<float>(surface_width) - 3.0f * button_w - config_w;
  if (x < left) return CaptionButton::None;
  if (x < left + config_w) return CaptionButton::Config;
  // Saturating, so a point far beyond the right edge (or a zero scale) still
  // lands on the last button instead of overflowing the index.
  const auto k = saturating_cast<std::uint8_t>((x - left - config_w) / button_w);
  if (k == 0) return CaptionButton::Minimize;
  if (k == 1) return CaptionButton::Maximize;
  return CaptionButton::Close;
}

std::optional<ResizeDirection> hit_resize_border(bool maximized, float pointer_x, float pointer_y,
                                                 float scale, std::uint32_t surface_width,
                                                 std::uint32_t surface_height) {
  if (maximized) return std::nullopt;
  const float d = 6.0f * scale;
  const float w = static_cast<float>(surface_width);
  const float h = static_cast<float>(surface_height);
  const bool west = pointer_x <= d;
  const bool east = pointer_x >= w - d;
  const bool north = pointer_y <= d;
  const bool south = pointer_y >= h - d;
  if (north && west) return ResizeDirection::NorthWest;
  if (north && east) return ResizeDirection::NorthEast;
  if (south) {
    if (west) return ResizeDirection::SouthWest;
    if (east) return ResizeDirection::SouthEast;
    return north ? ResizeDirection::North : ResizeDirection::South;
  }
  if (north) return ResizeDirection::North;
  if (west) return ResizeDirection::West;
  if (east) return ResizeDirection::East;
  return std::nullopt;
}

void push_rect_outline(std::vector<QuadInstance>& quads, float x, float y, float w, float h,
                       float thickness, const std::array<float, 4>& color) {
  const float t = thickness;
  quads.push_back({{x, y, w, t}, color});
  quads.push_back({{x, y + h - t, w, t}, color});
  quads.push_back({{x, y, t, h}, color});
  quads.push_back({{x + w - t, y, t, h}, color});
}

void push_window_border(std::vector<QuadInstance>& quads, float width, float height,
                        float thickness, const std::array<float, 4>& color) {
  if (thickness <= 0) return;
  push_rect_outline(quads, 0, 0, width, height, thickness, color);
}

}  // namespace tolvan
