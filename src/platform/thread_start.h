#pragma once
// Starting detached worker threads: git's jobs and refreshes, init.lua's load,
// the early first refresh, the update check, the init.lua watcher, the
// single-instance listener and launches of other programs. Every one starts
// here, and says what a failure to get a thread means to it. A thread its
// starter waits for (the refresh's twelve queries) is a std::jthread the
// starter holds instead (git/refresh.h).
#include <expected>
#include <functional>
#include <string>
#include <string_view>

namespace tolvan {

// What the program does when the system gives no thread.
enum class ThreadFailure {
  // The program cannot do its work at all: it ends at once with "failed to
  // spawn thread" on standard error.
  EndProgram,
  // The caller goes on without the thread: the error comes back to it.
  Report,
};

// Starts `body` on a detached thread. Success once it runs; under Report, the
// error "failed to spawn thread" when no thread could be created (`body` is
// dropped then, never run).
std::expected<void, std::string> spawn_detached(std::function<void()> body,
                                                ThreadFailure on_failure);

// The same with the thread creation supplied (tests make it fail). A starter
// signals that no thread could be created by throwing std::system_error.
using ThreadStarter = std::function<void(std::function<void()>)>;
std::expected<void, std::string> spawn_detached_with(const ThreadStarter& start,
                                                     std::function<void()> body,
                                                     ThreadFailure on_failure);

// Names the calling thread where the system shows thread names (Linux:
// /proc/<pid>/task/<tid>/comm, top -H), cut to the 15 bytes it keeps; nothing
// elsewhere. A thread that may run on by itself for long (init.lua's load) can
// so be told from the others.
void name_this_thread(std::string_view name);

}  // namespace tolvan
