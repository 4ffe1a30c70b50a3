#pragma once
// Timing marks for measuring start-up (and for the end-to-end tests, which wait
// for marks and time the exit by them): when the environment variable
// TOLVAN_TRACE names a file, each mark appends one line to it,
//   <name> <monotonic ns> <own CPU µs> <children's CPU µs>
// and bench/startup reads them. Without the variable (the normal case) a mark
// costs one load of a flag and writes nothing.
#include <string_view>

namespace tolvan {

// Whether marks are written; the environment is read once, at the first call.
bool trace_enabled();

// Appends a mark when tracing is on. Safe from any thread.
void trace_mark(std::string_view name);

// The same, written only the first time this name is marked in the process
// (marks such as the first frame, which a loop passes again and again).
void trace_mark_once(std::string_view name);

}  // namespace tolvan
