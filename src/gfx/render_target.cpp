/*
 * Creates an offscreen target: one sRGB colour renderbuffer attached to a framebuffer, returned
 * only when GL reports the framebuffer complete.
 */
#include "gfx/render_target.h"

#include <string>

#include "gfx/gl_debug.h"

namespace tolvan {

std::optional<RenderTarget> RenderTarget::create(int width, int height, std::string_view label) {
  // Sides of zero or below give no target.
  if (width <= 0 || height <= 0) return std::nullopt;
  RenderTarget t;
  t.width_ = width;
  t.height_ = height;
  t.color_ = GlRenderbuffer::generate();
  glBindRenderbuffer(GL_RENDERBUFFER, t.color_.get());
  gl_label(GL_RENDERBUFFER, t.color_.get(), std::string(label) + ".color");
  // The sRGB format lets RenderPass's GL_FRAMEBUFFER_SRGB encode the shaders' linear output on
  // write.
  glRenderbufferStorage(GL_RENDERBUFFER, GL_SRGB8_ALPHA8, width, height);
  glBindRenderbuffer(GL_RENDERBUFFER, 0);
  t.framebuffer_ = GlFramebuffer::generate();
  glBindFramebuffer(GL_FRAMEBUFFER, t.framebuffer_.get());
  gl_label(GL_FRAMEBUFFER, t.framebuffer_.get(), label);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, t.color_.get());
  const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
  // The status is read while the framebuffer is bound; framebuffer 0 is bound again on both
  // outcomes.
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (status != GL_FRAMEBUFFER_COMPLETE) return std::nullopt;
  return t;
}

}  // namespace tolvan
