#pragma once
// File descriptors: one owner that closes each exactly once, whichever way a
// function is left.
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

}  // namespace tolvan
