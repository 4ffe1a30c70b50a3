#pragma once
// Processes as /proc shows them, for tests that check which children of the code
// under test still run and which it ended, and what the test process itself uses.
#include <sys/types.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tolvan::testing {

struct ProcessInfo {
  pid_t pid = 0;
  std::string name;  // the command name (at most 15 bytes)
  char state = 0;    // 'R', 'S', 'D', ..., 'Z' a zombie, 'X' dead
  pid_t parent = 0;
  pid_t group = 0;

  // Runs something still: a zombie waiting for its reaper runs nothing.
  bool running() const { return state != 'Z' && state != 'X'; }
};

// The process with id `pid` (a thread's id names the thread), or none when it is
// gone.
std::optional<ProcessInfo> process_info(pid_t pid);

// The threads of process `pid` (each with its thread id in `pid` and its name
// as the thread set it); empty when the process is gone.
std::vector<ProcessInfo> threads_of(pid_t pid);

// How many threads of process `pid` named `name` still run.
std::size_t threads_named(pid_t pid, std::string_view name);

// Whether the process exists and runs something (it is not a zombie).
bool is_running(pid_t pid);

// Every process there is now.
std::vector<ProcessInfo> all_processes();

// The process's arguments, each ended by a NUL byte; empty when it is gone.
std::string command_line(pid_t pid);

// The process group of `pid`, or 0 when the process is gone.
pid_t group_of(pid_t pid);

// How many processes of the group still run.
std::size_t running_in_group(pid_t group);

// This process's peak resident memory so far, in KiB, or -1 when unknown.
long peak_memory_kib();

// How many threads this process runs now, or -1 when unknown.
int thread_count();

}  // namespace tolvan::testing
