#pragma once
// Test helper: an X server of the test's own (Xvfb on a free display number),
// optionally with the openbox window manager, made the process's DISPLAY for the
// helper's lifetime. The server keeps its state (root properties such as the
// resource database) when its last client leaves.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "support/poll_until.h"
#include "support/scoped_env.h"

extern char** environ;

namespace tolvan::testing {

inline pid_t spawn_quiet(std::vector<std::string> argv) {
  std::vector<char*> args;
  for (std::string& a : argv) args.push_back(a.data());
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", 01 /*O_WRONLY*/, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", 01, 0);
  pid_t pid = -1;
  if (posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

inline bool exited(pid_t pid) {
  int status;
  return waitpid(pid, &status, WNOHANG) == pid;
}

inline bool wait_for_command(const std::string& command, std::chrono::milliseconds limit) {
  return poll_until([&] { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; },
                    limit);
}

class OwnDisplay {
 public:
  explicit OwnDisplay(bool window_manager) {
    // Xvfb picks a free display number itself and writes it to the descriptor it
    // is given once it accepts connections: tests started side by side never
    // share a server (two choosing the same number by looking at lock files did).
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return;
    std::vector<std::string> argv{"Xvfb",         "-displayfd", "3",   "-screen", "0",
                                  "1600x1200x24", "-nolisten",  "tcp", "-noreset"};
    std::vector<char*> args;
    for (std::string& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 3);  // clears close-on-exec
    pid_t pid = -1;
    if (posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    std::string number;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (pid > 0 && number.find('\n') == std::string::npos &&
           std::chrono::steady_clock::now() < end) {
      pollfd p{fds[0], POLLIN, 0};
      if (poll(&p, 1, 100) <= 0) continue;
      char buffer[16];
      const ssize_t n = read(fds[0], buffer, sizeof buffer);
      if (n <= 0) break;
      number.append(buffer, static_cast<size_t>(n));
    }
    close(fds[0]);
    if (pid > 0 && number.find('\n') == std::string::npos) {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
      return;
    }
    if (pid > 0) {
      xvfb_ = pid;
      display_ = ":" + number.substr(0, number.find('\n'));
    }
    if (xvfb_ < 0) return;
    display_env_.emplace("DISPLAY", display_);
    if (window_manager) {
      wm_ = spawn_quiet({"openbox", "--sm-disable"});
      if (wm_ < 0 || !wait_for_command("wmctrl -m", std::chrono::seconds(10))) {
        error_ = "openbox did not start";
        return;
      }
    }
    ok_ = true;
  }

  ~OwnDisplay() {
    if (wm_ > 0) {
      kill(wm_, SIGTERM);
      waitpid(wm_, nullptr, 0);
    }
    if (xvfb_ > 0) {
      kill(xvfb_, SIGTERM);
      waitpid(xvfb_, nullptr, 0);
    }
  }

  bool ok() const { return ok_; }
  const std::string& error() const { return error_; }

 private:
  pid_t xvfb_ = -1, wm_ = -1;
  std::string display_;
  std::optional<ScopedEnv> display_env_;
  bool ok_ = false;
  std::string error_ = "Xvfb did not start";
};

}  // namespace tolvan::testing
