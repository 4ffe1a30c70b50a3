#pragma once
// The one OpenGL 3.3 core context of the program, shared by both windows, and
// the per-window surface that frames are drawn to.
#include <SDL.h>
#include <epoxy/gl.h>

#include <array>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "gfx/render_pass.h"
#include "gfx/render_target.h"

namespace tolvan {

class GlContext {
 public:
  // Sets the SDL attributes a GL window needs (3.3 core, double-buffered,
  // 8-bit RGB, sRGB-capable, no depth or stencil). SDL reads them when a window
  // is created, so call this before creating any window drawn with GL.
  static void set_window_attributes();

  // Creates the context on a window made with SDL_WINDOW_OPENGL and makes it
  // current. An error text when SDL cannot make one or the driver gives less
  // than OpenGL 3.3.
  static std::expected<GlContext, std::string> create(SDL_Window* window);

  GlContext(GlContext&& other) noexcept;
  GlContext& operator=(GlContext&& other) noexcept;
  GlContext(const GlContext&) = delete;
  GlContext& operator=(const GlContext&) = delete;
  ~GlContext();

  // Makes the context current on another window (each window draws through
  // the same context; every window must be created after set_window_attributes).
  bool make_current(SDL_Window* window) const;

  SDL_GLContext handle() const { return context_; }
  // GL_MAX_TEXTURE_SIZE of the driver.
  int max_texture_size() const;

 private:
  explicit GlContext(SDL_GLContext context) : context_(context) {}
  SDL_GLContext context_ = nullptr;
};

// One window's drawing surface. Blending must happen in linear light with the
// result stored sRGB-encoded: when the window's default framebuffer is sRGB,
// frames draw into it; otherwise they draw into an offscreen sRGB target that
// present() copies to the window.
class WindowSurface {
 public:
  // Asks the window's default framebuffer for its colour encoding; the context
  // must be current on the window. force_offscreen takes the fallback path
  // even on an sRGB framebuffer (tests).
  explicit WindowSurface(SDL_Window* window, bool force_offscreen = false);

  bool default_framebuffer_srgb() const { return default_srgb_; }
  bool uses_offscreen() const { return !default_srgb_ || force_offscreen_; }

  // Opens the frame's render pass on a width × height surface (the window's
  // drawable size), cleared to a linear colour.
  RenderPass begin_frame(std::string_view label, int width, int height,
                         std::array<float, 4> clear_linear);

  // Copies an offscreen frame to the window's back buffer (nothing when the
  // frame was drawn to the window directly). present() does this and swaps.
  void resolve();
  void present();

 private:
  SDL_Window* window_;
  bool default_srgb_ = false;
  bool force_offscreen_ = false;
  std::optional<RenderTarget> offscreen_;
  int frame_width_ = 0;
  int frame_height_ = 0;
};

// Whether the bound draw framebuffer 0's back buffer stores sRGB-encoded colour.
bool default_framebuffer_is_srgb();

}  // namespace tolvan
