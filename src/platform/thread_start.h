#pragma once
// Starting detached worker threads: git's jobs and refreshes, the update check
// and the init.lua watcher.
#include <functional>

namespace tolvan {

// Starts `body` on a detached thread. When no thread can be created the program
// cannot do its work at all: it ends at once with "failed to spawn thread" on
// standard error.
void spawn_detached(std::function<void()> body);

// The same with the thread creation supplied (tests make it fail).
using ThreadStarter = std::function<void(std::function<void()>)>;
void spawn_detached_with(const ThreadStarter& start, std::function<void()> body);

}  // namespace tolvan
