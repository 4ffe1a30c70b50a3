#pragma once
// The event loop as the application sees it. The loop runs on the UI thread and
// calls the application at four points:
//   resumed         once, before anything else
//   user_wake       after a worker thread posted to one of the loop's channels;
//                   the application drains its channels in order
//   window_event    each window event, in the order the system sent them; redraws
//                   come after the queued events, one per window that asked
//   about_to_wait   when the queue is empty and the loop is about to sleep; the
//                   application sets the control flow here
#include <chrono>
#include <expected>
#include <memory>
#include <string>

#include <vector>

#include "platform/shell/window.h"
#include "platform/shell/window_placement.h"

namespace tolvan {

struct ControlFlow {
  using Clock = std::chrono::steady_clock;
  enum class Kind { Poll, Wait, WaitUntil };
  Kind kind = Kind::Wait;
  Clock::time_point until{};  // when WaitUntil

  // Run again without sleeping (paced to 60 frames a second where the display
  // does not pace swaps).
  static ControlFlow poll() { return {Kind::Poll, {}}; }
  // Sleep until the next event.
  static ControlFlow wait() { return {Kind::Wait, {}}; }
  // Sleep until the next event or `t`, whichever comes first.
  static ControlFlow wait_until(Clock::time_point t) { return {Kind::WaitUntil, t}; }
  bool operator==(const ControlFlow&) const = default;
};

// A new window, or the system's reason why there is none.
using CreatedWindow = std::expected<std::unique_ptr<Window>, std::string>;

// The loop while it runs, handed to each call of the application.
class ActiveEventLoop {
 public:
  virtual ~ActiveEventLoop() = default;
  virtual CreatedWindow create_window(const WindowAttributes& attributes) = 0;
  virtual void set_control_flow(ControlFlow flow) = 0;
  virtual ControlFlow control_flow() const = 0;
  // The loop ends after the current call returns.
  virtual void exit() = 0;
  virtual bool exiting() const = 0;
  // The system clipboard; lives as long as the loop.
  virtual std::shared_ptr<Clipboard> clipboard() = 0;
  // The usable area of each display, the primary one first; empty when unknown.
  virtual std::vector<ScreenArea> usable_display_areas() const { return {}; }
  // Physical pixels per logical pixel of the windows it creates.
  virtual double scale_factor() const { return 1.0; }
};

class ApplicationHandler {
 public:
  virtual ~ApplicationHandler() = default;
  virtual void resumed(ActiveEventLoop& loop) = 0;
  virtual void user_wake(ActiveEventLoop& loop) = 0;
  virtual void window_event(ActiveEventLoop& loop, WindowId window, const WindowEvent& event) = 0;
  virtual void about_to_wait(ActiveEventLoop& loop) = 0;
  // The status the program ends with once the loop has returned: 0 unless the
  // application ended it on a failure.
  virtual int exit_code() const { return 0; }
};

}  // namespace tolvan
