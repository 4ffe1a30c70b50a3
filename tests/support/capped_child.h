#pragma once
// Runs a test body in a forked child whose address space is capped, so code
// that allocates without end fails inside the child instead of exhausting the
// machine, and reports the child's peak resident memory.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <functional>

namespace tolvan::testing {

// Under AddressSanitizer freed memory is held back in quarantine, and under
// ThreadSanitizer every byte has shadow memory beside it, so a peak of resident
// memory says nothing about what the code under test kept.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr bool kPeakMemoryIsMeaningful = false;
#else
inline constexpr bool kPeakMemoryIsMeaningful = true;
#endif

struct ChildRun {
  bool exited = false;
  int status = -1;             // the exit status when exited
  long peak_resident_kib = 0;  // the child's high-water mark of resident memory
};

// The child runs `body` and exits with its result. The cap is left off under
// AddressSanitizer and ThreadSanitizer, which reserve far more address space
// than they use.
inline ChildRun run_in_capped_child(std::size_t address_space_bytes,
                                    const std::function<int()>& body) {
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    const rlimit cap{address_space_bytes, address_space_bytes};
    ::setrlimit(RLIMIT_AS, &cap);
#else
    (void)address_space_bytes;
#endif
    const int rc = body();
    std::fflush(nullptr);
    ::_exit(rc);
  }
  ChildRun run;
  if (pid < 0) return run;
  int status = 0;
  rusage usage{};
  if (::wait4(pid, &status, 0, &usage) != pid) return run;
  run.exited = WIFEXITED(status);
  run.status = run.exited ? WEXITSTATUS(status) : -1;
  run.peak_resident_kib = usage.ru_maxrss;
  return run;
}

}  // namespace tolvan::testing
