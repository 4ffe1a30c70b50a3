// Linked into every executable of a ThreadSanitizer build (tolvan_sanitizer_hooks),
// so the program started by hand, the tests and the programs they start all
// check threads the same way, with no TSAN_OPTIONS to remember.
#include "embedded/tsan_suppressions.h"

// ThreadSanitizer asks every program for this at start-up: the suppressions of
// cmake/tsan.supp. The embedded bytes end in a NUL that the span leaves out.
extern "C" const char* __tsan_default_suppressions() {
  return reinterpret_cast<const char*>(tolvan::embedded::tsan_suppressions().data());
}

// Standard error is part of what the program does (configuration warnings, the
// single-instance refusal, checked word for word by the tests), so a clean run
// does not end with the list of suppressions that matched.
extern "C" const char* __tsan_default_options() { return "print_suppressions=0"; }
