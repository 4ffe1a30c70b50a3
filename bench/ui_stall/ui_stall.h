#pragma once
// The UI thread's longest stall, measured on the real application under the real
// SDL event loop (Xvfb, Mesa): a probe wraps App and times every call the loop
// makes into it, while a scenario drives the window from a thread of its own as
// the rest of the world would (a second start handing over a folder, a window
// manager moving the window, the pointer moving over it).
//
// A stall is the longest single call from the event loop into the program while
// a scenario runs: handling one window event, the posted events of one wake, or
// the pass before waiting. During a call the loop takes no event and draws
// nothing, whatever waits. Drawing a frame is a call too; its longest is
// reported beside the stall, since under a software renderer most of it is the
// renderer's own.
//
// Each scenario is one file, scenario_<name>.cpp, that registers a Scenario at
// namespace scope (see scenario_open_hung_git.cpp); CMake picks every such file
// up. Each runs in a process of its own, under the command its `wrapper` names.
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/events/thread_message.h"

namespace tolvan::bench {

class Probe;

// What a scenario's thread drives the running window with.
class Driver {
 public:
  Driver(Probe& probe, EventLoopProxy proxy) : probe_(probe), proxy_(std::move(proxy)) {}

  // Waits until the window shows its tab's first refresh (false after `limit`).
  bool wait_until_settled(std::chrono::seconds limit = std::chrono::seconds(60));
  // Counts the calls into the program from now until measure(false).
  void measure(bool on);
  // A ThreadMessage, as the program's own threads post them (a second start's
  // folder: ThreadMessage::OpenFolder).
  void post(ThreadMessage event);
  // Window events as the X server reports them to SDL, queued for the loop.
  void move_window(int x, int y);
  void resize_window(int width, int height);
  void move_pointer(int x, int y);
  // Calls `step` with 0, 1, 2, … once a 60 Hz frame for `duration`.
  void every_frame(std::chrono::milliseconds duration, const std::function<void(int)>& step);

 private:
  Probe& probe_;
  EventLoopProxy proxy_;
};

struct Scenario {
  std::string name;  // on the command line
  std::string what;  // one line for the report
  // The command the scenario's process runs under (strace to slow a system
  // call down), none for none; a scenario whose wrapper is missing is skipped.
  std::vector<std::string> wrapper;
  // In the scenario's process, before the window exists: scratch files under
  // `scratch`, environment (PATH, XDG_CONFIG_HOME). Gives the start folder.
  std::function<std::optional<std::string>(const std::filesystem::path& scratch)> prepare;
  // On a thread of its own while the window runs; the window closes after it.
  std::function<void(Driver&)> drive;
};

// Every registered scenario, in registration order.
std::vector<Scenario>& scenarios();

// A scenario file defines one of these at namespace scope.
struct Registration {
  explicit Registration(Scenario scenario) { scenarios().push_back(std::move(scenario)); }
};

// Helpers for scenarios.
// A git repository at `folder` with one commit; ends the process on failure.
void make_repository(const std::filesystem::path& folder);
// A "git" in `bin` that runs `script` (a shell text; "$@" are git's arguments)
// and then the real git; prepend `bin` to PATH to use it.
void make_git_wrapper(const std::filesystem::path& bin, const std::string& script);
// Puts `folder` first on PATH.
void put_first_on_path(const std::filesystem::path& folder);

}  // namespace tolvan::bench
