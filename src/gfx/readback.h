#pragma once
// Reading a framebuffer's pixels back to the CPU (tests and screenshots).
#include <epoxy/gl.h>

#include "gfx/image.h"

namespace tolvan {

// Reads the framebuffer's top-left width × height pixels as stored (sRGB
// encoded for an sRGB target). Framebuffer 0 reads the window's back buffer.
RgbaImage read_pixels(GLuint framebuffer, int width, int height);

}  // namespace tolvan
