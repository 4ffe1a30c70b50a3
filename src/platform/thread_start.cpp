#include "platform/thread_start.h"

#ifdef __linux__
#include <pthread.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <system_error>
#include <thread>
#include <utility>

namespace tolvan {

std::expected<void, std::string> spawn_detached_with(const ThreadStarter& start,
                                                     std::function<void()> body,
                                                     ThreadFailure on_failure) {
  constexpr const char* kNoThread = "failed to spawn thread";
  try {
    start(std::move(body));
  } catch (const std::system_error&) {
    if (on_failure == ThreadFailure::Report) return std::unexpected(kNoThread);
    std::fprintf(stderr, "%s\n", kNoThread);
    std::fflush(stderr);
    std::abort();
  }
  return {};
}

std::expected<void, std::string> spawn_detached(std::function<void()> body,
                                                ThreadFailure on_failure) {
  return spawn_detached_with([](std::function<void()> b) { std::thread(std::move(b)).detach(); },
                             std::move(body), on_failure);
}

void name_this_thread([[maybe_unused]] std::string_view name) {
#ifdef __linux__
  // The kernel keeps 15 bytes and a NUL; a longer name is refused whole.
  const std::string kept(name.substr(0, 15));
  ::pthread_setname_np(::pthread_self(), kept.c_str());
#endif
}

}  // namespace tolvan
