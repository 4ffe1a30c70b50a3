#include "gfx/gl_context.h"

#include <utility>

namespace tolvan {

void GlContext::set_window_attributes() {
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  // No alpha in the window itself: a compositor could otherwise show the
  // desktop through pixels drawn with alpha below 1.
  SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);
  SDL_GL_SetAttribute(SDL_GL_FRAMEBUFFER_SRGB_CAPABLE, 1);
}

std::expected<GlContext, std::string> GlContext::create(SDL_Window* window) {
  SDL_GLContext context = SDL_GL_CreateContext(window);
  if (!context) {
    return std::unexpected(std::string("cannot create an OpenGL 3.3 context: ") + SDL_GetError());
  }
  GlContext result(context);
  if (SDL_GL_MakeCurrent(window, context) != 0) {
    return std::unexpected(std::string("cannot make the OpenGL context current: ") +
                           SDL_GetError());
  }
  if (epoxy_gl_version() < 33) return std::unexpected("OpenGL 3.3 is not available");
  return result;
}

GlContext::GlContext(GlContext&& other) noexcept
    : context_(std::exchange(other.context_, nullptr)) {}

GlContext& GlContext::operator=(GlContext&& other) noexcept {
  if (this != &other) {
    if (context_) SDL_GL_DeleteContext(context_);
    context_ = std::exchange(other.context_, nullptr);
  }
  return *this;
}

GlContext::~GlContext() {
  if (context_) SDL_GL_DeleteContext(context_);
}

bool GlContext::make_current(SDL_Window* window) const {
  return SDL_GL_MakeCurrent(window, context_) == 0;
}

int GlContext::max_texture_size() const {
  GLint size = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
  return size;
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

WindowSurface::WindowSurface(SDL_Window* window, bool force_offscreen)
    : window_(window),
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
  SDL_GL_SwapWindow(window_);
}

}  // namespace tolvan
