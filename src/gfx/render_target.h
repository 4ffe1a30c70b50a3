#pragma once
// An offscreen sRGB colour buffer. Tests draw into one and read it back; a
// window whose default framebuffer is not sRGB draws into one and copies it to
// the window at present, so blending still happens in linear light.
#include <epoxy/gl.h>

#include <optional>
#include <string_view>

#include "gfx/gl_object.h"

namespace tolvan {

class RenderTarget {
 public:
  // Needs a current GL context; none when the framebuffer is incomplete or a
  // side is not positive.
  static std::optional<RenderTarget> create(int width, int height, std::string_view label);

  GLuint framebuffer() const { return framebuffer_.get(); }
  int width() const { return width_; }
  int height() const { return height_; }

 private:
  RenderTarget() = default;

  // The colour buffer outlives the framebuffer it is attached to.
  GlRenderbuffer color_;
  GlFramebuffer framebuffer_;
  int width_ = 0;
  int height_ = 0;
};

}  // namespace tolvan
