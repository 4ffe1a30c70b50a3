#pragma once
// End-to-end harness: the real tolvan binary on an X server of the test's own
// with the openbox window manager, driven as a user would with xdotool.
//
// The program runs in a network namespace of its own (with its loopback up), so
// its single-instance port never meets another copy running on this machine and
// a test never hands its folder to a stranger. That needs the right to make a
// namespace (root, as CI runs); without it, or without the X tools, a test skips
// with the reason `EndToEnd::skip_reason` gives.
//
//   testing::EndToEnd e2e;
//   if (auto why = e2e.skip_reason()) GTEST_SKIP() << *why;
//   testing::RunningProgram program;
//   ASSERT_TRUE(program.start({.args = {repo.path()}, .config_home = config.root()}));
//   ASSERT_TRUE(program.wait_for_window("^tolvan - repo$"));
//   ASSERT_TRUE(program.wait_for_mark("history_frame"));  // the first refresh is drawn
//   program.press(40, 60);                       // window coordinates, physical px
//   program.close();                             // wmctrl -c: the system's close request
//   EXPECT_EQ(program.wait_exit(std::chrono::seconds(5)), 0);
//
// A second start that is to hand its folder to the first runs in the first's
// namespace: `.network_of = program.pid()`.
#include <fcntl.h>
#include <net/if.h>
#include <sched.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "gfx/image.h"
#include "support/files.h"
#include "support/poll_until.h"
#include "support/scratch_dir.h"
#include "support/x_display.h"

namespace tolvan::testing {

using namespace std::chrono_literals;

// Standard output of a shell command line (empty when it fails).
inline std::string shell_output(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r")) {
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    pclose(pipe);
  }
  return out;
}

inline bool have_program(const char* program) {
  return std::system((std::string("command -v ") + program + " >/dev/null 2>&1").c_str()) == 0;
}

// A new network namespace with its loopback interface up, for the calling
// process only. False when the process may not make one.
inline bool enter_private_network() {
  if (unshare(CLONE_NEWNET) != 0) return false;
  const int s = socket(AF_INET, SOCK_DGRAM, 0);
  if (s < 0) return false;
  ifreq request{};
  std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
  bool up = ioctl(s, SIOCGIFFLAGS, &request) == 0;
  request.ifr_flags |= IFF_UP | IFF_RUNNING;
  up = up && ioctl(s, SIOCSIFFLAGS, &request) == 0;
  close(s);
  return up;
}

// The file that stands for the network namespace of process `pid`.
inline std::string network_namespace_of(pid_t pid) {
  return "/proc/" + std::to_string(pid) + "/ns/net";
}

// Moves the calling process into the network namespace `path` names (see
// network_namespace_of). False when it may not.
inline bool join_network(const char* path) {
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool joined = setns(fd, CLONE_NEWNET) == 0;
  close(fd);
  return joined;
}

// Whether this process may run a child in a private network namespace.
inline bool can_use_private_network() {
  const pid_t child = fork();
  if (child < 0) return false;
  if (child == 0) _exit(enter_private_network() ? 0 : 1);
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The test's own X server and window manager, made the process's DISPLAY.
class EndToEnd {
 public:
  EndToEnd() {
    for (const char* tool : {"Xvfb", "openbox", "xdotool", "wmctrl", "import", "xdpyinfo"})
      if (!have_program(tool)) {
        skip_ = std::string("needs ") + tool;
        return;
      }
    if (!can_use_private_network()) {
      skip_ = "needs a private network namespace for the single-instance port (run as root)";
      return;
    }
    display_.emplace(true);
    if (!display_->ok()) skip_ = display_->error();
  }

  // Why the test cannot run here, or none.
  const std::optional<std::string>& skip_reason() const { return skip_; }

 private:
  std::optional<std::string> skip_;
  std::optional<OwnDisplay> display_;
};

struct ProgramOptions {
  std::vector<std::string> args{};                         // after the program's name
  std::filesystem::path config_home{};                     // XDG_CONFIG_HOME
  std::vector<std::pair<std::string, std::string>> env{};  // further variables (TOLVAN_TRACE too)
  std::string path_prefix{};            // a folder put first on PATH (stub programs), or empty
  std::filesystem::path stderr_file{};  // where standard error goes, or empty for ours
  // A process whose network namespace the program shares (a later start beside
  // a running program, or a program beside a holder of its port); 0: its own.
  pid_t network_of = 0;
};

struct WindowGeometry {
  int x = 0, y = 0, width = 0, height = 0;
};

// The real program, started in its own process group and network namespace.
// It writes its timing marks (TOLVAN_TRACE, platform/trace.h) to a file of the
// harness's, so a test can wait for what the program has done instead of
// sleeping: "first_frame" (the Git window is drawn), "history_rows_frame" (History
// draws rows: a preview's, before the refresh ends), "history_frame" (a History
// with commits is drawn with no refresh running: the first refresh has arrived,
// File Status and the side panel hold it too), "button" and "key" (a
// mouse button or key event handled), "about_to_wait" (a pass of the event loop
// has ended: what it handled is drawn), and time what it did:
// "processes_stopping" and "processes_ended" enclose the exit's wait for the
// gits it started.
class RunningProgram {
 public:
  RunningProgram() = default;
  RunningProgram(const RunningProgram&) = delete;
  RunningProgram& operator=(const RunningProgram&) = delete;
  ~RunningProgram() {
    if (pid_ > 0 && !status_) {
      kill(-pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }

  static std::string binary() { return std::string(TOLVAN_BINARY_DIR) + "/src/main/tolvan"; }

  bool start(const ProgramOptions& options) {
    const std::string network =
        options.network_of > 0 ? network_namespace_of(options.network_of) : std::string();
    trace_ = trace_dir_.path() / "trace";
    for (const auto& [name, value] : options.env)
      if (name == "TOLVAN_TRACE") trace_ = value;
    const pid_t child = fork();
    if (child < 0) return false;
    if (child == 0) {
      setpgid(0, 0);
      if (!network.empty()) {
        if (!join_network(network.c_str())) _exit(126);
      } else if (!enter_private_network()) {
        _exit(126);
      }
      if (!options.config_home.empty()) setenv("XDG_CONFIG_HOME", options.config_home.c_str(), 1);
      // The tests' git environment (support/git_environment.h) is inherited.
      setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
      setenv("TOLVAN_TRACE", trace_.c_str(), 1);
      for (const auto& [name, value] : options.env) setenv(name.c_str(), value.c_str(), 1);
      if (!options.path_prefix.empty()) {
        const char* path = std::getenv("PATH");
        const std::string joined = options.path_prefix + ":" + (path ? path : "/usr/bin:/bin");
        setenv("PATH", joined.c_str(), 1);
      }
      if (!options.stderr_file.empty())
        if (!std::freopen(options.stderr_file.c_str(), "w", stderr)) _exit(125);
      std::vector<std::string> argv{binary()};
      argv.insert(argv.end(), options.args.begin(), options.args.end());
      std::vector<char*> raw;
      for (std::string& a : argv) raw.push_back(a.data());
      raw.push_back(nullptr);
      execv(raw[0], raw.data());
      _exit(127);
    }
    setpgid(child, child);
    pid_ = child;
    return true;
  }

  pid_t pid() const { return pid_; }

  // Starts the program, waits until its Git window ("tolvan - <folder>") shows,
  // and gives it the focus. False when it does not start, ends, or shows no
  // window within 20 s.
  bool start_git_window(const ProgramOptions& options) {
    if (!start(options) || !wait_for_window("^tolvan - ") || ended()) return false;
    activate();
    return true;
  }

  // A timing mark: its name and when the program wrote it, on the monotonic
  // clock the program reads (comparable only with its other marks).
  struct Mark {
    std::string name;
    std::chrono::nanoseconds at{};
  };

  // The timing marks written so far, in order (a line being written is left out).
  std::vector<Mark> mark_lines() const {
    std::vector<Mark> found;
    const std::string text = read_file(trace_);
    for (std::size_t at = 0; at < text.size();) {
      const std::size_t end = text.find('\n', at);
      if (end == std::string::npos) break;
      const std::size_t blank = std::min(text.find(' ', at), end);
      found.push_back({text.substr(at, blank - at),
                       std::chrono::nanoseconds(std::atoll(text.c_str() + blank))});
      at = end + 1;
    }
    return found;
  }

  // The names of the timing marks written so far, in order.
  std::vector<std::string> marks() const {
    std::vector<std::string> names;
    for (Mark& mark : mark_lines()) names.push_back(std::move(mark.name));
    return names;
  }

  // When the program last wrote the mark `name`.
  std::optional<std::chrono::nanoseconds> mark_time(std::string_view name) const {
    std::optional<std::chrono::nanoseconds> found;
    for (const Mark& mark : mark_lines())
      if (mark.name == name) found = mark.at;
    return found;
  }

  // Waits until, after the first `skip` marks, the marks `sequence` have been
  // written in that order (others may come between); false when they have not
  // within `limit`.
  bool wait_for_marks(const std::vector<std::string_view>& sequence, std::size_t skip = 0,
                      std::chrono::milliseconds limit = 20s) const {
    return poll_until(
        [&] {
          const std::vector<std::string> names = marks();
          std::size_t found = 0;
          for (std::size_t i = skip; i < names.size() && found < sequence.size(); ++i)
            if (names[i] == sequence[found]) ++found;
          return found == sequence.size();
        },
        limit);
  }

  // The same for one mark, written at any time.
  bool wait_for_mark(std::string_view name, std::chrono::milliseconds limit = 20s) const {
    return wait_for_marks({name}, 0, limit);
  }

  // Waits until a refresh that began after the first `skip` marks has ended,
  // the window has taken in what it found (a wake after its end) and drawn a
  // frame after that. Take `skip` from marks() before what asks for the refresh.
  bool wait_for_refresh(std::size_t skip, std::chrono::milliseconds limit = 20s) const {
    return wait_for_marks(
        {"refresh_begin", "refresh_end", "user_wake", "frame_begin", "about_to_wait"}, skip, limit);
  }

  // Waits until, after the first `skip` marks, the program has handled `buttons`
  // mouse-button events and `keys` key events and then ended a pass of its loop,
  // so every frame they asked for is drawn. False when that does not happen
  // within `limit`, or the program ends first.
  bool wait_for_input(std::size_t skip, std::size_t buttons, std::size_t keys,
                      std::chrono::milliseconds limit = 20s) const {
    bool drawn = false;
    poll_until(
        [&] {
          const std::vector<std::string> names = marks();
          std::size_t b = 0, k = 0;
          for (std::size_t i = skip; i < names.size(); ++i) {
            if (b >= buttons && k >= keys && names[i] == "about_to_wait") return drawn = true;
            if (names[i] == "button") ++b;
            if (names[i] == "key") ++k;
          }
          return gone();
        },
        limit);
    return drawn;
  }

  // Waits until a pass of the event loop has ended after the last `name` mark
  // written so far: what the program did at that mark is drawn.
  bool wait_for_pass_after_last(std::string_view name,
                                std::chrono::milliseconds limit = 20s) const {
    const std::vector<std::string> names = marks();
    std::size_t last = 0;
    for (std::size_t i = 0; i < names.size(); ++i)
      if (names[i] == name) last = i + 1;
    return wait_for_marks({"about_to_wait"}, last, limit);
  }

  // press() and waits until the program has handled both of its button events
  // and drawn what they changed; false when it has not within 20 s.
  bool press_drawn(int x, int y, int button = 1) const {
    const std::size_t skip = marks().size();
    press(x, y, button);
    return wait_for_input(skip, 2, 0);
  }

  // key() and type(), waiting the same way for every key event they send.
  bool key_drawn(const std::string& keys) const {
    const std::size_t skip = marks().size();
    key(keys);
    return wait_for_input(skip, 0, key_events(keys));
  }
  bool type_drawn(const std::string& text) const {
    const std::size_t skip = marks().size();
    type(text);
    return wait_for_input(skip, 0, typed_key_events(text));
  }

  // The key events xdotool sends for `keys` ("ctrl+s Return"): each key of a
  // chord goes down and comes up.
  static std::size_t key_events(std::string_view keys) {
    std::size_t n = 0;
    bool in_chord = false;
    for (char c : keys) {
      if (c == ' ') {
        in_chord = false;
      } else if (!in_chord || c == '+') {
        in_chord = true;
        n += 2;
      }
    }
    return n;
  }

  // The same for `text` typed on the US layout: a character that needs Shift
  // brings Shift's own two events.
  static std::size_t typed_key_events(std::string_view text) {
    std::size_t n = 0;
    for (char c : text)
      n += (c >= 'A' && c <= 'Z') || std::string_view("~!@#$%^&*()_+{}|:\"<>?").contains(c) ? 4 : 2;
    return n;
  }

  // Whether the program has ended (its status is then kept).
  bool ended() {
    if (status_) return true;
    int status = 0;
    if (pid_ > 0 && waitpid(pid_, &status, WNOHANG) == pid_) status_ = status;
    return status_.has_value();
  }

  // Whether the program has ended, without taking its status.
  bool gone() const {
    if (status_) return true;
    siginfo_t info{};
    return pid_ > 0 &&
           waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
           info.si_pid == pid_;
  }

  // The exit code once ended by exit, or none (still running, or ended by a signal).
  std::optional<int> exit_code() {
    if (!ended() || !WIFEXITED(*status_)) return std::nullopt;
    return WEXITSTATUS(*status_);
  }

  // Waits for the program to end; its exit code, or none when it did not end in
  // time or was ended by a signal.
  std::optional<int> wait_exit(std::chrono::milliseconds limit) {
    poll_until([&] { return ended(); }, limit);
    return exit_code();
  }

  // Waits for a visible window whose name matches the extended regular expression
  // `title` and makes it the one presses go to.
  bool wait_for_window(const std::string& title, std::chrono::milliseconds limit = 20s) {
    return poll_until(
               [&] {
                 if (ended()) return true;
                 const std::string ids =
                     shell_output("xdotool search --onlyvisible --name '" + title + "'");
                 if (ids.empty()) return false;
                 window_ = ids.substr(0, ids.find('\n'));
                 return true;
               },
               limit, 100ms) &&
           !window_.empty();
  }

  const std::string& window() const { return window_; }

  // The window's client area on the screen, from the X server.
  WindowGeometry geometry() const {
    WindowGeometry g;
    const std::string text = shell_output("xdotool getwindowgeometry --shell " + window_);
    auto read = [&](const char* key, int& into) {
      const std::string tag = std::string(key) + "=";
      const size_t at = text.find(tag);
      if (at != std::string::npos) into = std::atoi(text.c_str() + at + tag.size());
    };
    read("X", g.x);
    read("Y", g.y);
    read("WIDTH", g.width);
    read("HEIGHT", g.height);
    return g;
  }

  // A real press and release of `button` at (x, y) in the window's client area:
  // the pointer moves there, the button goes down, a short pause, and up.
  void press(int x, int y, int button = 1) const {
    const WindowGeometry g = geometry();
    move_to(g.x + x, g.y + y);
    run("xdotool mousedown " + std::to_string(button));
    std::this_thread::sleep_for(80ms);
    run("xdotool mouseup " + std::to_string(button));
  }

  // A double press: a press at (x, y), then one at (second_x, y), sent by one
  // xdotool run. Between separate runs, the window's geometry and the pointer's
  // place are asked of the server by more processes, which on a busy machine
  // took longer than the half second a double press allows.
  void double_press(int x, int y, int second_x) const {
    const WindowGeometry g = geometry();
    move_to(g.x + x, g.y + y);
    const std::string second = std::to_string(g.x + second_x) + " " + std::to_string(g.y + y);
    run("xdotool mousedown 1 sleep 0.08 mouseup 1 mousemove " + second +
        " mousedown 1 sleep 0.08 mouseup 1");
  }

  // A real drag: the button goes down at (x, y) in the window, the pointer moves
  // to (to_x, to_y) in steps at a hand's pace, and the button comes up there.
  // Waits until the program has handled both button events and drawn what they
  // changed; false when it has not within 20 s.
  bool drag(int x, int y, int to_x, int to_y) const {
    const WindowGeometry g = geometry();
    const std::size_t skip = marks().size();
    move_to(g.x + x, g.y + y);
    run("xdotool mousedown 1");
    std::this_thread::sleep_for(80ms);
    constexpr int kSteps = 8;
    for (int i = 1; i <= kSteps; ++i) {
      run("xdotool mousemove " + std::to_string(g.x + x + (to_x - x) * i / kSteps) + " " +
          std::to_string(g.y + y + (to_y - y) * i / kSteps));
      std::this_thread::sleep_for(30ms);
    }
    std::this_thread::sleep_for(80ms);
    run("xdotool mouseup 1");
    return wait_for_input(skip, 2, 0);
  }

  // Asks the window manager for a client size and waits until the window stops
  // changing and, when its size changed, the program has drawn the new size.
  WindowGeometry resize_to(int width, int height) const {
    const WindowGeometry before = geometry();
    const std::size_t skip = marks().size();
    run("xdotool windowsize " + window_ + " " + std::to_string(width) + " " +
        std::to_string(height));
    WindowGeometry last = geometry();
    poll_until(
        [&] {
          const WindowGeometry now = geometry();
          const bool still = now.width == last.width && now.height == last.height;
          last = now;
          return still;
        },
        3s, 300ms);
    if (last.width != before.width || last.height != before.height) {
      wait_for_marks({"resized"}, skip);
      wait_for_pass_after_last("resized");
    }
    return last;
  }

  // Moves the pointer to (x, y) on the screen and waits until the server has it
  // there. (xdotool's own --sync waits for a motion, which never comes when the
  // pointer is already at the place.)
  static void move_to(int x, int y) {
    const std::string at = "x:" + std::to_string(x) + " y:" + std::to_string(y) + " ";
    run("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y));
    poll_until([&] { return shell_output("xdotool getmouselocation").starts_with(at); }, 2s, 10ms);
  }

  // Keys to the focused window, in xdotool's key names ("ctrl+s", "Return").
  static void key(const std::string& keys) { run("xdotool key --delay 30 " + keys); }
  static void type(const std::string& text) { run("xdotool type --delay 20 -- '" + text + "'"); }

  // Gives the window the input focus and raises it.
  void activate() const { run("xdotool windowactivate --sync " + window_); }

  // The system's close request, as a window manager sends it.
  void close() const { run("wmctrl -i -c " + window_); }

  // The whole screen as an image (also saved at `path` for a person to look at).
  // Taken into a file of this process's own and then renamed to `path`, so a
  // test program beside this one saving a picture of the same name never hands
  // this one a half-written file.
  static std::optional<RgbaImage> screenshot(const std::filesystem::path& path) {
    const std::filesystem::path own = path.string() + "." + std::to_string(getpid()) + ".png";
    if (std::system(("import -window root '" + own.string() + "' >/dev/null 2>&1").c_str()) != 0)
      return std::nullopt;
    const std::string text = read_file(own);
    std::error_code ignored;
    std::filesystem::rename(own, path, ignored);
    return decode_png(std::span(reinterpret_cast<const unsigned char*>(text.data()), text.size()));
  }

  // Where a test saves its screenshots: the build folder.
  static std::filesystem::path shot_path(const std::string& name) {
    return std::filesystem::path(TOLVAN_BINARY_DIR) / (name + ".png");
  }

  static int run(const std::string& command) {
    return std::system((command + " >/dev/null 2>&1").c_str());
  }

 private:
  pid_t pid_ = -1;
  std::optional<int> status_;
  std::string window_;
  ScratchDir trace_dir_;
  std::filesystem::path trace_;
};

// Pixels of the window's rectangle [x0, x1) × [y0, y1) whose colour is not the
// rectangle's most common one: text or marks drawn on a plain background.
inline int ink(const RgbaImage& shot, const WindowGeometry& g, int x0, int y0, int x1, int y1) {
  std::map<std::uint32_t, int> counts;
  auto pixel = [&](int x, int y) -> std::optional<std::uint32_t> {
    const int sx = g.x + x, sy = g.y + y;
    if (sx < 0 || sy < 0 || sx >= static_cast<int>(shot.width) ||
        sy >= static_cast<int>(shot.height))
      return std::nullopt;
    const std::uint8_t* p = shot.at(static_cast<std::uint32_t>(sx), static_cast<std::uint32_t>(sy));
    return (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2];
  };
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x)
      if (const auto c = pixel(x, y)) ++counts[*c];
  if (counts.empty()) return 0;
  const auto background = std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) {
                            return a.second < b.second;
                          })->first;
  int n = 0;
  for (const auto& [colour, count] : counts)
    if (colour != background) n += count;
  return n;
}

}  // namespace tolvan::testing
