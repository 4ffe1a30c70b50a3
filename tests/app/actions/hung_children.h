#pragma once
// This test process's hung git children: the hanging git stand-in
// (make_hanging_git) execs sleep, so they show as "sleep" processes whose parent
// is this process.
#include <unistd.h>

#include <chrono>
#include <thread>
#include <vector>

#include "support/poll_until.h"
#include "support/processes.h"

namespace tolvan::testing {

inline std::vector<pid_t> hung_children() {
  std::vector<pid_t> found;
  for (const ProcessInfo& p : all_processes())
    if (p.parent == ::getpid() && p.running() && p.name == "sleep") found.push_back(p.pid);
  return found;
}

// Waits until `n` hung gits run, then a little longer to see that no more come.
inline std::vector<pid_t> settle_at(std::size_t n) {
  poll_until([&] { return hung_children().size() >= n; }, std::chrono::seconds(10),
             std::chrono::milliseconds(20));
  // Nothing announces a git that was never started: a test that no more come
  // can only watch for a while.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  return hung_children();
}

}  // namespace tolvan::testing
