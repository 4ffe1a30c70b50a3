#include "gfx/render_target.h"

#include <string>
#include <utility>

#include "gfx/gl_debug.h"

namespace tolvan {

std::optional<RenderTarget> RenderTarget::create(int width, int height, std::string_view label) {
  if (width <= 0 || height <= 0) return std::nullopt;
  RenderTarget t;
  t.width_ = width;
  t.height_ = height;
  glGenRenderbuffers(1, &t.color_);
  glBindRenderbuffer(GL_RENDERBUFFER, t.color_);
  gl_label(GL_RENDERBUFFER, t.color_, std::string(label) + ".color");
  glRenderbufferStorage(GL_RENDERBUFFER, GL_SRGB8_ALPHA8, width, height);
  glBindRenderbuffer(GL_RENDERBUFFER, 0);
  glGenFramebuffers(1, &t.framebuffer_);
  glBindFramebuffer(GL_FRAMEBUFFER, t.framebuffer_);
  gl_label(GL_FRAMEBUFFER, t.framebuffer_, label);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, t.color_);
  const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (status != GL_FRAMEBUFFER_COMPLETE) return std::nullopt;
  return t;
}

RenderTarget::RenderTarget(RenderTarget&& other) noexcept { *this = std::move(other); }

RenderTarget& RenderTarget::operator=(RenderTarget&& other) noexcept {
  if (this != &other) {
    release();
    framebuffer_ = std::exchange(other.framebuffer_, 0);
    color_ = std::exchange(other.color_, 0);
    width_ = other.width_;
    height_ = other.height_;
  }
  return *this;
}

RenderTarget::~RenderTarget() { release(); }

void RenderTarget::release() {
  if (framebuffer_) glDeleteFramebuffers(1, &framebuffer_);
  if (color_) glDeleteRenderbuffers(1, &color_);
  framebuffer_ = color_ = 0;
}

}  // namespace tolvan
