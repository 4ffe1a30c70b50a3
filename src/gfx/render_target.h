#pragma once
// An offscreen sRGB colour buffer. Tests draw into one and read it back; a
// window whose default framebuffer is not sRGB draws into one and copies it to
// the window at present, so blending still happens in linear light.
#include <epoxy/gl.h>

#include <optional>
#include <string_view>

namespace tolvan {

class RenderTarget {
 public:
  // Needs a current GL context; none when the framebuffer is incomplete or a
  // side is not positive.
  static std::optional<RenderTarget> create(int width, int height, std::string_view label);

  RenderTarget(RenderTarget&& other) noexcept;
  RenderTarget& operator=(RenderTarget&& other) noexcept;
  RenderTarget(const RenderTarget&) = delete;
  RenderTarget& operator=(const RenderTarget&) = delete;
  ~RenderTarget();

  GLuint framebuffer() const { return framebuffer_; }
  int width() const { return width_; }
  int height() const { return height_; }

 private:
  RenderTarget() = default;
  void release();

  GLuint framebuffer_ = 0;
  GLuint color_ = 0;
  int width_ = 0;
  int height_ = 0;
};

}  // namespace tolvan
