#include "platform/fd.h"

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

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

void UniqueFd::reset(int fd) {
  if (fd_ >= 0) close_fd(fd_);
  fd_ = fd;
}

std::error_code UniqueFd::close() {
  if (fd_ < 0) return {};
  const int error = close_fd(std::exchange(fd_, -1));
  if (error == 0) return {};
  return {error, std::generic_category()};
}

}  // namespace tolvan
