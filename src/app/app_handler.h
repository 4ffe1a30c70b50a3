#pragma once
// App: the event loop's handler, owning the Git window on the UI thread. It opens
// the window on the first resume, drains the worker threads' ThreadMessages on every
// wake, routes window events to the Git window or the configuration editor, and
// plans each wait.
#include <chrono>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/editor_lifecycle.h"
#include "app/events/thread_message.h"
#include "app/model/config_editor_host.h"
#include "app/model/git_window_state.h"
#include "app/session/session_writer.h"
#include "config/config_reloads.h"
#include "config/load_config.h"
#include "config/pending_config.h"
#include "platform/shell/event_loop.h"

namespace tolvan {

class EarlyRefresh;
class EarlyRefreshJobs;

struct GitWindowGpu;
struct GitWindowText;
class GitWindowUiFont;
class Launcher;

// What the program around App lends it. The two background threads live with the
// program's entry, so they come in as callbacks; the ports are the real ones when
// left null (tests put their fakes here).
struct AppServices {
  // Called once, when the loop first goes to wait (the first frame drawn).
  std::function<void(EventLoopProxy)> spawn_update_check;
  std::function<void(EventLoopProxy)> spawn_config_watcher;
  EnsureConfigFile ensure_config;
  // The GPU side of a new window; none runs the window without drawing, which
  // only tests want. The error ends the program unless `require_gpu` is off.
  std::function<std::expected<std::unique_ptr<GitWindowGpu>, std::string>(Window&)> create_gpu;
  bool require_gpu = true;
  // Text built with fixed-advance fonts when set (tests).
  bool fixed_advance_fonts = false;
  Clock* clock = nullptr;
  JobStarter* jobs = nullptr;
  FolderPicker* folder_picker = nullptr;
  // Where the window's session writer reads and writes session.json; none is
  // the file at session_path().
  std::optional<SessionStorage> session_storage;
  Launcher* launcher = nullptr;
  // The first refresh, already running (the program starts it before the
  // window); none runs every refresh through the job starter.
  std::shared_ptr<EarlyRefresh> early_refresh;
  // init.lua as started before the event loop (the early refresh needs it too),
  // so it runs once; none starts the load on the first resume. The window waits
  // for it at most until its deadline, then goes on with the defaults.
  std::optional<PendingConfig> config;
};

// One posted event applied to the Git window; ends with a redraw request.
void handle_thread_message(GitWindowState& w, const ConfigEditorHost& host, ThreadMessage event);

// Where a left press belongs to the window system: the resize border, and the
// empty part of the tab strip for a move.
HitTestResult git_window_hit_test(const GitWindowState& w, double x, double y);

// The minimum size the Git window is given: the least size at which the layout
// shows every File Status header button (for the window's scale and title band,
// with the side panel giving way to its narrowest), but never more than the largest display's
// usable area, so the window always fits a display (a huge title band or scale gives way).
PhysicalSize git_window_minimum(const GitWindowState& w, std::span<const ScreenArea> displays);

// How long the exit waits for session.json's last write, once the window is
// gone. A write takes milliseconds on a working disk, and a sleeping one spins up
// within a few seconds; a disk stalled past this is hung, and the process ends
// without the write: the file written before stays whole (it is only ever
// replaced by a rename), the port is free for the next start, and nobody waits
// on a process with no window.
inline constexpr std::chrono::seconds kSessionWriteAtExit{5};

class App final : public ApplicationHandler {
 public:
  App(ThreadMessageChannel channel, std::optional<std::string> start_folder, AppServices services);
  ~App() override;
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  void resumed(ActiveEventLoop& loop) override { start_main_window(loop); }
  void user_wake(ActiveEventLoop& loop) override;
  void window_event(ActiveEventLoop& loop, WindowId window, const WindowEvent& event) override {
    handle_window_event(loop, window, event);
  }
  void about_to_wait(ActiveEventLoop& loop) override { plan_next_wake(loop); }
  int exit_code() const override { return exit_code_; }

  // Only the first call does anything.
  void start_main_window(ActiveEventLoop& loop);
  // Dropped while there is no Git window.
  void handle_thread_message(ActiveEventLoop& loop, ThreadMessage event);
  void handle_window_event(ActiveEventLoop& loop, WindowId window, const WindowEvent& event);
  void plan_next_wake(ActiveEventLoop& loop);
  // The orderly shut-down: an editor with unsaved edits may keep both windows
  // open; otherwise the editor closes, the session is stored and the loop ends.
  void close_main_window(ActiveEventLoop& loop);
  // The program cannot go on: `message` goes to standard error after "tolvan: ",
  // the loop ends and the program's status is 1. Only App ends the program
  // (besides main); whatever should be stored is stored by the caller first.
  void end_with_error(ActiveEventLoop& loop, const std::string& message);

  // Waits until session.json holds everything the window gave its writer, at
  // most until `deadline`; false when that passed first. The exit waits so, for
  // kSessionWriteAtExit.
  bool finish_session_writes(std::chrono::steady_clock::time_point deadline);

  // The Git window's state; null before the first resume.
  GitWindowState* git_window() { return state_.get(); }
  Window* window() { return window_.get(); }

 private:
  void handle_git_window_event(ActiveEventLoop& loop, const WindowEvent& event);
  void handle_editor_event(ActiveEventLoop& loop, const WindowEvent& event);
  // Gives the window the minimum size the layout needs now (it changes with the
  // scale and the title band), when that differs from the one it has. The
  // displays are asked again only when `displays_may_differ` (asking is a round
  // trip to the display server, too dear for every wheel notch and redraw).
  void sync_minimum_size(ActiveEventLoop& loop, bool displays_may_differ = true);
  ConfigEditorHost host();

  ThreadMessageChannel channel_;
  EventLoopProxy proxy_;
  std::optional<std::string> start_folder_;
  AppServices services_;
  bool started_ = false;
  int exit_code_ = 0;

  // Real ports where the services lend none.
  std::unique_ptr<Clock> own_clock_;
  std::unique_ptr<JobStarter> own_jobs_;
  std::unique_ptr<EarlyRefreshJobs> early_jobs_;
  std::unique_ptr<SessionWriter> session_writer_;
  std::unique_ptr<FolderPicker> own_picker_;
  std::unique_ptr<Launcher> own_launcher_;
  std::unique_ptr<CommitDraft> commit_draft_;

  // Declared in the order they are built; destroyed editor first (with the
  // state), then text, GPU and the window last.
  std::unique_ptr<Window> window_;
  std::unique_ptr<GitWindowGpu> gpu_;
  std::unique_ptr<GitWindowText> text_;
  std::unique_ptr<GitWindowUiFont> ui_font_;
  std::unique_ptr<GitWindowState> state_;
  std::optional<PhysicalSize> minimum_size_;  // the one the window was given
  std::vector<ScreenArea> displays_;          // the usable areas last asked for
  // init.lua's loads after start-up, set with the Git window.
  std::unique_ptr<ConfigReloads> config_loads_;
};

}  // namespace tolvan
