#pragma once
// File descriptors: one owner that closes each exactly once, whichever way a
// function is left, and the loops that write or read all of one.
#include <cstddef>
#include <limits>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

namespace tolvan {

// Owns one file descriptor (a file, pipe or socket); -1 holds nothing.
class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept {
    if (this != &other) reset(std::exchange(other.fd_, -1));
    return *this;
  }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  ~UniqueFd() { reset(); }

  int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }
  // Closes the descriptor held, if any, and takes `fd`.
  void reset(int fd = -1);
  // Closes now and says whether that worked, for a file whose last writes the
  // system may report only here. An interrupted close has closed the descriptor
  // all the same (a retry could close a file another thread just opened), so it
  // counts as done.
  std::error_code close();

 private:
  int fd_ = -1;
};

// The error of the system call that just failed, from errno (EIO when errno
// names none).
std::error_code errno_code();

// Writes all of `bytes`, retrying short writes and interruptions. A socket is
// written without SIGPIPE, so a peer that went away is the error EPIPE instead of
// the end of the program. Empty on success, otherwise the first error (a write
// that takes nothing is EIO).
std::error_code write_all(int fd, std::string_view bytes);

// Reads to the end, appending to `out`, retrying interruptions. Stops with
// std::errc::file_too_large before `out` would hold more than `max_bytes`, so a
// file that grows while it is read costs no more than that. Empty at the end of
// the input, otherwise the read's error.
std::error_code read_all(int fd, std::string& out,
                         std::size_t max_bytes = std::numeric_limits<std::size_t>::max());

}  // namespace tolvan
