#include "gfx/gl_context.h"

#include <utility>

namespace tolvan {

std::expected<GlContext, std::string> create_gl_context(const Window& home) {
  std::expected<GlContext, std::string> context = GlContext::create(home);
  if (!context) return context;
  if (epoxy_gl_version() < 33) return std::unexpected("OpenGL 3.3 is not available");
  return context;
}

bool default_framebuffer_is_srgb() {
  GLint previous = 0;
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &previous);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  GLint encoding = GL_LINEAR;
  glGetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, GL_BACK_LEFT,
                                        GL_FRAMEBUFFER_ATTACHMENT_COLOR_ENCODING, &encoding);
  // A driver that rejects the query leaves an error behind; clear it so the
  // next caller of glGetError does not see it.
  while (glGetError() != GL_NO_ERROR) {
  }
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(previous));
  return encoding == GL_SRGB;
}

WindowSurface::WindowSurface(GlSurface surface, bool force_offscreen)
    : surface_(std::move(surface)),
      default_srgb_(default_framebuffer_is_srgb()),
      force_offscreen_(force_offscreen) {}

RenderPass WindowSurface::begin_frame(std::string_view label, int width, int height,
                                      std::array<float, 4> clear_linear) {
  frame_width_ = width;
  frame_height_ = height;
  GLuint target = 0;
  if (uses_offscreen()) {
    if (!offscreen_ || offscreen_->width() != width || offscreen_->height() != height) {
      offscreen_.reset();
      offscreen_ = RenderTarget::create(width, height, "tolvan.offscreen");
    }
    // Without an offscreen target the frame still draws, only with its
    // colours stored linear.
    if (offscreen_) target = offscreen_->framebuffer();
  }
  return RenderPass(target, width, height, label, clear_linear);
}

void WindowSurface::resolve() {
  if (!uses_offscreen() || !offscreen_) return;
  // A plain copy of the encoded bytes: with sRGB conversion off the blit
  // neither decodes the source nor encodes for the window.
  glDisable(GL_FRAMEBUFFER_SRGB);
  glDisable(GL_SCISSOR_TEST);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, offscreen_->framebuffer());
  glReadBuffer(GL_COLOR_ATTACHMENT0);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  glDrawBuffer(GL_BACK);
  glBlitFramebuffer(0, 0, frame_width_, frame_height_, 0, 0, frame_width_, frame_height_,
                    GL_COLOR_BUFFER_BIT, GL_NEAREST);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glEnable(GL_FRAMEBUFFER_SRGB);
}

void WindowSurface::present() {
  resolve();
  surface_.swap();
}

}  // namespace tolvan
