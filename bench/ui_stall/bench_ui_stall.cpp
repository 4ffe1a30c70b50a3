// bench_ui_stall [scenario...]: the UI thread's longest stall in each scenario
// (all of them without names), each in a process of its own on a fresh window.
// Needs a display (DISPLAY; Xvfb with LIBGL_ALWAYS_SOFTWARE=1 does). See
// ui_stall.h for what a stall is and bench/README.md for the figures.
#include <SDL.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "app/app_handler.h"
#include "app/draw/git_window_gpu.h"
#include "main/config_file.h"
#include "platform/process.h"
#include "platform/shell/sdl_event_loop.h"
#include "ui_stall.h"

namespace tolvan::bench {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// A function-local static is built on its first call, so each Registration constructed during
// static initialization of another file finds the list already there, whatever order those files
// are initialized in.
std::vector<Scenario>& scenarios() {
  static std::vector<Scenario> all;
  return all;
}

// What the loop does during one call into the program.
const char* call_name(const WindowEvent& event) {
  // The text returned here is matched character for character in timed(), so "drawing a frame"
  // must stay identical in both places.
  return std::visit(
      [](const auto& e) -> const char* {
        using E = std::decay_t<decltype(e)>;
        if constexpr (std::is_same_v<E, RedrawRequested>) return "drawing a frame";
        if constexpr (std::is_same_v<E, Moved>) return "a move";
        if constexpr (std::is_same_v<E, Resized>) return "a resize";
        if constexpr (std::is_same_v<E, CursorMoved>) return "a pointer motion";
        if constexpr (std::is_same_v<E, MouseInput>) return "a press";
        if constexpr (std::is_same_v<E, KeyboardInput>) return "a key";
        return "another window event";
      },
      event);
}

// Wraps App: times every call the loop makes into it, tells the driver when the
// window has settled, and closes the window when the driver is done.
class Probe final : public ApplicationHandler {
 public:
  Probe(App& app, Uint32 wake_type) : app_(app), wake_type_(wake_type) {}

  void resumed(ActiveEventLoop& loop) override {
    timed("the start", [&] { app_.resumed(loop); });
    // The id is known only once the app has made its window; until then it stays 0, and the events
    // the driver pushes carry it so SDL routes them to this window.
    if (Window* window = app_.window()) window_id = static_cast<Uint32>(window->id());
  }
  void user_wake(ActiveEventLoop& loop) override {
    timed("the posted events of a wake", [&] { app_.user_wake(loop); });
  }
  void window_event(ActiveEventLoop& loop, WindowId window, const WindowEvent& event) override {
    // Redraws are counted whether or not measuring is on, because settled below needs at least one
    // frame drawn before any scenario starts.
    if (std::holds_alternative<RedrawRequested>(event)) ++frames_;
    timed(call_name(event), [&] { app_.window_event(loop, window, event); });
  }
  void about_to_wait(ActiveEventLoop& loop) override {
    timed("the pass before waiting", [&] { app_.about_to_wait(loop); });
    // Recomputed after every pass: settled means a tab is open, its refresh has finished and a
    // frame has been drawn.
    if (const GitWindowState* w = app_.git_window())
      settled = w->active_tab.has_value() && !w->view.refreshing && frames_ > 0;
    // The loop's exiting() check keeps later passes from closing the window a second time once the
    // stop has begun.
    if (stop && !loop.exiting()) app_.close_main_window(loop);
  }
  int exit_code() const override { return app_.exit_code(); }

  // Wakes the loop (for the stop): an event the loop takes and drops.
  void wake() const {
    // With ControlFlow::wait the loop sleeps until some event arrives; this event of the
    // registered type makes it run about_to_wait, which then sees stop.
    SDL_Event e{};
    e.type = wake_type_;
    SDL_PushEvent(&e);
  }

  // longest and longest_call never include frame draws; those go only into longest_frame and
  // frames.
  struct Figures {
    Clock::duration longest{};
    std::string longest_call = "nothing";
    Clock::duration longest_frame{};
    long calls = 0;
    long frames = 0;
  };
  Figures figures() {
    // figures_ is written by the loop thread inside timed(), so the copy is taken under the same
    // mutex.
    std::lock_guard lock(mutex_);
    return figures_;
  }

  // These flags are written by the driver's thread and read by the loop's thread, hence atomic.
  std::atomic<bool> measuring{false};
  std::atomic<bool> settled{false};
  std::atomic<bool> stop{false};
  std::atomic<Uint32> window_id{0};

 private:
  template <class F>
  void timed(const char* what, F&& call) {
    // A call counts when it overlaps the scenario's time at all: one that
    // began within it and outlasted it is the very stall looked for.
    const bool began_measured = measuring;
    const Clock::time_point start = Clock::now();
    call();
    const Clock::duration took = Clock::now() - start;
    if (!began_measured && !measuring) return;
    std::lock_guard lock(mutex_);
    ++figures_.calls;
    // A frame's time is mostly the renderer's (bench_frame measures what is
    // ours of it): it is reported beside the stall, not as one.
    if (std::strcmp(what, "drawing a frame") == 0) {
      ++figures_.frames;
      figures_.longest_frame = std::max(figures_.longest_frame, took);
    } else if (took > figures_.longest) {
      figures_.longest = took;
      figures_.longest_call = what;
    }
  }

  App& app_;
  Uint32 wake_type_;
  long frames_ = 0;
  std::mutex mutex_;
  Figures figures_;
};

// Polls the probe's settled flag every 10 ms, returning false once the limit, 60 s by default, has
// passed.
bool Driver::wait_until_settled(std::chrono::seconds limit) {
  const Clock::time_point end = Clock::now() + limit;
  while (!probe_.settled) {
    if (Clock::now() > end) return false;
    std::this_thread::sleep_for(10ms);
  }
  return true;
}

void Driver::measure(bool on) { probe_.measuring = on; }

void Driver::post(ThreadMessage event) { proxy_.post(std::move(event)); }

namespace {

// A hand-built SDL_WINDOWEVENT, queued as if the X server had reported it; data1 and data2 carry
// x, y or width, height depending on the kind.
void push_window_event(Uint32 window, Uint8 kind, int a, int b) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.windowID = window;
  e.window.event = kind;
  e.window.data1 = a;
  e.window.data2 = b;
  SDL_PushEvent(&e);
}

}  // namespace

void Driver::move_window(int x, int y) {
  push_window_event(probe_.window_id, SDL_WINDOWEVENT_MOVED, x, y);
}

void Driver::resize_window(int width, int height) {
  push_window_event(probe_.window_id, SDL_WINDOWEVENT_SIZE_CHANGED, width, height);
}

void Driver::move_pointer(int x, int y) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.windowID = probe_.window_id;
  e.motion.x = x;
  e.motion.y = y;
  SDL_PushEvent(&e);
}

void Driver::every_frame(std::chrono::milliseconds duration, const std::function<void(int)>& step) {
  const Clock::time_point start = Clock::now();
  // One frame is 1 s / 60, about 16.67 ms. Each step sleeps until an absolute time (start + frame
  // × (i+1)), so a slow step does not push later steps back. A late step is followed at once by
  // the next. Over 3 s this gives about 180 steps.
  const auto frame = std::chrono::duration_cast<Clock::duration>(1s) / 60;
  for (int i = 0; Clock::now() - start < duration; ++i) {
    step(i);
    std::this_thread::sleep_until(start + frame * (i + 1));
  }
}

void make_repository(const fs::path& folder) {
  fs::create_directories(folder);
  std::ofstream(folder / "readme.txt") << "a file\n";
  const std::string f = folder.string();
  // The identity is passed with -c on the commit itself, so no git config file is needed.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"-C", f, "init", "-q", "-b", "main"},
        std::vector<std::string>{"-C", f, "add", "readme.txt"},
        std::vector<std::string>{"-C", f, "-c", "user.name=bench", "-c", "user.email=bench@example",
                                 "commit", "-q", "-m", "first"}}) {
    const ProcessResult r = run_process({"git", args, {}});
    if (!r.started || r.exit_code != 0) {
      std::fprintf(stderr, "git %s failed: %s\n", args[2].c_str(), r.err.c_str());
      std::exit(1);
    }
  }
}

void make_git_wrapper(const fs::path& bin, const std::string& script) {
  // The real git is looked up before the wrapper goes on PATH, and its trailing newline is
  // trimmed, so the wrapper's exec runs the real git and not itself.
  const ProcessResult which = run_process({"sh", {"-c", "command -v git"}, {}});
  std::string real = which.out;
  while (!real.empty() && real.back() == '\n') real.pop_back();
  fs::create_directories(bin);
  std::ofstream(bin / "git") << "#!/bin/sh\n" << script << "\nexec '" << real << "' \"$@\"\n";
  // owner_all includes the execute bit the shebang script needs.
  fs::permissions(bin / "git", fs::perms::owner_all);
}

void put_first_on_path(const fs::path& folder) {
  // Falls back to /usr/bin:/bin when PATH is unset.
  const char* path = ::getenv("PATH");
  ::setenv("PATH", (folder.string() + ":" + (path ? path : "/usr/bin:/bin")).c_str(), 1);
}

namespace {

// One scenario in this process: the window, the driver's thread, the figures on
// standard output as "figures <longest µs> <frames> <calls> <longest frame µs> <call>".
int run_scenario(const Scenario& scenario, const fs::path& scratch) {
  ::setenv("XDG_CONFIG_HOME", (scratch / "config").c_str(), 1);
  const std::optional<std::string> start_folder = scenario.prepare(scratch);
  std::expected<std::unique_ptr<SdlEventLoop>, std::string> created = SdlEventLoop::create();
  if (!created) {
    std::fprintf(stderr, "no event loop: %s\n", created.error().c_str());
    return 1;
  }
  std::unique_ptr<SdlEventLoop> loop = std::move(*created);
  // The loop sleeps until an event arrives, which is why Probe::wake is needed for the stop.
  loop->set_control_flow(ControlFlow::wait());
  const Uint32 wake_type = SDL_RegisterEvents(1);
  ThreadMessageChannel channel = loop->make_channel<ThreadMessage>();
  EventLoopProxy proxy(channel);
  AppServices services;
  services.ensure_config = ensure_default_config;
  services.create_gpu = [](Window& window) { return create_git_window_gpu(window); };
  auto app = std::make_unique<App>(channel, start_folder, std::move(services));
  Probe probe(*app, wake_type);
  Driver driver(probe, proxy);
  // The driver runs on its own thread while the loop runs here. When it finishes, it stops
  // measuring, sets stop and wakes the loop so the next pass closes the window and run() returns.
  std::thread drive([&] {
    if (driver.wait_until_settled()) {
      scenario.drive(driver);
    } else {
      std::fprintf(stderr, "the window never showed its first refresh\n");
    }
    driver.measure(false);
    probe.stop = true;
    probe.wake();
  });
  loop->run(probe);
  drive.join();
  // The kill deadline is fixed before teardown. Child processes are asked to end first, then any
  // still running after the grace, such as a wrapper's sleep, are killed.
  const auto kill_at = Clock::now() + kStopGrace;
  terminate_running_processes();
  app.reset();
  loop.reset();
  kill_remaining_processes(kill_at);
  const Probe::Figures f = probe.figures();
  const auto us = [](Clock::duration d) {
    return static_cast<long>(std::chrono::duration_cast<std::chrono::microseconds>(d).count());
  };
  // The parent parses this exact line with sscanf. The call name comes last because it may contain
  // spaces.
  std::printf("figures %ld %ld %ld %ld %s\n", us(f.longest), f.frames, f.calls, us(f.longest_frame),
              f.longest_call.c_str());
  return 0;
}

bool have_program(const std::string& program) {
  // Uses the shell's command -v, which exits 0 only when the program is found on PATH.
  return run_process({"sh", {"-c", "command -v '" + program + "'"}, {}}).exit_code == 0;
}

}  // namespace

}  // namespace tolvan::bench

int main(int argc, char** argv) {
  using namespace tolvan;
  using namespace tolvan::bench;
  std::vector<std::string> args(argv + 1, argv + argc);
  // Child mode, reached when the parent re-runs this binary: --run <name> <scratch>. An unknown
  // name exits 1.
  if (args.size() == 3 && args[0] == "--run") {
    for (const Scenario& s : scenarios())
      if (s.name == args[1]) return run_scenario(s, args[2]);
    return 1;
  }
  if (!::getenv("DISPLAY")) {
    std::fprintf(stderr, "bench_ui_stall needs a display (DISPLAY)\n");
    return 1;
  }
  // The binary re-executes itself through /proc so each scenario gets a fresh process.
  const std::string self = fs::read_symlink("/proc/self/exe").string();
  std::printf("%-18s %12s  %-30s %7s %13s\n", "scenario", "longest stall", "in", "frames",
              "longest frame");
  for (const Scenario& s : scenarios()) {
    // Names given on the command line select scenarios; with none, every scenario runs.
    if (!args.empty() && std::find(args.begin(), args.end(), s.name) == args.end()) continue;
    if (!s.wrapper.empty() && !have_program(s.wrapper.front())) {
      std::printf("%-18s skipped: needs %s\n", s.name.c_str(), s.wrapper.front().c_str());
      continue;
    }
    char pattern[] = "/tmp/bench-ui-stall-XXXXXX";
    const char* scratch = ::mkdtemp(pattern);
    if (!scratch) return 1;
    ProcessSpec child;
    // The wrapper comes first, for example strace with its options, followed by this binary's
    // --run arguments.
    std::vector<std::string> command = s.wrapper;
    command.insert(command.end(), {self, "--run", s.name, scratch});
    child.program = command.front();
    child.args.assign(command.begin() + 1, command.end());
    // A child that never returns is cut off after three minutes and reported as failed.
    child.time_limit = std::chrono::minutes(3);
    const ProcessResult r = run_process(child);
    std::error_code ec;
    fs::remove_all(scratch, ec);
    long longest = 0, frames = 0, calls = 0, frame = 0;
    char call[128] = {};
    // The search starts at "figures " because a wrapper or the app may print other output first.
    // %127[^\n] takes the rest of the line and fits the 128-byte buffer.
    const std::size_t at = r.out.find("figures ");
    if (r.exit_code != 0 || at == std::string::npos ||
        std::sscanf(r.out.c_str() + at, "figures %ld %ld %ld %ld %127[^\n]", &longest, &frames,
                    &calls, &frame, call) != 5) {
      std::printf("%-18s failed (status %d): %s\n", s.name.c_str(), r.exit_code, r.err.c_str());
      continue;
    }
    std::printf("%-18s %9.1f ms  %-30s %7ld %10.1f ms\n", s.name.c_str(), longest / 1000.0, call,
                frames, frame / 1000.0);
    std::printf("  %s\n", s.what.c_str());
  }
  return 0;
}
