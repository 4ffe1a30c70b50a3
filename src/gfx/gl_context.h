#pragma once
// The renderer's side of the one OpenGL 3.3 core context of the program, shared
// by both windows, and the per-window surface that frames are drawn to.
#include <epoxy/gl.h>

#include <array>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "gfx/render_pass.h"
#include "gfx/render_target.h"
#include "platform/shell/gl_surface.h"

namespace tolvan {

// The program's one context (platform/shell/gl_surface.h), created on `home`
// and current there, once the driver is known to give OpenGL 3.3: an error text
// when the shell cannot make a context or the driver gives less.
std::expected<GlContext, std::string> create_gl_context(const Window& home);

// One window's drawing surface. Blending must happen in linear light with the
// result stored sRGB-encoded: when the window's default framebuffer is sRGB,
// frames draw into it; otherwise they draw into an offscreen sRGB target that
// present() copies to the window.
class WindowSurface {
 public:
  // Asks the window's default framebuffer for its colour encoding; the context
  // must be current on the window. force_offscreen takes the fallback path
  // even on an sRGB framebuffer (tests).
  explicit WindowSurface(GlSurface surface, bool force_offscreen = false);

  // Every frame's preamble (GlSurface::begin_drawing): false when there is
  // nothing to draw into now; otherwise the context is current on the window.
  bool begin_drawing() const { return surface_.begin_drawing(); }
  const GlSurface& gl_surface() const { return surface_; }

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
  GlSurface surface_;
  bool default_srgb_ = false;
  bool force_offscreen_ = false;
  std::optional<RenderTarget> offscreen_;
  int frame_width_ = 0;
  int frame_height_ = 0;
};

// Whether the bound draw framebuffer 0's back buffer stores sRGB-encoded colour.
bool default_framebuffer_is_srgb();

}  // namespace tolvan
