#pragma once
// OpenGL on the shell's windows: the program's one context, shared by both
// windows, and each window's surface on it. The shell creates, binds, swaps and
// deletes; every GL call itself belongs to the renderer (src/gfx).
//
// Teardown order is kept here. A window that goes while the context is current
// on it takes the binding along, and a GL call with no current context aborts
// the program inside libepoxy ("Couldn't find current GLX or EGL context"). So
// a surface, before its window goes, hands the context back to the context's
// own window, and the context goes before that window: GL objects are deleted
// while a window still holds the context, and nothing calls GL after.
#include <expected>
#include <string>

#include "platform/shell/window.h"

namespace tolvan {

// Sets the attributes a GL window needs (3.3 core, double-buffered, 8-bit RGB,
// sRGB-capable, no depth or stencil). The shell reads them when a window is
// created, so call this before creating any window drawn with GL.
void set_gl_window_attributes();

class GlContext {
 public:
  // Creates the context on `home` (a shell window made after
  // set_gl_window_attributes) and makes it current there. An error text when the
  // window has no system window or the system cannot make a 3.3 core context.
  // `home` must outlive the context: surfaces of other windows hand the
  // context back to it when they go.
  static std::expected<GlContext, std::string> create(const Window& home);

  GlContext(GlContext&& other) noexcept;
  GlContext& operator=(GlContext&& other) noexcept;
  GlContext(const GlContext&) = delete;
  GlContext& operator=(const GlContext&) = delete;
  // Deletes the context, unbinding it first when it is current. Whatever GL
  // objects it held must be gone by then, and its own window still there.
  ~GlContext();

  // Makes the context current on `window`; false when the window has no system
  // window or the system refuses.
  bool make_current(const Window& window) const;
  // Whether this context is the calling thread's current one.
  bool is_current() const;

 private:
  friend class GlSurface;
  GlContext(void* context, const Window* home) : context_(context), home_(home) {}
  void release();
  void* context_ = nullptr;
  const Window* home_ = nullptr;
};

// One window's surface on the shared context. The window and the context must
// outlive it (the context may move: the surface keeps the system's handle).
class GlSurface {
 public:
  GlSurface(const GlContext& context, const Window& window);
  GlSurface(GlSurface&& other) noexcept;
  GlSurface& operator=(GlSurface&& other) noexcept;
  GlSurface(const GlSurface&) = delete;
  GlSurface& operator=(const GlSurface&) = delete;
  // When the context is current on this window, hands it back to the
  // context's own window, so GL objects deleted after this window is gone still
  // have a context to be deleted on.
  ~GlSurface();

  // The preamble of every frame: false when the window has nothing to draw into
  // (minimised, or no system window) or the context cannot be made current on
  // it; otherwise the context is current on this window and a frame may be drawn.
  bool begin_drawing() const;
  // Shows the frame drawn into the back buffer.
  void swap() const;
  // The drawable's size in physical pixels (0 by 0 without a system window).
  PhysicalSize size_in_pixels() const;
  bool minimized() const { return window_->is_minimized(); }
  const Window& window() const { return *window_; }

 private:
  void release();
  void* context_ = nullptr;
  const Window* home_ = nullptr;
  const Window* window_ = nullptr;
};

}  // namespace tolvan
