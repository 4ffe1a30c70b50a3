#include "platform/thread_start.h"

#ifdef __linux__
#include <pthread.h>
#endif

#include <atomic>
#include <system_error>
#include <thread>
#include <utility>

namespace tolvan {

namespace {

std::atomic<int> failing_starts{0};

// Takes one of the starts tests asked to fail, if any are left.
bool take_failing_start() {
  int left = failing_starts.load();
  while (left > 0) {
    if (failing_starts.compare_exchange_weak(left, left - 1)) return true;
  }
  return false;
}

}  // namespace

std::expected<void, std::string> spawn_detached_with(const ThreadStarter& start,
                                                     std::function<void()> body) {
  try {
    start(std::move(body));
  } catch (const std::system_error&) {
    return std::unexpected(std::string(kNoThread));
  }
  return {};
}

std::expected<void, std::string> spawn_detached(std::function<void()> body) {
  return spawn_detached_with(
      [](std::function<void()> b) {
        if (take_failing_start())
          throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
        std::thread(std::move(b)).detach();
      },
      std::move(body));
}

void fail_next_thread_starts(int count) { failing_starts.store(count); }

void name_this_thread([[maybe_unused]] std::string_view name) {
#ifdef __linux__
  // The kernel keeps 15 bytes and a NUL; a longer name is refused whole.
  const std::string kept(name.substr(0, 15));
  ::pthread_setname_np(::pthread_self(), kept.c_str());
#endif
}

}  // namespace tolvan
