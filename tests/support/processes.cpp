/*
 * Reads process and thread facts for tests out of Linux's /proc. Each process's or thread's stat
 * line gives a name, state, parent and group, which the counting helpers filter. The test
 * process's own status file gives its peak resident memory and thread count. A file that cannot be
 * opened or parsed yields empty, nullopt, 0 or -1, as a process may end between being listed and
 * being read.
 */
#include "support/processes.h"

#include <dirent.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string_view>

namespace tolvan::testing {
namespace {

// The number after `key` ("VmHWM:") in /proc/self/status, or -1.
long own_status(std::string_view key) {
  // atol skips the blanks after the key and stops at the unit, so "VmHWM:   1234 kB" gives 1234.
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.starts_with(key)) return std::atol(line.c_str() + key.size());
  return -1;
}

}  // namespace

namespace {

// One "stat" file of /proc: a process's, or one of its threads'.
std::optional<ProcessInfo> read_stat(pid_t pid, const std::string& file) {
  std::ifstream stat(file);
  std::string line;
  if (!std::getline(stat, line)) return std::nullopt;
  // "pid (name) state ppid pgrp ...": the name may hold blanks and parentheses,
  // so it ends at the last ')'.
  const std::size_t open = line.find('(');
  const std::size_t close = line.rfind(')');
  // A line without both parentheses in order is rejected rather than sliced with bad bounds.
  if (open == std::string::npos || close == std::string::npos || close < open) return std::nullopt;
  ProcessInfo info;
  info.pid = pid;
  info.name = line.substr(open + 1, close - open - 1);
  std::istringstream rest(line.substr(close + 1));
  long parent = 0, group = 0;
  // The fields after the name are read in their fixed order; a line cut short fails the read and
  // gives nullopt.
  if (!(rest >> info.state >> parent >> group)) return std::nullopt;
  info.parent = static_cast<pid_t>(parent);
  info.group = static_cast<pid_t>(group);
  return info;
}

}  // namespace

std::optional<ProcessInfo> process_info(pid_t pid) {
  return read_stat(pid, "/proc/" + std::to_string(pid) + "/stat");
}

std::vector<ProcessInfo> threads_of(pid_t pid) {
  std::vector<ProcessInfo> found;
  const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  DIR* dir = ::opendir(tasks.c_str());
  if (!dir) return found;
  while (const dirent* e = ::readdir(dir)) {
    // Only entries starting with 1 to 9 are ids, which skips "." and ".." and any other names.
    if (e->d_name[0] < '1' || e->d_name[0] > '9') continue;
    const auto tid = static_cast<pid_t>(std::atol(e->d_name));
    if (auto info = read_stat(tid, tasks + "/" + e->d_name + "/stat"))
      found.push_back(std::move(*info));
  }
  ::closedir(dir);
  return found;
}

std::size_t threads_named(pid_t pid, std::string_view name) {
  std::size_t n = 0;
  for (const ProcessInfo& t : threads_of(pid))
    if (t.name == name && t.running()) ++n;
  return n;
}

bool is_running(pid_t pid) {
  const std::optional<ProcessInfo> info = process_info(pid);
  return info && info->running();
}

std::vector<ProcessInfo> all_processes() {
  std::vector<ProcessInfo> found;
  DIR* proc = ::opendir("/proc");
  if (!proc) return found;
  while (const dirent* e = ::readdir(proc)) {
    if (e->d_name[0] < '1' || e->d_name[0] > '9') continue;
    if (auto info = process_info(static_cast<pid_t>(std::atol(e->d_name))))
      found.push_back(std::move(*info));
  }
  ::closedir(proc);
  return found;
}

std::string command_line(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/cmdline", std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

pid_t group_of(pid_t pid) {
  const std::optional<ProcessInfo> info = process_info(pid);
  // 0 when the process cannot be read, for example when it has already ended.
  return info ? info->group : 0;
}

std::size_t running_in_group(pid_t group) {
  std::size_t n = 0;
  for (const ProcessInfo& p : all_processes())
    if (p.group == group && p.running()) ++n;
  return n;
}

long peak_memory_kib() { return own_status("VmHWM:"); }

// -1 when the "Threads:" line is missing or unreadable.
int thread_count() { return static_cast<int>(own_status("Threads:")); }

}  // namespace tolvan::testing
