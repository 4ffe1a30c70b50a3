#pragma once
// Running a child program and collecting its output.
//
// The program is found through PATH and receives its arguments as a vector, never
// through a shell, so blanks and shell characters in an argument arrive as they
// are. Standard input is the null device; standard output and error are read
// together, so a child that writes a lot to both never blocks on a full pipe.
//
// A run ends when the child exits, not when its pipes end: a grandchild that
// inherited the pipes (a credential helper, a pager, a hook's background job) may
// hold them long after; what it writes is drained for at most kPipeDrainTime, then
// the pipes are closed. The child runs in a session of its own, so its process
// group holds every descendant that did not leave it; a run that is timed out, cut
// or cancelled kills that whole group.
#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tolvan {

struct ProcessSpec {
  std::string program;            // looked up through PATH unless it holds a '/'
  std::vector<std::string> args;  // argv[1..]
  // Added to the inherited environment, replacing a variable of the same name.
  std::vector<std::pair<std::string, std::string>> env;
  // Windows only: start the child without a console window (CREATE_NO_WINDOW).
  bool no_window = false;
  // False: standard output and error go to the null device and nothing is read
  // (a program started for the user, which may outlive any pipe of ours).
  bool capture_output = true;
  // Past this long the child's process group is killed and the result says
  // `timed_out`. None: wait as long as the child runs.
  std::optional<std::chrono::milliseconds> time_limit = std::nullopt;
  // Standard output beyond this many bytes is not read: the group is killed, the
  // first `max_output` bytes are kept and the result says `output_cut`.
  std::size_t max_output = static_cast<std::size_t>(-1);
  // cancel_running_processes kills this run's group. Only for runs that change
  // nothing: killing git in the middle of a commit could leave a lock file behind.
  bool cancellable = false;
};

// How long the pipes are still read after the child has exited.
inline constexpr std::chrono::milliseconds kPipeDrainTime{1000};

struct ProcessResult {
  // The child ran and its exit status was collected.
  bool started = false;
  // Not started because the program was not found (only meaningful when
  // `started` is false; any other failure to start leaves it false).
  bool not_found = false;
  // The exit code; a child ended by a signal gets 128 + the signal number, so it
  // is never 0.
  int exit_code = -1;
  std::string out;  // raw bytes of standard output
  std::string err;  // raw bytes of standard error
  // When not started: what failed, for diagnostics.
  std::string error;
  // The run was stopped and its process group killed (so `exit_code` is that of
  // the kill, never 0): it ran past its time limit, its output passed
  // `max_output`, or it was cancelled.
  bool timed_out = false;
  bool output_cut = false;
  bool cancelled = false;
};

ProcessResult run_process(const ProcessSpec& launch);

// Kills the process group of every cancellable run still going and of every one
// started from now on (at program exit: a hung query must not outlive us, and the
// threads waiting for one then end). Cannot be undone.
void cancel_running_processes();

}  // namespace tolvan
