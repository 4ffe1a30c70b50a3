#include "platform/process.h"

#ifndef _WIN32

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>

extern char** environ;

namespace tolvan {
namespace {

// Closes a descriptor once, on every path out of run_process.
class Fd {
 public:
  Fd() = default;
  explicit Fd(int fd) : fd_(fd) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  Fd& operator=(Fd&& other) noexcept {
    if (this != &other) {
      reset();
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }
  ~Fd() { reset(); }
  int get() const { return fd_; }
  void reset() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_ = -1;
};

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

// Reads both pipes until both report end of file. Returns 0 or an errno value.
int read_both(int out_fd, int err_fd, std::string& out, std::string& err) {
  std::array<pollfd, 2> fds{pollfd{out_fd, POLLIN, 0}, pollfd{err_fd, POLLIN, 0}};
  std::array<std::string*, 2> sinks{&out, &err};
  std::array<char, 65536> buf;
  int open = 2;
  while (open > 0) {
    const int n = ::poll(fds.data(), fds.size(), -1);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    for (std::size_t i = 0; i < fds.size(); ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      const ssize_t got = ::read(fds[i].fd, buf.data(), buf.size());
      if (got > 0) {
        sinks[i]->append(buf.data(), static_cast<std::size_t>(got));
      } else if (got == 0) {
        fds[i].fd = -1;  // poll ignores negative descriptors
        --open;
      } else if (errno != EINTR && errno != EAGAIN) {
        return errno;
      }
    }
  }
  return 0;
}

}  // namespace

ProcessResult run_process(const ProcessSpec& launch) {
  ProcessResult result;
  Fd out_read, out_write, err_read, err_write;
  if (launch.capture_output) {
    int out_pipe[2], err_pipe[2];
    if (::pipe2(out_pipe, O_CLOEXEC) != 0) {
      result.error = errno_text("pipe", errno);
      return result;
    }
    out_read = Fd(out_pipe[0]);
    out_write = Fd(out_pipe[1]);
    if (::pipe2(err_pipe, O_CLOEXEC) != 0) {
      result.error = errno_text("pipe", errno);
      return result;
    }
    err_read = Fd(err_pipe[0]);
    err_write = Fd(err_pipe[1]);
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

  const int read_error =
      launch.capture_output ? read_both(out_read.get(), err_read.get(), result.out, result.err) : 0;
  out_read.reset();  // a child still writing gets SIGPIPE instead of blocking
  err_read.reset();

  int status = 0;
  pid_t waited;
  do {
    waited = ::waitpid(pid, &status, 0);
  } while (waited < 0 && errno == EINTR);
  if (waited < 0) {
    result.error = errno_text("waitpid", errno);
    return result;
  }
  if (read_error != 0) {
    result.error = errno_text("read", read_error);
    return result;
  }
  result.started = true;
  if (WIFEXITED(status)) {
    result.exit_code = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    result.exit_code = 128 + WTERMSIG(status);
  } else {
    result.exit_code = 255;
  }
  return result;
}

}  // namespace tolvan

#else  // _WIN32

#include <windows.h>

#include "platform/win_text.h"

#include <thread>

namespace tolvan {
namespace {

using win::append_quoted;
using win::widen;

std::wstring environment_block(const std::vector<std::pair<std::string, std::string>>& extra) {
  std::wstring block;
  LPWCH env = GetEnvironmentStringsW();
  for (LPWCH e = env; e && *e; e += wcslen(e) + 1) {
    const std::wstring entry(e);
    const auto eq = entry.find(L'=', 1);  // "=C:" style entries start with '='
    const std::wstring name = entry.substr(0, eq);
    bool replaced = false;
    for (const auto& [k, v] : extra)
      replaced = replaced || _wcsicmp(widen(k).c_str(), name.c_str()) == 0;
    if (!replaced) block += entry + L'\0';
  }
  if (env) FreeEnvironmentStringsW(env);
  for (const auto& [k, v] : extra) block += widen(k) + L'=' + widen(v) + L'\0';
  block += L'\0';
  return block;
}

void drain(HANDLE h, std::string* sink) {
  char buf[65536];
  DWORD got = 0;
  while (ReadFile(h, buf, sizeof buf, &got, nullptr) && got > 0) sink->append(buf, got);
}

}  // namespace

ProcessResult run_process(const ProcessSpec& launch) {
  ProcessResult result;
  SECURITY_ATTRIBUTES sa{sizeof(sa), nullptr, TRUE};
  HANDLE out_r, out_w, err_r, err_w;
  if (!CreatePipe(&out_r, &out_w, &sa, 0)) return result;
  if (!CreatePipe(&err_r, &err_w, &sa, 0)) {
    CloseHandle(out_r);
    CloseHandle(out_w);
    return result;
  }
  SetHandleInformation(out_r, HANDLE_FLAG_INHERIT, 0);
  SetHandleInformation(err_r, HANDLE_FLAG_INHERIT, 0);
  HANDLE null_in = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &sa,
                               OPEN_EXISTING, 0, nullptr);

  std::wstring line;
  append_quoted(line, widen(launch.program));
  for (const auto& a : launch.args) {
    line += L' ';
    append_quoted(line, widen(a));
  }
  std::wstring env = environment_block(launch.env);

  STARTUPINFOW si{};
  si.cb = sizeof(si);
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdInput = null_in;
  si.hStdOutput = out_w;
  si.hStdError = err_w;
  PROCESS_INFORMATION pi{};
  DWORD flags = CREATE_UNICODE_ENVIRONMENT | (launch.no_window ? CREATE_NO_WINDOW : 0);
  const BOOL ok = CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, flags, env.data(),
                                 nullptr, &si, &pi);
  const DWORD create_error = ok ? 0 : GetLastError();
  CloseHandle(out_w);
  CloseHandle(err_w);
  if (null_in != INVALID_HANDLE_VALUE) CloseHandle(null_in);
  if (!ok) {
    CloseHandle(out_r);
    CloseHandle(err_r);
    result.not_found = create_error == ERROR_FILE_NOT_FOUND || create_error == ERROR_PATH_NOT_FOUND;
    result.error = "CreateProcessW failed: " + std::to_string(create_error);
    return result;
  }
  std::thread err_reader(drain, err_r, &result.err);
  drain(out_r, &result.out);
  err_reader.join();
  CloseHandle(out_r);
  CloseHandle(err_r);
  WaitForSingleObject(pi.hProcess, INFINITE);
  DWORD code = 1;
  GetExitCodeProcess(pi.hProcess, &code);
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
  result.started = true;
  result.exit_code = static_cast<int>(code);
  return result;
}

}  // namespace tolvan

#endif
