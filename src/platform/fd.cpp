/*
 * Wraps the POSIX and Windows descriptor calls: UniqueFd closes through close_fd, while write_all
 * and read_all repeat single system calls until the bytes are done, the input ends, or an error
 * other than an interruption comes.
 */
#include "platform/fd.h"

#ifdef _WIN32
#include <io.h>
#else
#include <sys/socket.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cerrno>

namespace tolvan {
namespace {

// 0 or the errno value of the failed close.
int close_fd(int fd) {
#ifdef _WIN32
  return ::_close(fd) == 0 ? 0 : errno;
#else
  return ::close(fd) == 0 || errno == EINTR ? 0 : errno;
#endif
}

}  // namespace

std::error_code errno_code() { return {errno != 0 ? errno : EIO, std::generic_category()}; }

void UniqueFd::reset(int fd) {
  // Any error of the old descriptor's close is dropped here; close() is the way to learn it.
  if (fd_ >= 0) close_fd(fd_);
  fd_ = fd;
}

std::error_code UniqueFd::close() {
  if (fd_ < 0) return {};
  const int error = close_fd(std::exchange(fd_, -1));
  if (error == 0) return {};
  return {error, std::generic_category()};
}

std::error_code write_all(int fd, std::string_view bytes) {
#ifndef _WIN32
  bool socket = true;  // until the system says otherwise
#endif
  while (!bytes.empty()) {
#ifdef _WIN32
    const int n = ::_write(fd, bytes.data(),
                           static_cast<unsigned>(std::min<std::size_t>(bytes.size(), 1 << 20)));
#else
    ssize_t n;
    if (socket) {
      n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      // Each call starts with send, so a socket gets MSG_NOSIGNAL; the first ENOTSOCK switches to
      // write for the rest of the loop and retries the same bytes.
      if (n < 0 && errno == ENOTSOCK) {
        socket = false;
        continue;
      }
    } else {
      n = ::write(fd, bytes.data(), bytes.size());
    }
#endif
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno_code();
    if (n == 0) return {EIO, std::generic_category()};
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return {};
}

std::error_code read_all(int fd, std::string& out, std::size_t max_bytes) {
  char chunk[64 * 1024];
  for (;;) {
#ifdef _WIN32
    const int n = ::_read(fd, chunk, sizeof chunk);
#else
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
#endif
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno_code();
    if (n == 0) return {};
    // Checked before appending, and written so that max_bytes - out.size() cannot underflow: with
    // max_bytes 100 and 90 held, a 20-byte chunk fails and nothing of it is appended.
    if (out.size() > max_bytes || static_cast<std::size_t>(n) > max_bytes - out.size())
      return std::make_error_code(std::errc::file_too_large);
    out.append(chunk, static_cast<std::size_t>(n));
  }
}

}  // namespace tolvan
