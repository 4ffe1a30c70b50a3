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
// group holds every descendant that did not leave it; a run that is timed out or
// cut, or that is still going when the program ends, is stopped as a whole group.
//
// What is kept of the output is bounded, whatever the child writes: standard
// output up to `max_output`, standard error as its first and last part
// (`max_error`), so a hook that prints gigabytes costs no more memory than that.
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
  // Standard output beyond this many bytes is not read: the group is stopped, the
  // first `max_output` bytes are kept and the result says `output_cut`.
  std::size_t max_output = static_cast<std::size_t>(-1);
  // At most this many bytes of standard error are kept: its first half and its
  // last half (an error is usually said first or last). The rest is read and
  // dropped; the child is never stopped for it.
  std::size_t max_error = static_cast<std::size_t>(-1);
  // How a stop (time limit, output cap) ends the group. None: SIGKILL at once. A
  // duration: SIGTERM first, so a program that holds lock files (git) removes
  // them, and SIGKILL when the group has not ended after that long.
  std::optional<std::chrono::milliseconds> stop_grace = std::nullopt;
  // The run is stopped when the program ends (terminate_running_processes), so
  // nothing it started outlives the program.
  bool end_at_exit = false;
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
  // The signal that ended the child, or 0 when it exited by itself.
  int signal = 0;
  std::string out;  // raw bytes of standard output
  // Raw bytes of standard error. When more than `max_error` came, `err_dropped`
  // bytes from the middle are missing: `err` is the first part, a line end, and
  // the last part from its first whole line on (a line cut in two at the gap
  // would read as a line of its own).
  std::string err;
  std::size_t err_dropped = 0;
  // When not started: what failed, for diagnostics.
  std::string error;
  // The run was stopped and its process group signalled (so `exit_code` is that
  // of the signal, never 0): it ran past its time limit, its output passed
  // `max_output`, or the program is ending (`cancelled`).
  bool timed_out = false;
  bool output_cut = false;
  bool cancelled = false;
};

ProcessResult run_process(const ProcessSpec& launch);

// How long the processes of a stopped run get after SIGTERM before SIGKILL.
inline constexpr std::chrono::milliseconds kStopGrace{2000};

// The program is ending: the process group of every `end_at_exit` run still
// going gets SIGTERM, and so does every such run started from now on (git
// removes its lock files and ends; the threads waiting for it then end too).
// Returns at once. Cannot be undone.
void terminate_running_processes();

// Waits until every group terminate_running_processes signalled has ended, but
// not past `deadline`; a group still there then gets SIGKILL. Returns as soon as
// all have ended, so a quick exit stays quick.
void kill_remaining_processes(std::chrono::steady_clock::time_point deadline);

// Ends the program with `status` once all it does at its end is done (the
// session written, every run ended): the standard streams are flushed, and no
// library's exit handler runs. Threads that are never joined may still be inside
// a library (the update check setting up TLS); an exit handler (OpenSSL's
// clean-up) would free what they use under them and crash the exit.
[[noreturn]] void end_program(int status);

}  // namespace tolvan
