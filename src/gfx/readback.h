#pragma once
// Reading a framebuffer's pixels back to the CPU (tests and screenshots).
#include <epoxy/gl.h>

#include <cstdint>
#include <vector>

namespace tolvan {

// RGBA bytes, rows top to bottom (the window's orientation, not GL's).
struct RgbaImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;

  const std::uint8_t* at(int x, int y) const {
    return pixels.data() + (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                            static_cast<std::size_t>(x)) *
                               4;
  }
};

// Reads the framebuffer's top-left width × height pixels as stored (sRGB
// encoded for an sRGB target). Framebuffer 0 reads the window's back buffer.
RgbaImage read_pixels(GLuint framebuffer, int width, int height);

}  // namespace tolvan
