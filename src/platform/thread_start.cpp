#include "platform/thread_start.h"

#include <cstdio>
#include <cstdlib>
#include <system_error>
#include <thread>

namespace tolvan {

void spawn_detached_with(const ThreadStarter& start, std::function<void()> body) {
  try {
    start(std::move(body));
  } catch (const std::system_error&) {
    std::fputs("failed to spawn thread\n", stderr);
    std::fflush(stderr);
    std::abort();
  }
}

void spawn_detached(std::function<void()> body) {
  spawn_detached_with([](std::function<void()> b) { std::thread(std::move(b)).detach(); },
                      std::move(body));
}

}  // namespace tolvan
