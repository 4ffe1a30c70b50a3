/*
 * Copies a framebuffer's pixels into an RgbaImage, then flips the rows into top-to-bottom order.
 */
#include "gfx/readback.h"

#include <algorithm>

namespace tolvan {

RgbaImage read_pixels(GLuint framebuffer, int width, int height) {
  RgbaImage image;
  // A zero or negative side yields an empty 0 × 0 image without any GL call.
  if (width <= 0 || height <= 0) return image;
  image.width = static_cast<std::uint32_t>(width);
  image.height = static_cast<std::uint32_t>(height);
  image.pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
  GLint previous = 0;
  // The caller's read framebuffer binding is saved here and bound again once the read is done.
  glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previous);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
  glReadBuffer(framebuffer == 0 ? GL_BACK : GL_COLOR_ATTACHMENT0);
  // Alignment 1 and row length 0 make GL write the rows back to back, as RgbaImage expects.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glPixelStorei(GL_PACK_ROW_LENGTH, 0);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, image.pixels.data());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(previous));
  // GL's rows run bottom to top; turn them so row 0 is the top of the window.
  const std::size_t row = static_cast<std::size_t>(width) * 4;
  // With height 5, rows 0 and 4 swap, then rows 1 and 3; the middle row 2 stays where it is.
  for (int y = 0; y < height / 2; ++y) {
    auto a = image.pixels.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(y) * row);
    auto b = image.pixels.begin() +
             static_cast<std::ptrdiff_t>(static_cast<std::size_t>(height - 1 - y) * row);
    std::swap_ranges(a, a + static_cast<std::ptrdiff_t>(row), b);
  }
  return image;
}

}  // namespace tolvan
