#include "platform/process.h"

#include <cstdio>
#include <cstdlib>

#ifndef _WIN32

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <string.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

#include "platform/fd.h"
#include "platform/unicode.h"

extern char** environ;

namespace tolvan {
namespace {

std::string errno_text(const char* what, int err) {
  return std::string(what) + ": " + strerror(err);
}

// The inherited environment with `extra` added or replaced.
std::vector<std::string> build_environment(
    const std::vector<std::pair<std::string, std::string>>& extra) {
  std::vector<std::string> env;
  for (char** e = environ; e && *e; ++e) {
    const std::string entry(*e);
    const auto eq = entry.find('=');
    const std::string name = entry.substr(0, eq);
    bool replaced = false;
    for (const auto& [k, v] : extra) replaced = replaced || k == name;
    if (!replaced) env.push_back(entry);
  }
  for (const auto& [k, v] : extra) env.push_back(k + "=" + v);
  return env;
}

std::vector<char*> pointers(std::vector<std::string>& texts) {
  std::vector<char*> out;
  out.reserve(texts.size() + 1);
  for (auto& t : texts) out.push_back(t.data());
  out.push_back(nullptr);
  return out;
}

// The runs the program's end stops. A child is reaped only after it has left
// `running`, so while its pid is listed it is this child's (a zombie keeps its
// number) and a signal to the group of that number reaches no stranger.
struct Registry {
  std::mutex mutex;
  std::set<pid_t> running;
  bool ending = false;
  // Groups the end has sent SIGTERM, for the SIGKILL that may follow. A group
  // keeps its number while any member lives, so the number names no other group
  // until the whole group is gone.
  std::vector<pid_t> signalled;
};

Registry& registry() {
  static Registry* r = new Registry;  // never destroyed: detached threads may use it at exit
  return *r;
}

void kill_group(pid_t pid, int sig = SIGKILL) { ::kill(-pid, sig); }

// Opens a descriptor that becomes readable when `pid` exits, or -1 where the
// kernel has none (then the caller looks every kExitCheck).
int open_pidfd(pid_t pid) {
#ifdef SYS_pidfd_open
  const long fd = ::syscall(SYS_pidfd_open, pid, 0);
  if (fd >= 0) {
    ::fcntl(static_cast<int>(fd), F_SETFD, FD_CLOEXEC);
    return static_cast<int>(fd);
  }
#endif
  (void)pid;
  return -1;
}

constexpr std::chrono::milliseconds kExitCheck{50};

// Whether the child has exited. It is not reaped here (see Registry).
bool has_exited(pid_t pid) {
  siginfo_t info{};
  int rc;
  do {
    rc = ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT);
  } while (rc < 0 && errno == EINTR);
  // An error means nothing is left to wait for (reaped elsewhere): gone.
  return rc < 0 || info.si_pid == pid;
}

// Reaps the exited child into `status` once the registry has let go of it.
void reap(pid_t pid, int& status) {
  {
    std::lock_guard lock(registry().mutex);
    registry().running.erase(pid);
  }
  pid_t waited;
  do {
    waited = ::waitpid(pid, &status, 0);
  } while (waited < 0 && errno == EINTR);
  // Reaped elsewhere: gone, and never a success.
  if (waited < 0) status = 255 << 8;
}

// Whether a process of the group still runs. An orphan that has ended stays a
// zombie of the group until the system's reaper collects it, which may take a
// while; it runs nothing, so zombies do not count.
bool group_is_running(pid_t group) {
  if (::kill(-group, 0) != 0 && errno == ESRCH) return false;
  DIR* proc = ::opendir("/proc");
  if (proc == nullptr) return true;  // cannot tell: still there as far as we know
  bool running = false;
  while (const dirent* entry = ::readdir(proc)) {
    if (entry->d_name[0] < '1' || entry->d_name[0] > '9') continue;
    std::ifstream stat(std::string("/proc/") + entry->d_name + "/stat");
    std::string line;
    if (!std::getline(stat, line)) continue;
    // "pid (name) state ppid pgrp ...": the name may hold blanks and parentheses.
    const std::size_t close = line.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream rest(line.substr(close + 1));
    char state = 0;
    long parent = 0, pgrp = 0;
    if (!(rest >> state >> parent >> pgrp)) continue;
    if (pgrp == group && state != 'Z' && state != 'X') {
      running = true;
      break;
    }
  }
  ::closedir(proc);
  return running;
}

int poll_timeout(std::chrono::steady_clock::time_point now,
                 std::optional<std::chrono::steady_clock::time_point> until,
                 std::optional<std::chrono::milliseconds> tick) {
  std::optional<std::chrono::milliseconds> wait = tick;
  if (until) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(*until - now);
    const auto clamped = std::max(left, std::chrono::milliseconds(0));
    wait = wait ? std::min(*wait, clamped) : clamped;
  }
  return wait ? static_cast<int>(wait->count()) : -1;
}

// Appends to standard output without letting the text's capacity pass `limit`
// (doubling alone could reserve twice the cap).
void append_within(std::string& text, const char* data, std::size_t n, std::size_t limit) {
  const std::size_t needed = text.size() + n;
  if (needed > text.capacity()) {
    const std::size_t doubled = text.capacity() > limit / 2 ? limit : 2 * text.capacity();
    text.reserve(std::max(needed, std::min(doubled, limit)));
  }
  text.append(data, n);
}

// Standard error as it is kept: the first half of the limit as it came, then the
// newest bytes up to the other half. What falls between is only counted.
class KeptError {
 public:
  explicit KeptError(std::size_t limit) : head_limit_(limit - limit / 2), tail_limit_(limit / 2) {}

  void append(const char* data, std::size_t n) {
    const std::size_t to_head = std::min(n, head_limit_ - head_.size());
    head_.append(data, to_head);
    if (to_head == n) return;
    tail_.append(data + to_head, n - to_head);
    // Trimmed in batches, so each byte is moved about once.
    if (tail_.size() >= 2 * tail_limit_ + 1) trim();
  }

  // The kept text; `dropped` gets how many bytes of the stream it lacks.
  std::string finish(std::size_t& dropped) {
    trim();
    if (dropped_ == 0) {
      dropped = 0;
      return head_ + tail_;
    }
    std::string_view tail = tail_;
    if (!tail_starts_line_) {
      // The tail begins inside a line whose start is gone: a fragment such as
      // "...fatal: x" would read as a line of its own. It begins with its first
      // whole line.
      const std::size_t line_end = tail.find('\n');
      const std::size_t cut = line_end == std::string_view::npos ? tail.size() : line_end + 1;
      tail.remove_prefix(cut);
      dropped_ += cut;
    }
    std::string kept = std::move(head_);
    const std::size_t partial = incomplete_utf8_tail(kept);
    kept.resize(kept.size() - partial);
    dropped_ += partial;
    // The head's last line ends at the gap instead of running into the tail.
    if (!kept.empty() && kept.back() != '\n') kept += '\n';
    kept += tail;
    dropped = dropped_;
    return kept;
  }

 private:
  void trim() {
    if (tail_.size() <= tail_limit_) return;
    const std::size_t extra = tail_.size() - tail_limit_;
    tail_starts_line_ = tail_[extra - 1] == '\n';
    tail_.erase(0, extra);
    dropped_ += extra;
  }

  std::size_t head_limit_;
  std::size_t tail_limit_;
  std::string head_;
  std::string tail_;
  std::size_t dropped_ = 0;
  bool tail_starts_line_ = false;
};

// Reads the pipes while the child runs and for at most kPipeDrainTime after it has
// exited, enforcing the time limit and the output cap. Returns when the child has
// exited (it is not reaped): 0, or an errno value of a failed poll or read.
int collect(pid_t pid, int out_fd, int err_fd, const ProcessSpec& launch, ProcessResult& result) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point start = Clock::now();
  std::optional<Clock::time_point> deadline;
  if (launch.time_limit) deadline = start + *launch.time_limit;
  const UniqueFd pidfd(open_pidfd(pid));
  std::array<int, 2> pipes{out_fd, err_fd};
  KeptError kept_error(launch.max_error);
  std::array<char, 65536> buf;
  bool exited = false;
  bool stopping = false;
  int failure = 0;
  std::optional<Clock::time_point> drain_until;
  std::optional<Clock::time_point> kill_at;  // a gentle stop's SIGKILL
  const auto stop = [&](bool& why) {
    why = true;
    if (stopping) return;
    stopping = true;
    if (launch.stop_grace) {
      kill_group(pid, SIGTERM);
      kill_at = Clock::now() + *launch.stop_grace;
    } else {
      kill_group(pid);
    }
  };
  const auto kill_now = [&] {
    stopping = true;
    kill_at.reset();
    kill_group(pid);
  };
  for (;;) {
    if (!exited && has_exited(pid)) {
      exited = true;
      drain_until = Clock::now() + kPipeDrainTime;
    }
    const bool pipes_open = pipes[0] >= 0 || pipes[1] >= 0;
    if (exited && (!pipes_open || failure != 0)) break;
    const Clock::time_point now = Clock::now();
    if (exited && now >= *drain_until) break;
    if (!exited) {
      if (!stopping && deadline && now >= *deadline) stop(result.timed_out);
      if (kill_at && now >= *kill_at) kill_now();
    }
    std::array<pollfd, 3> fds{pollfd{pipes[0], POLLIN, 0}, pollfd{pipes[1], POLLIN, 0},
                              pollfd{exited ? -1 : pidfd.get(), POLLIN, 0}};
    std::optional<Clock::time_point> until;
    if (exited) {
      until = drain_until;
    } else if (kill_at) {
      until = kill_at;
    } else if (!stopping) {
      until = deadline;
    }
    std::optional<std::chrono::milliseconds> tick;
    if (!exited && (pidfd.get() < 0 || failure != 0)) tick = kExitCheck;
    if (failure != 0) {
      fds[0].fd = fds[1].fd = -1;
    }
    const int n = ::poll(fds.data(), fds.size(), poll_timeout(now, until, tick));
    if (n < 0) {
      if (errno == EINTR) continue;
      if (failure == 0) failure = errno;
      if (!exited) kill_now();
      continue;
    }
    for (std::size_t i = 0; i < pipes.size(); ++i) {
      if (pipes[i] < 0 || fds[i].revents == 0) continue;
      // Standard output is read up to the cap and one read past it, which tells
      // whether there was more.
      std::size_t want = buf.size();
      if (i == 0 && result.out.size() < launch.max_output)
        want = std::min(want, launch.max_output - result.out.size());
      const ssize_t got = ::read(pipes[i], buf.data(), want);
      if (got > 0) {
        const auto size = static_cast<std::size_t>(got);
        if (i == 1) {
          kept_error.append(buf.data(), size);
        } else if (result.out.size() < launch.max_output) {
          append_within(result.out, buf.data(), size, launch.max_output);
        } else {
          pipes[0] = -1;  // read no more of it; closing is the caller's
          stop(result.output_cut);
        }
      } else if (got == 0) {
        pipes[i] = -1;  // poll ignores negative descriptors
      } else if (errno != EINTR && errno != EAGAIN) {
        if (failure == 0) failure = errno;
        if (!exited) kill_now();
      }
    }
  }
  result.err = kept_error.finish(result.err_dropped);
  return failure;
}

}  // namespace

ProcessResult run_process(const ProcessSpec& launch) {
  ProcessResult result;
  UniqueFd out_read, out_write, err_read, err_write;
  if (launch.capture_output) {
    int out_pipe[2], err_pipe[2];
    if (::pipe2(out_pipe, O_CLOEXEC) != 0) {
      result.error = errno_text("pipe", errno);
      return result;
    }
    out_read.reset(out_pipe[0]);
    out_write.reset(out_pipe[1]);
    if (::pipe2(err_pipe, O_CLOEXEC) != 0) {
      result.error = errno_text("pipe", errno);
      return result;
    }
    err_read.reset(err_pipe[0]);
    err_write.reset(err_pipe[1]);
  }

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);

  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  if (launch.capture_output) {
    // dup2 onto 1 and 2 clears close-on-exec there; the originals close on exec.
    posix_spawn_file_actions_adddup2(&actions, out_write.get(), 1);
    posix_spawn_file_actions_adddup2(&actions, err_write.get(), 2);
  } else {
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
  }
  // Descriptors that other threads opened without close-on-exec (sockets,
  // watched files) must not leak into git or outlive us through it.
  // (Without closefrom the pipes are still close-on-exec; only descriptors others
  // opened carelessly could leak.)
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
#endif

  // A new session: no controlling terminal, so nothing can prompt on ours. The
  // child starts with default signal handling and no blocked signals, whatever
  // this process has set up for itself.
  sigset_t none, defaults;
  sigemptyset(&none);
  sigemptyset(&defaults);
  for (int sig : {SIGPIPE, SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGCHLD}) sigaddset(&defaults, sig);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setflags(&attr,
                           POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  std::vector<std::string> argv_text;
  argv_text.push_back(launch.program);
  argv_text.insert(argv_text.end(), launch.args.begin(), launch.args.end());
  std::vector<char*> argv = pointers(argv_text);
  std::vector<std::string> env_text = build_environment(launch.env);
  std::vector<char*> envp = pointers(env_text);

  pid_t pid = 0;
  const int rc =
      ::posix_spawnp(&pid, launch.program.c_str(), &actions, &attr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  if (rc != 0) {
    result.not_found = rc == ENOENT;
    result.error = errno_text(launch.program.c_str(), rc);
    return result;
  }
  // Only the child holds the write ends now, so end of file means it closed them.
  out_write.reset();
  err_write.reset();

  if (launch.end_at_exit) {
    std::lock_guard lock(registry().mutex);
    registry().running.insert(pid);
    // Started while the program ends: stopped at once, like the runs before it.
    if (registry().ending) {
      kill_group(pid, SIGTERM);
      registry().signalled.push_back(pid);
    }
  }

  const int read_error = collect(pid, out_read.get(), err_read.get(), launch, result);
  out_read.reset();  // a grandchild still writing gets SIGPIPE instead of blocking
  err_read.reset();
  if (launch.end_at_exit) {
    std::lock_guard lock(registry().mutex);
    const std::vector<pid_t>& signalled = registry().signalled;
    result.cancelled = std::find(signalled.begin(), signalled.end(), pid) != signalled.end();
  }
  int status = 0;
  reap(pid, status);
  if (read_error != 0) {
    result.error = errno_text("read", read_error);
    return result;
  }
  result.started = true;
  if (WIFEXITED(status)) {
    result.exit_code = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    result.signal = WTERMSIG(status);
    result.exit_code = 128 + result.signal;
  } else {
    result.exit_code = 255;
  }
  return result;
}

void terminate_running_processes() {
  std::lock_guard lock(registry().mutex);
  registry().ending = true;
  for (pid_t pid : registry().running) {
    kill_group(pid, SIGTERM);
    registry().signalled.push_back(pid);
  }
}

void kill_remaining_processes(std::chrono::steady_clock::time_point deadline) {
  for (;;) {
    std::vector<pid_t> left;
    {
      std::lock_guard lock(registry().mutex);
      left = registry().signalled;
    }
    // Looked at without the lock: the runs' threads take it to reap their git.
    std::erase_if(left, [](pid_t group) { return !group_is_running(group); });
    if (left.empty()) return;
    if (std::chrono::steady_clock::now() >= deadline) {
      for (pid_t group : left) kill_group(group);
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

void end_program(int status) {
  std::fflush(nullptr);
  _exit(status);
}

}  // namespace tolvan

#else  // _WIN32

// tolvan is not built for Windows yet. A runner there must give what the one
// above gives (time limits, output caps, the stop of every run at exit, the
// working folder) before anything runs git through it; until then no program is
// started, and each run says why.

namespace tolvan {

ProcessResult run_process(const ProcessSpec&) {
  ProcessResult result;
  result.error = "running programs is not built for Windows yet";
  return result;
}

void terminate_running_processes() {}
void kill_remaining_processes(std::chrono::steady_clock::time_point) {}

void end_program(int status) {
  std::fflush(nullptr);
  std::exit(status);
}

}  // namespace tolvan

#endif
