#pragma once
// The window shell on SDL2.
//
// SDL2 has no loop of its own with these semantics; this one gives them:
//   - worker threads wake the loop through channels (event_channel.h) whose wake
//     pushes one SDL user event; the application drains its channels on each
//     wake, so order is the channel's. When run() returns, every channel made
//     here is closed under its lock and the wake is disabled before SDL quits,
//     so a later post fails instead of touching a dead SDL;
//   - redraw requests are per-window flags, delivered as one RedrawRequested
//     per window after the queued events, and set by exposure too; one asked
//     for in about_to_wait is delivered before the loop sleeps;
//   - poll, wait, and wait-until control flow; a polling loop sleeps until the
//     next 60 Hz frame, since swaps need not wait for the display (no swap
//     interval under Xvfb, skipped frames while minimised); with no window the
//     loop sleeps on its own wake, since SDL would otherwise poll every
//     millisecond;
//   - SDL installs no signal handlers (SIGINT and SIGTERM end the program as
//     usual) and closing the last window does not quit;
//   - un-minimising a window that was maximised leaves it maximised (SDL's
//     restore would also un-maximise it), and maximise and restore act however
//     the window came back (see x11_maximized.h);
//   - the click that brings a window to the front is delivered too.
#include <SDL.h>

#include <array>
#include <condition_variable>
#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/event_channel.h"
#include "platform/shell/event_loop.h"
#include "platform/shell/sdl_events.h"

namespace tolvan {

class SdlEventLoop;

class SdlWindow final : public Window {
 public:
  ~SdlWindow() override;

  WindowId id() const override { return id_; }
  void set_title(const std::string& title) override;
  void set_icon(const Icon& icon) override;
  PhysicalSize inner_size() const override;
  void set_inner_size(double width, double height) override;
  void set_minimum_size(PhysicalSize size) override;
  PhysicalPosition outer_position() const override;
  void set_outer_position(PhysicalPosition position) override;
  double scale_factor() const override;
  void set_minimized(bool minimized) override;
  bool is_minimized() const override;
  void set_maximized(bool maximized) override;
  bool is_maximized() const override;
  void focus_window() override;
  bool has_focus() const override;
  bool is_visible() const override;
  void set_cursor(CursorIcon icon) override;
  void set_hit_test(HitTestFunction hit_test) override;
  void request_redraw() override { redraw_requested_ = true; }

  void* native_handle() const override { return window_; }

  // The SDL window, for the GL context.
  SDL_Window* sdl_window() const { return window_; }

 private:
  friend class SdlEventLoop;
  SdlWindow(SdlEventLoop* loop, SDL_Window* window);
  static SDL_HitTestResult hit_test_callback(SDL_Window* window, const SDL_Point* point,
                                             void* data);
  void on_window_event(const SDL_WindowEvent& event);
  // Carries out a minimise asked for under a held button once every button is up.
  void minimize_if_released();
  void release();

  SdlEventLoop* loop_;
  SDL_Window* window_;
  WindowId id_;
  bool redraw_requested_ = false;
  HitTestFunction hit_test_;
  std::optional<HitTestPress> last_hit_;
  bool maximized_ = false;
  bool minimized_ = false;
  bool minimize_on_release_ = false;
  CursorIcon cursor_ = CursorIcon::Default;
};

class SdlClipboard final : public Clipboard {
 public:
  std::optional<std::string> get_text() override;
  bool set_text(const std::string& text) override;
};

class SdlEventLoop final : public ActiveEventLoop {
 public:
  // Initialises SDL's video. Fails (with SDL's message) when there is no display
  // or another loop is alive in this process.
  static std::expected<std::unique_ptr<SdlEventLoop>, std::string> create();
  ~SdlEventLoop() override;

  // A thread-safe function that wakes the loop and makes it call user_wake; it
  // does nothing once run() has returned.
  std::function<void()> waker();

  // A channel whose posts wake this loop; closed when run() returns.
  template <class T>
  std::shared_ptr<EventChannel<T>> make_channel() {
    auto channel = std::make_shared<EventChannel<T>>();
    adopt_channel(channel);
    return channel;
  }

  // Makes a channel made before this loop wake it from now on (at once when it
  // already holds something) and close when run() returns.
  template <class T>
  void adopt_channel(const std::shared_ptr<EventChannel<T>>& channel) {
    channel->set_wake(waker());
    std::weak_ptr<EventChannel<T>> weak = channel;
    closers_.push_back([weak] {
      if (auto c = weak.lock()) c->close();
    });
  }

  // Runs until exit() is asked; calls `app` as event_loop.h describes.
  void run(ApplicationHandler& app);

  // ActiveEventLoop.
  CreatedWindow create_window(const WindowAttributes& attributes) override;
  void set_control_flow(ControlFlow flow) override { flow_ = flow; }
  ControlFlow control_flow() const override { return flow_; }
  void exit() override { exit_ = true; }
  bool exiting() const override { return exit_; }
  std::shared_ptr<Clipboard> clipboard() override { return clipboard_; }
  std::vector<ScreenArea> usable_display_areas() const override;
  double scale_factor() const override { return scale_; }

  double scale() const { return scale_; }

 private:
  friend class SdlWindow;
  struct WakeState {
    std::mutex mutex;
    std::condition_variable cv;
    bool alive = true;
    bool pending = false;
    Uint32 event_type = 0;
  };

  SdlEventLoop() = default;
  void dispatch_pending(ApplicationHandler& app);
  void dispatch(const SDL_Event& event, ApplicationHandler& app);
  // Whether any window has a redraw waiting.
  bool redraw_requested() const;
  void deliver_redraws(ApplicationHandler& app);
  void wait(ApplicationHandler& app);
  // Waits for an event or a wake until `deadline` (none: no limit); false when
  // the time ran out.
  bool wait_for_event(std::optional<ControlFlow::Clock::time_point> deadline);
  SDL_Cursor* cursor(CursorIcon icon);

  std::shared_ptr<WakeState> wake_ = std::make_shared<WakeState>();
  std::vector<std::function<void()>> closers_;
  std::unordered_map<WindowId, SdlWindow*> windows_;
  SdlEventTranslator translator_;
  std::shared_ptr<Clipboard> clipboard_ = std::make_shared<SdlClipboard>();
  std::array<SDL_Cursor*, 6> cursors_{};
  ControlFlow flow_ = ControlFlow::wait();
  ControlFlow::Clock::time_point next_frame_{};
  // A worker's post has been handled since the current wait began.
  bool woken_ = false;
  double scale_ = 1.0;
  bool exit_ = false;
};

}  // namespace tolvan
