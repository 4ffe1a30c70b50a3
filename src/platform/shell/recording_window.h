/*
 * Provides fakes of the window, clipboard and event loop for tests.
 * RecordingEventLoop::create_window numbers windows from 1 in creation order and records their
 * attributes in created and a raw pointer in windows, while ownership goes to the caller. Tests
 * steer the code under test through plain fields such as fail_windows, refuse, minimized or
 * usable_areas, and read the calls lists afterwards. Most setters also update the field the
 * matching getter reads, so the fake then answers as a window would; set_inner_size and set_icon
 * only record.
 */
#pragma once
// Recording fakes of the shell for tests of the windows and the application:
// every call is kept in `calls` (as "name" or "name arg..."), and the state a
// real window would report is plain fields the test sets.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/shell/event_loop.h"

namespace tolvan {

class RecordingWindow final : public Window {
 public:
  // The default id 1 is the id the recording loop gives the first window it creates.
  explicit RecordingWindow(WindowId id = 1) : window_id(id) {}

  WindowId window_id;
  std::vector<std::string> calls;
  std::string title;
  PhysicalSize size{800, 600};
  PhysicalPosition position{};
  double scale = 1.0;
  // Only set_minimized and set_maximized change minimized and maximized; focused and visible
  // change only when the test sets them.
  bool minimized = false, maximized = false, focused = false, visible = true;
  CursorIcon cursor = CursorIcon::Default;
  HitTestFunction hit_test;
  std::optional<PhysicalSize> minimum_size;
  int redraw_requests = 0;

  WindowId id() const override { return window_id; }
  void set_title(const std::string& t) override {
    title = t;
    calls.push_back("set_title " + t);
  }
  void set_icon(const Icon&) override { calls.push_back("set_icon"); }
  PhysicalSize inner_size() const override { return size; }
  // The size is only recorded: inner_size keeps reporting size until the test changes it.
  void set_inner_size(double w, double h) override {
    calls.push_back("set_inner_size " + std::to_string(w) + " " + std::to_string(h));
  }
  void set_minimum_size(PhysicalSize m) override {
    minimum_size = m;
    calls.push_back("set_minimum_size " + std::to_string(m.width) + " " + std::to_string(m.height));
  }
  PhysicalPosition outer_position() const override { return position; }
  void set_outer_position(PhysicalPosition p) override {
    position = p;
    calls.push_back("set_outer_position " + std::to_string(p.x) + " " + std::to_string(p.y));
  }
  double scale_factor() const override { return scale; }
  void set_minimized(bool m) override {
    minimized = m;
    calls.push_back(m ? "minimize" : "unminimize");
  }
  bool is_minimized() const override { return minimized; }
  void set_maximized(bool m) override {
    maximized = m;
    calls.push_back(m ? "maximize" : "restore");
  }
  bool is_maximized() const override { return maximized; }
  void focus_window() override { calls.push_back("focus_window"); }
  bool has_focus() const override { return focused; }
  bool is_visible() const override { return visible; }
  void set_cursor(CursorIcon icon) override {
    cursor = icon;
    // The cursor is recorded by its enum value, so the expected text follows the order of
    // CursorIcon.
    calls.push_back("set_cursor " + std::to_string(static_cast<int>(icon)));
  }
  // The function is kept but not recorded in calls; a test can invoke hit_test itself to see what
  // area the window reports.
  void set_hit_test(HitTestFunction f) override { hit_test = std::move(f); }
  void request_redraw() override {
    ++redraw_requests;
    calls.push_back("request_redraw");
  }
  // native is null by default, so GlContext::create refuses the window and
  // GlSurface::begin_drawing returns false.
  void* native_handle() const override { return native; }
  // A system window a test lends to draw on (GL tests); none otherwise.
  void* native = nullptr;
};

class RecordingClipboard final : public Clipboard {
 public:
  std::optional<std::string> text;
  // When set, set_text fails and leaves text unchanged, like a system clipboard that refuses the
  // text.
  bool refuse = false;
  std::optional<std::string> get_text() override { return text; }
  bool set_text(const std::string& t) override {
    if (refuse) return false;
    text = t;
    return true;
  }
};

class RecordingEventLoop final : public ActiveEventLoop {
 public:
  ControlFlow flow = ControlFlow::wait();
  bool exit_requested = false;
  bool fail_windows = false;
  std::vector<WindowAttributes> created;
  // The windows handed out, still owned by whoever asked for them.
  std::vector<RecordingWindow*> windows;
  // The same object is handed out by every clipboard() call, so the test reads what the code under
  // test wrote.
  std::shared_ptr<RecordingClipboard> recording_clipboard = std::make_shared<RecordingClipboard>();

  CreatedWindow create_window(const WindowAttributes& a) override {
    // A refused window records nothing, so ids stay consecutive among the windows actually made.
    if (fail_windows) return std::unexpected("window creation failed");
    created.push_back(a);
    // Ids are 1-based positions in created, so each window made gets a different one.
    auto w = std::make_unique<RecordingWindow>(static_cast<WindowId>(created.size()));
    w->title = a.title;
    // The pointer stays usable only while the caller keeps the window it was handed.
    windows.push_back(w.get());
    return w;
  }
  void set_control_flow(ControlFlow f) override { flow = f; }
  ControlFlow control_flow() const override { return flow; }
  void exit() override { exit_requested = true; }
  bool exiting() const override { return exit_requested; }
  std::shared_ptr<Clipboard> clipboard() override { return recording_clipboard; }
  std::vector<ScreenArea> usable_areas;
  double scale = 1.0;
  // How often the display server was asked for the displays.
  mutable int display_queries = 0;
  std::vector<ScreenArea> usable_display_areas() const override {
    ++display_queries;
    return usable_areas;
  }
  double scale_factor() const override { return scale; }
};

}  // namespace tolvan
