/*
 * Creates the program's OpenGL context on its home window and gives each window a surface that
 * borrows the context's raw handle. GlContext owns the SDL context and deletes it in release.
 * GlSurface only borrows the handle, and its release rebinds the context to the home window when
 * the context is current on the surface's window. Each frame goes begin_drawing, then the
 * renderer's GL calls, then swap.
 */
#include "platform/shell/gl_surface.h"

#include <SDL.h>

#include <utility>

namespace tolvan {
namespace {

SDL_Window* sdl_window(const Window& window) {
  return static_cast<SDL_Window*>(window.native_handle());
}

}  // namespace

void set_gl_window_attributes() {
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

std::expected<GlContext, std::string> GlContext::create(const Window& home) {
  SDL_Window* window = sdl_window(home);
  // A window whose native handle is null, such as a recording fake without a lent window, cannot
  // host a context.
  if (window == nullptr) return std::unexpected("the window has no system window to draw on");
  SDL_GLContext context = SDL_GL_CreateContext(window);
  if (!context) {
    return std::unexpected(std::string("cannot create an OpenGL 3.3 context: ") + SDL_GetError());
  }
  // The owner is built before MakeCurrent so that if binding fails, its destructor deletes the
  // context instead of leaving it behind.
  GlContext result(context, &home);
  if (SDL_GL_MakeCurrent(window, context) != 0) {
    return std::unexpected(std::string("cannot make the OpenGL context current: ") +
                           SDL_GetError());
  }
  return result;
}

GlContext::GlContext(GlContext&& other) noexcept
    : context_(std::exchange(other.context_, nullptr)), home_(other.home_) {}

GlContext& GlContext::operator=(GlContext&& other) noexcept {
  if (this != &other) {
    release();
    context_ = std::exchange(other.context_, nullptr);
    // home_ is copied, not cleared: the moved-from object keeps no context, so its release returns
    // at once.
    home_ = other.home_;
  }
  return *this;
}

GlContext::~GlContext() { release(); }

void GlContext::release() {
  if (!context_) return;
  // SDL unbinds a current context before deleting it.
  SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
  context_ = nullptr;
}

bool GlContext::make_current(const Window& window) const {
  SDL_Window* target = sdl_window(window);
  // A null context_ (moved from or released) or a window without a native handle gives false
  // without asking SDL.
  return context_ && target && SDL_GL_MakeCurrent(target, context_) == 0;
}

bool GlContext::is_current() const {
  return context_ && SDL_GL_GetCurrentContext() == static_cast<SDL_GLContext>(context_);
}

GlSurface::GlSurface(const GlContext& context, const Window& window)
    : context_(context.context_), home_(context.home_), window_(&window) {}

GlSurface::GlSurface(GlSurface&& other) noexcept
    : context_(std::exchange(other.context_, nullptr)),
      home_(other.home_),
      window_(other.window_) {}

GlSurface& GlSurface::operator=(GlSurface&& other) noexcept {
  if (this != &other) {
    release();
    context_ = std::exchange(other.context_, nullptr);
    home_ = other.home_;
    window_ = other.window_;
  }
  return *this;
}

GlSurface::~GlSurface() { release(); }

void GlSurface::release() {
  if (!context_) return;
  SDL_Window* window = sdl_window(*window_);
  SDL_Window* home = sdl_window(*home_);
  // The context is handed back only when this surface's window differs from the home window and
  // the context is bound on this window right now; the home window's own surface leaves the
  // binding where it is.
  if (window && home && window != home &&
      SDL_GL_GetCurrentContext() == static_cast<SDL_GLContext>(context_) &&
      SDL_GL_GetCurrentWindow() == window)
    SDL_GL_MakeCurrent(home, static_cast<SDL_GLContext>(context_));
  // Only the borrowed handle is forgotten here; the context itself is deleted by GlContext.
  context_ = nullptr;
}

bool GlSurface::begin_drawing() const {
  SDL_Window* window = sdl_window(*window_);
  // A minimised window is refused before binding, so the caller skips the frame and never swaps.
  if (!context_ || !window || window_->is_minimized()) return false;
  return SDL_GL_MakeCurrent(window, static_cast<SDL_GLContext>(context_)) == 0;
}

void GlSurface::swap() const {
  if (SDL_Window* window = sdl_window(*window_)) SDL_GL_SwapWindow(window);
}

PhysicalSize GlSurface::size_in_pixels() const {
  SDL_Window* window = sdl_window(*window_);
  if (window == nullptr) return {};
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window, &w, &h);
  // Negative sizes from SDL become 0 before the unsigned conversion, which would otherwise wrap to
  // a huge size.
  return {static_cast<std::uint32_t>(w > 0 ? w : 0), static_cast<std::uint32_t>(h > 0 ? h : 0)};
}

}  // namespace tolvan
