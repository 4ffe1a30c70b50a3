#pragma once
// Starting detached worker threads: git's jobs and refreshes, init.lua's load,
// the early first refresh, the update check, the init.lua watcher, the
// single-instance listener and launches of other programs. Every one starts
// here, and its caller says what a failure to get a thread means to it: the
// window reports it and goes on; only App ends the program (with the session
// stored), never a thread start. A thread its starter waits for (the
// refresh's twelve queries) is a std::jthread the starter holds instead
// (git/refresh.h).
#include <expected>
#include <functional>
#include <string>
#include <string_view>

namespace tolvan {

// The error of a start that got no thread.
inline constexpr std::string_view kNoThread = "failed to spawn thread";

// Starts `body` on a detached thread. Success once it runs; the error
// kNoThread when no thread could be created (`body` is dropped then, never run).
[[nodiscard]] std::expected<void, std::string> spawn_detached(std::function<void()> body);

// The same with the thread creation supplied (tests make it fail, or keep the
// thread to join it). A starter signals that no thread could be created by
// throwing std::system_error.
using ThreadStarter = std::function<void(std::function<void()>)>;
[[nodiscard]] std::expected<void, std::string> spawn_detached_with(const ThreadStarter& start,
                                                                   std::function<void()> body);

// Tests only: the next `count` starts through spawn_detached (from any thread)
// get no thread, as when the system refuses one, so the whole program's
// answer to that can be seen.
void fail_next_thread_starts(int count = 1);

// Names the calling thread where the system shows thread names (Linux:
// /proc/<pid>/task/<tid>/comm, top -H), cut to the 15 bytes it keeps; nothing
// elsewhere. A thread that may run on by itself for long (init.lua's load) can
// so be told from the others.
void name_this_thread(std::string_view name);

}  // namespace tolvan
