// Linked into every executable of a sanitizer build (tolvan_sanitizer_hooks), so
// the program started by hand, the tests and the programs they start all check
// leaks the same way, with no LSAN_OPTIONS to remember.
#include "embedded/lsan_suppressions.h"

// LeakSanitizer asks every program for this at start-up: the suppressions of
// cmake/lsan.supp. The embedded bytes end in a NUL that the span leaves out.
extern "C" const char* __lsan_default_suppressions() {
  return reinterpret_cast<const char*>(tolvan::embedded::lsan_suppressions().data());
}

// Standard error is part of what the program does (configuration warnings, the
// single-instance refusal, checked word for word by the tests), so a clean run
// does not end with the list of suppressions that matched.
//
// The leak check also leaves out the thread-local blocks of libraries loaded at
// run time, which the runtime learns of by watching __tls_get_addr. With GCC 12's
// runtime over glibc 2.36, its walk of those blocks faults: after Mesa's software
// driver had drawn many glyphs, a third of the exits stopped right after the main
// thread's own thread-local storage with "Tracer caught signal 11" and
// "LeakSanitizer has encountered a fatal error", instead of a leak report or a
// clean end. Only those run-time blocks go unscanned; the program's own
// thread-local storage is still searched for pointers.
extern "C" const char* __lsan_default_options() {
  return "print_suppressions=0:intercept_tls_get_addr=0";
}

// Libraries stay loaded until the process ends. Mesa unloads its driver when
// the display closes, before the leak check runs at exit; the driver's
// allocations then come from an unknown module, which no suppression can name,
// and whatever its data still pointed to looks lost. Loaded, the driver keeps
// its name in every stack. (This definition takes the place of the C
// library's for every library in the process.)
extern "C" int dlclose(void*) { return 0; }
