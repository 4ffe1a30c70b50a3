/*
 * Appends timing marks to the file named by TOLVAN_TRACE, which is opened once and shared by all
 * threads under one mutex. trace_file opens it at the first use. trace_mark and trace_mark_once
 * take the lock, and write_mark then prints the name, monotonic nanoseconds and the CPU
 * microseconds of the process and of its children, flushing each line.
 */
#include "platform/trace.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <set>
#include <string>

#ifndef _WIN32
#include <sys/resource.h>
#endif

namespace tolvan {

namespace {

struct TraceFile {
  std::mutex mutex;
  std::FILE* file = nullptr;
  // Names already written by trace_mark_once.
  std::set<std::string, std::less<>> once;
};

TraceFile* open_trace() {
  const char* path = std::getenv("TOLVAN_TRACE");
  // An unset or empty variable turns tracing off, and so does a file that cannot be opened.
  if (path == nullptr || *path == '\0') return nullptr;
  std::FILE* file = std::fopen(path, "a");
  if (file == nullptr) return nullptr;
  auto* trace = new TraceFile;  // lives until exit: marks may come from any thread then
  trace->file = file;
  return trace;
}

TraceFile* trace_file() {
  // A function-local static, so the environment is read and the file opened only once, even when
  // the first calls race.
  static TraceFile* const trace = open_trace();
  return trace;
}

// User plus system CPU time of `who` in microseconds; a failed query reports 0.
long long cpu_us([[maybe_unused]] int who) {
#ifdef _WIN32
  return 0;
#else
  rusage usage{};
  if (getrusage(who, &usage) != 0) return 0;
  const auto us = [](const timeval& t) {
    return static_cast<long long>(t.tv_sec) * 1000000 + t.tv_usec;
  };
  return us(usage.ru_utime) + us(usage.ru_stime);
#endif
}

void write_mark(TraceFile& trace, std::string_view name) {
  // The monotonic clock, so a reader can compare marks with its own start time.
#ifdef _WIN32
  const long long ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                           std::chrono::steady_clock::now().time_since_epoch())
                           .count();
  // This build reads no resource usage, so both CPU columns are 0.
  const long long self = 0;
  const long long children = 0;
#else
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  const long long ns = static_cast<long long>(now.tv_sec) * 1000000000 + now.tv_nsec;
  const long long self = cpu_us(RUSAGE_SELF);
  const long long children = cpu_us(RUSAGE_CHILDREN);
#endif
  // The name is a string_view and need not end in a NUL, so its length is passed with %.*s.
  std::fprintf(trace.file, "%.*s %lld %lld %lld\n", static_cast<int>(name.size()), name.data(), ns,
               self, children);
  // Flushed after each line so a reader sees every mark as soon as it is written.
  std::fflush(trace.file);
}

}  // namespace

bool trace_enabled() { return trace_file() != nullptr; }

void trace_mark(std::string_view name) {
  TraceFile* trace = trace_file();
  if (trace == nullptr) return;
  std::lock_guard lock(trace->mutex);
  write_mark(*trace, name);
}

void trace_mark_once(std::string_view name) {
  TraceFile* trace = trace_file();
  if (trace == nullptr) return;
  std::lock_guard lock(trace->mutex);
  if (!trace->once.emplace(name).second) return;
  write_mark(*trace, name);
}

}  // namespace tolvan
