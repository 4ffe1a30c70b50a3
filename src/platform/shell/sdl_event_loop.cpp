#include "platform/shell/sdl_event_loop.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <thread>

#include "platform/shell/scale.h"
#include "platform/shell/video_driver.h"
#include "platform/shell/window_placement.h"
#include "platform/shell/x11_errors.h"
#include "platform/shell/x11_maximized.h"

namespace tolvan {
namespace {

using Clock = ControlFlow::Clock;

// One loop at a time: SDL's video state is global.
std::atomic<bool> g_loop_alive{false};

constexpr auto kFrame = std::chrono::microseconds(16667);

// Reads events from SDL's own queue.
class SdlQueue final : public SdlEventSource {
 public:
  std::optional<SDL_Event> take_text_input() override {
    SDL_Event e;
    if (SDL_PeepEvents(&e, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) != 1)
      return std::nullopt;
    if (e.type != SDL_TEXTINPUT) return std::nullopt;
    if (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_TEXTINPUT, SDL_TEXTINPUT) != 1) return std::nullopt;
    return e;
  }
};

int millis_until(Clock::time_point t) {
  auto left = t - Clock::now();
  if (left <= Clock::duration::zero()) return 0;
  auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
  return ms > 1'000'000'000 ? 1'000'000'000 : static_cast<int>(ms);
}

}  // namespace

// ----------------------------------------------------------------------------
// SdlWindow

SdlWindow::SdlWindow(SdlEventLoop* loop, SDL_Window* window)
    : loop_(loop), window_(window), id_(SDL_GetWindowID(window)) {
  SDL_SetWindowHitTest(window_, &SdlWindow::hit_test_callback, this);
}

SdlWindow::~SdlWindow() {
  if (loop_) loop_->windows_.erase(id_);
  release();
}

void SdlWindow::release() {
  if (window_) SDL_DestroyWindow(window_);
  window_ = nullptr;
  loop_ = nullptr;
}

SDL_HitTestResult SdlWindow::hit_test_callback(SDL_Window*, const SDL_Point* point, void* data) {
  auto* self = static_cast<SdlWindow*>(data);
  HitTestResult r = self->hit_test_ ? self->hit_test_(point->x, point->y) : HitTestResult::normal();
  self->last_hit_ = HitTestPress{static_cast<double>(point->x), static_cast<double>(point->y), r};
  switch (r.kind) {
    case HitTestResult::Kind::Normal:
      return SDL_HITTEST_NORMAL;
    case HitTestResult::Kind::Move:
      return SDL_HITTEST_DRAGGABLE;
    case HitTestResult::Kind::Resize:
      break;
  }
  switch (r.direction) {
    case ResizeDirection::East:
      return SDL_HITTEST_RESIZE_RIGHT;
    case ResizeDirection::North:
      return SDL_HITTEST_RESIZE_TOP;
    case ResizeDirection::NorthEast:
      return SDL_HITTEST_RESIZE_TOPRIGHT;
    case ResizeDirection::NorthWest:
      return SDL_HITTEST_RESIZE_TOPLEFT;
    case ResizeDirection::South:
      return SDL_HITTEST_RESIZE_BOTTOM;
    case ResizeDirection::SouthEast:
      return SDL_HITTEST_RESIZE_BOTTOMRIGHT;
    case ResizeDirection::SouthWest:
      return SDL_HITTEST_RESIZE_BOTTOMLEFT;
    case ResizeDirection::West:
      return SDL_HITTEST_RESIZE_LEFT;
  }
  return SDL_HITTEST_NORMAL;
}

void SdlWindow::on_window_event(const SDL_WindowEvent& e) {
  switch (e.event) {
    case SDL_WINDOWEVENT_MINIMIZED:
      minimized_ = true;
      break;
    case SDL_WINDOWEVENT_MAXIMIZED:
      minimized_ = false;
      maximized_ = true;
      break;
    case SDL_WINDOWEVENT_RESTORED:
      // Coming back from the taskbar keeps the maximised state; a restore of a
      // normal-state window ends it.
      if (minimized_)
        minimized_ = false;
      else
        maximized_ = false;
      break;
    case SDL_WINDOWEVENT_ENTER:
      if (loop_) SDL_SetCursor(loop_->cursor(cursor_));
      break;
    default:
      break;
  }
}

void SdlWindow::set_title(const std::string& title) {
  if (window_) SDL_SetWindowTitle(window_, title.c_str());
}

void SdlWindow::set_icon(const Icon& icon) {
  if (!window_ || icon.width == 0 || icon.height == 0 ||
      icon.rgba.size() != std::size_t{4} * icon.width * icon.height)
    return;
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
      const_cast<std::uint8_t*>(icon.rgba.data()), static_cast<int>(icon.width),
      static_cast<int>(icon.height), 32, static_cast<int>(icon.width * 4), SDL_PIXELFORMAT_RGBA32);
  if (!surface) return;
  SDL_SetWindowIcon(window_, surface);
  SDL_FreeSurface(surface);
}

PhysicalSize SdlWindow::inner_size() const {
  if (!window_) return {};
  int w = 0, h = 0;
  SDL_GetWindowSizeInPixels(window_, &w, &h);
  return {static_cast<std::uint32_t>(std::max(w, 0)), static_cast<std::uint32_t>(std::max(h, 0))};
}

void SdlWindow::set_inner_size(double width, double height) {
  if (!window_) return;
  const double s = scale_factor();
  SDL_SetWindowSize(window_, std::max(1, static_cast<int>(std::lround(width * s))),
                    std::max(1, static_cast<int>(std::lround(height * s))));
}

void SdlWindow::set_minimum_size(PhysicalSize size) {
  if (!window_) return;
  // Window coordinates are physical pixels here (no high-DPI window is asked
  // for), as set_inner_size also assumes. SDL sends the size hint to the window
  // manager and grows a smaller window itself.
  const auto side = [](std::uint32_t v) {
    return static_cast<int>(
        std::clamp<std::uint32_t>(v, 1, static_cast<std::uint32_t>(kMaxWindowSide)));
  };
  SDL_SetWindowMinimumSize(window_, side(size.width), side(size.height));
}

PhysicalPosition SdlWindow::outer_position() const {
  if (!window_) return {};
  int x = 0, y = 0, top = 0, left = 0;
  SDL_GetWindowPosition(window_, &x, &y);
  // SDL reports the client area's corner; the frame (none when borderless)
  // lies around it.
  if (SDL_GetWindowBordersSize(window_, &top, &left, nullptr, nullptr) != 0) top = left = 0;
  return {x - left, y - top};
}

void SdlWindow::set_outer_position(PhysicalPosition p) {
  if (!window_) return;
  int top = 0, left = 0;
  if (SDL_GetWindowBordersSize(window_, &top, &left, nullptr, nullptr) != 0) top = left = 0;
  SDL_SetWindowPosition(window_, p.x + left, p.y + top);
}

double SdlWindow::scale_factor() const { return loop_ ? loop_->scale() : 1.0; }

void SdlWindow::set_minimized(bool minimized) {
  if (!window_) return;
  if (minimized) {
    maximized_ = is_maximized();
    minimized_ = true;
    // A window that leaves the screen while a button is held never sees the
    // release, and SDL then takes the first press after the window comes back
    // for a repeat and drops it. The minimise waits for the button to come up.
    if (SDL_GetMouseState(nullptr, nullptr) != 0 && SDL_GetMouseFocus() == window_) {
      minimize_on_release_ = true;
      return;
    }
    SDL_MinimizeWindow(window_);
    return;
  }
  if (minimize_on_release_) {
    minimize_on_release_ = false;
    minimized_ = false;
    return;
  }
  if (!is_minimized()) return;
  const bool was_maximized = maximized_;
  minimized_ = false;
  SDL_RestoreWindow(window_);
  if (was_maximized) SDL_MaximizeWindow(window_);
  maximized_ = was_maximized;
}

void SdlWindow::minimize_if_released() {
  if (!window_ || !minimize_on_release_ || SDL_GetMouseState(nullptr, nullptr) != 0) return;
  minimize_on_release_ = false;
  SDL_MinimizeWindow(window_);
}

bool SdlWindow::is_minimized() const {
  if (!window_) return false;
  return minimized_ || (SDL_GetWindowFlags(window_) & SDL_WINDOW_MINIMIZED);
}

void SdlWindow::set_maximized(bool maximized) {
  if (!window_) return;
  maximized_ = maximized;
  // SDL drops a request that its own copy of the state says is done already,
  // and that copy goes stale when a maximised window comes back from the
  // taskbar. Where the window manager's record says otherwise, SDL is first
  // brought in line by asking for the state the window is really in (which the
  // window manager ignores), so the real request goes through.
  const bool sdl_maximized = SDL_GetWindowFlags(window_) & SDL_WINDOW_MAXIMIZED;
  const std::optional<bool> wm_maximized = x11_window_maximized(window_);
  if (maximized) {
    if (sdl_maximized && wm_maximized == false) SDL_RestoreWindow(window_);
    SDL_MaximizeWindow(window_);
  } else {
    if (!sdl_maximized && wm_maximized == true) SDL_MaximizeWindow(window_);
    SDL_RestoreWindow(window_);
  }
}

bool SdlWindow::is_maximized() const {
  if (!window_) return false;
  if (const std::optional<bool> wm = x11_window_maximized(window_)) return *wm;
  return maximized_ || (SDL_GetWindowFlags(window_) & SDL_WINDOW_MAXIMIZED);
}

void SdlWindow::focus_window() {
  if (!window_) return;
  SDL_RaiseWindow(window_);
}

bool SdlWindow::has_focus() const {
  return window_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_INPUT_FOCUS);
}

bool SdlWindow::is_visible() const {
  if (!window_) return false;
  const Uint32 flags = SDL_GetWindowFlags(window_);
  return (flags & SDL_WINDOW_SHOWN) && !(flags & SDL_WINDOW_HIDDEN);
}

void SdlWindow::set_cursor(CursorIcon icon) {
  cursor_ = icon;
  // SDL has one cursor for the whole program; it is this window's while the
  // pointer is over it, and is set again when the pointer enters.
  if (window_ && loop_ && SDL_GetMouseFocus() == window_) SDL_SetCursor(loop_->cursor(icon));
}

void SdlWindow::set_hit_test(HitTestFunction hit_test) { hit_test_ = std::move(hit_test); }

// ----------------------------------------------------------------------------
// SdlClipboard

std::optional<std::string> SdlClipboard::get_text() {
  if (!SDL_HasClipboardText()) return std::nullopt;
  char* text = SDL_GetClipboardText();
  if (!text) return std::nullopt;
  std::string result(text);
  SDL_free(text);
  return result;
}

bool SdlClipboard::set_text(const std::string& text) {
  return SDL_SetClipboardText(text.c_str()) == 0;
}

// ----------------------------------------------------------------------------
// SdlEventLoop

std::expected<std::unique_ptr<SdlEventLoop>, std::string> SdlEventLoop::create() {
  if (g_loop_alive.exchange(true)) {
    return std::unexpected("an event loop already exists in this process");
  }
  // SIGINT and SIGTERM end the program as usual instead of becoming SDL_QUIT.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // Closing one of the windows is the program's decision, never SDL's.
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  // The press that brings a window to the front also acts, as on any desktop:
  // coming back from another program, the first click on a button counts.
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  // A desktop tool must not keep the screen awake or unredirect the compositor,
  // which SDL does for games by default.
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  // SDL's wake of a waiting loop can fail harmlessly, and must not end the
  // program; the handler that drops it goes in before SDL's (see x11_errors.h).
  if (std::getenv("DISPLAY") != nullptr) tolerate_lost_x11_wakeups();
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::string why = SDL_GetError();
    g_loop_alive = false;
    return std::unexpected(std::move(why));
  }
  const char* requested = std::getenv("SDL_VIDEODRIVER");
  auto usable = [&](const char* driver) {
    return video_driver_usable(
        driver, requested ? std::optional<std::string_view>(requested) : std::nullopt);
  };
  if (const char* driver = SDL_GetCurrentVideoDriver(); driver != nullptr && !usable(driver)) {
    const std::string refused = refused_video_driver_message(driver);
    SDL_Quit();
    // A display is named but SDL passed it over: its first connection can fail
    // while the X server is busy. Ask for X once more before giving up.
    bool x11 = false;
    if (requested == nullptr && std::getenv("DISPLAY") != nullptr) {
      SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
      x11 = SDL_Init(SDL_INIT_VIDEO) == 0;
      SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    }
    if (!x11) {
      g_loop_alive = false;
      return std::unexpected(refused);
    }
  }
  std::unique_ptr<SdlEventLoop> loop(new SdlEventLoop());
  loop->wake_->event_type = SDL_RegisterEvents(1);
  loop->scale_ = system_scale_factor();
  loop->translator_.last_hit_test = [raw = loop.get()](WindowId id) -> std::optional<HitTestPress> {
    auto it = raw->windows_.find(id);
    if (it == raw->windows_.end() || !it->second->last_hit_) return std::nullopt;
    if (it->second->last_hit_->area.kind == HitTestResult::Kind::Normal) return std::nullopt;
    return it->second->last_hit_;
  };
  SDL_StartTextInput();
  return loop;
}

SdlEventLoop::~SdlEventLoop() {
  {
    std::lock_guard lock(wake_->mutex);
    wake_->alive = false;
  }
  for (auto& close : closers_) close();
  for (auto& [id, window] : windows_) window->release();
  windows_.clear();
  for (SDL_Cursor* c : cursors_)
    if (c) SDL_FreeCursor(c);
  SDL_Quit();
  g_loop_alive = false;
}

std::function<void()> SdlEventLoop::waker() {
  return [state = wake_] {
    std::lock_guard lock(state->mutex);
    if (!state->alive || state->pending) return;
    SDL_Event e{};
    e.type = state->event_type;
    // Holding the lock keeps SDL alive for the push: the loop disables the wake
    // under the same lock before SDL quits.
    state->pending = SDL_PushEvent(&e) == 1;
    state->cv.notify_all();
  };
}

SDL_Cursor* SdlEventLoop::cursor(CursorIcon icon) {
  const auto i = static_cast<std::size_t>(icon);
  if (!cursors_[i]) {
    static constexpr SDL_SystemCursor kShapes[] = {
        SDL_SYSTEM_CURSOR_ARROW,  SDL_SYSTEM_CURSOR_IBEAM,    SDL_SYSTEM_CURSOR_SIZEWE,
        SDL_SYSTEM_CURSOR_SIZENS, SDL_SYSTEM_CURSOR_SIZENESW, SDL_SYSTEM_CURSOR_SIZENWSE};
    cursors_[i] = SDL_CreateSystemCursor(kShapes[i]);
  }
  return cursors_[i];
}

std::vector<ScreenArea> SdlEventLoop::usable_display_areas() const {
  std::vector<ScreenArea> areas;
  const int count = SDL_GetNumVideoDisplays();
  for (int i = 0; i < count; ++i) {
    SDL_Rect r{};
    if (SDL_GetDisplayUsableBounds(i, &r) != 0 || r.w <= 0 || r.h <= 0) continue;
    areas.push_back(
        ScreenArea{r.x, r.y, static_cast<std::uint32_t>(r.w), static_cast<std::uint32_t>(r.h)});
  }
  return areas;
}

CreatedWindow SdlEventLoop::create_window(const WindowAttributes& a) {
  const auto [lw, lh] = a.inner_size.value_or(std::pair{800.0, 600.0});
  // Within what SDL accepts, whatever the caller asked for.
  auto side = [this](double logical) {
    const double v = logical * scale_;
    return static_cast<int>(std::isnan(v) ? 1.0 : std::clamp(std::round(v), 1.0, kMaxWindowSide));
  };
  const int w = side(lw);
  const int h = side(lh);
  const int x = a.position ? a.position->x : static_cast<int>(SDL_WINDOWPOS_UNDEFINED);
  const int y = a.position ? a.position->y : static_cast<int>(SDL_WINDOWPOS_UNDEFINED);
  // OpenGL windows, so the renderer can make its context on them; GL attributes
  // set before this call choose the visual.
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN;
  if (a.resizable) flags |= SDL_WINDOW_RESIZABLE;
  if (!a.decorations) flags |= SDL_WINDOW_BORDERLESS;
  SDL_Window* raw = SDL_CreateWindow(a.title.c_str(), x, y, w, h, flags);
  if (!raw) return std::unexpected(SDL_GetError());
  std::unique_ptr<SdlWindow> window(new SdlWindow(this, raw));
  windows_[window->id()] = window.get();
  if (a.large_icon)
    window->set_icon(*a.large_icon);
  else if (a.small_icon)
    window->set_icon(*a.small_icon);
  if (a.visible) SDL_ShowWindow(raw);
  return window;
}

void SdlEventLoop::run(ApplicationHandler& app) {
  exit_ = false;
  app.resumed(*this);
  while (!exit_) {
    dispatch_pending(app);
    if (exit_) break;
    deliver_redraws(app);
    if (exit_) break;
    app.about_to_wait(*this);
    if (exit_) break;
    // A redraw asked for by the pass itself (a message that expired, a caret
    // blink) is drawn before the loop sleeps, which may be until the next input.
    // A polling loop draws it on its next pass, a frame later.
    if (flow_.kind != ControlFlow::Kind::Poll) deliver_redraws(app);
    if (exit_) break;
    wait(app);
  }
  // Later posts fail from here on; nothing pushes into SDL once it may quit.
  for (auto& close : closers_) close();
  std::lock_guard lock(wake_->mutex);
  wake_->alive = false;
}

void SdlEventLoop::dispatch_pending(ApplicationHandler& app) {
  SDL_Event e;
  while (!exit_ && SDL_PollEvent(&e)) dispatch(e, app);
}

void SdlEventLoop::dispatch(const SDL_Event& e, ApplicationHandler& app) {
  if (e.type == wake_->event_type) {
    {
      std::lock_guard lock(wake_->mutex);
      wake_->pending = false;
    }
    woken_ = true;
    app.user_wake(*this);
    return;
  }
  if (e.type == SDL_WINDOWEVENT) {
    auto it = windows_.find(e.window.windowID);
    if (it != windows_.end()) it->second->on_window_event(e.window);
    if (e.window.event == SDL_WINDOWEVENT_DISPLAY_CHANGED) {
      const double scale = system_scale_factor();
      if (scale != scale_) {
        scale_ = scale;
        // The application may close windows while it handles the change.
        std::vector<WindowId> ids;
        for (auto& [id, window] : windows_) ids.push_back(id);
        for (WindowId id : ids)
          if (windows_.count(id)) app.window_event(*this, id, ScaleFactorChanged{scale});
      }
    }
  }
  SdlQueue queue;
  SdlEventTranslator::Output out = translator_.translate(e, queue);
  if (out.exposed) {
    auto it = windows_.find(out.exposed);
    if (it != windows_.end()) it->second->request_redraw();
  }
  for (auto& [id, event] : out.events) {
    if (exit_) return;
    // Events of windows the shell did not make (or has already destroyed) are
    // nobody's.
    if (!windows_.count(id)) continue;
    app.window_event(*this, id, event);
  }
  if (e.type == SDL_MOUSEBUTTONUP)
    for (auto& [id, window] : windows_) window->minimize_if_released();
}

bool SdlEventLoop::redraw_requested() const {
  return std::any_of(windows_.begin(), windows_.end(),
                     [](const auto& entry) { return entry.second->redraw_requested_; });
}

void SdlEventLoop::deliver_redraws(ApplicationHandler& app) {
  std::vector<WindowId> ids;
  for (auto& [id, window] : windows_)
    if (window->redraw_requested_) ids.push_back(id);
  for (WindowId id : ids) {
    if (exit_) return;
    auto it = windows_.find(id);
    if (it == windows_.end() || !it->second->redraw_requested_) continue;
    it->second->redraw_requested_ = false;
    app.window_event(*this, id, RedrawRequested{});
  }
}

bool SdlEventLoop::wait_for_event(std::optional<Clock::time_point> deadline) {
  if (windows_.empty()) {
    // Without a window SDL can only poll; sleep on our own wake instead (no other
    // SDL event matters without a window).
    std::unique_lock lock(wake_->mutex);
    if (deadline) return wake_->cv.wait_until(lock, *deadline, [&] { return wake_->pending; });
    wake_->cv.wait(lock, [&] { return wake_->pending; });
    return true;
  }
  if (!deadline) return SDL_WaitEvent(nullptr) == 1;
  const int ms = millis_until(*deadline);
  if (ms == 0) return SDL_PollEvent(nullptr) == 1;
  return SDL_WaitEventTimeout(nullptr, ms) == 1;
}

void SdlEventLoop::wait(ApplicationHandler& app) {
  switch (flow_.kind) {
    case ControlFlow::Kind::Wait:
      wait_for_event(std::nullopt);
      return;
    case ControlFlow::Kind::WaitUntil:
      if (Clock::now() < flow_.until) wait_for_event(flow_.until);
      return;
    case ControlFlow::Kind::Poll:
      break;
  }
  // Frames are due 60 times a second. Where swaps wait for the display the
  // swap has mostly used up the frame and little is left to wait; where they
  // cannot (no swap interval, or a minimised window whose frames are skipped)
  // this wait is what keeps a polling loop from spinning.
  const Clock::time_point now = Clock::now();
  if (next_frame_ < now - kFrame) next_frame_ = now;
  next_frame_ += kFrame;
  // Events that come before the frame is due are handled at once; the redraws
  // and the next pass wait for the frame. A worker's result is the exception:
  // what it changed (History rows arriving while a spinner turns) is drawn at
  // once rather than up to a frame later. Input keeps the pace, so moving the
  // pointer over an animation draws no more often.
  woken_ = false;
  while (!exit_ && Clock::now() < next_frame_) {
    if (wait_for_event(next_frame_)) dispatch_pending(app);
    if (woken_ && redraw_requested()) break;
  }
}

}  // namespace tolvan
