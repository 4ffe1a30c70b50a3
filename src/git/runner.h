#pragma once
// The one place that builds and runs git command lines.
//
// Every git child runs with "-C <folder>", automatic gc and maintenance off, and
// an environment that keeps it from prompting, from reading pathspec magic in
// file names, and from taking optional locks (so a refresh never holds the index
// lock a stage or commit needs at the same moment).
#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/path.h"
#include "platform/process.h"

namespace tolvan {

// The outcome of run_git: success with git's standard output exactly as git
// wrote it (names in it are bytes, not necessarily UTF-8: they go back to git
// unchanged), or failure. `started` is false when git could not be run because
// the executable was not found; any other failure has `started` true, and keeps
// the one line that says why (valid UTF-8): git's own (outcome_message) when git
// ran to its end and refused, else what stopped it. A run whose output passed
// the caller's own cap is a success with the output up to the cap and `cut`.
struct GitResult {
  bool ok = false;
  bool started = false;
  std::string output;   // empty on failure
  std::string message;  // empty on success
  bool timed_out = false;
  bool cut = false;
  // git ran to its own end, so its exit code is its answer. False when it was
  // stopped (time limit, output cap), ended by a signal, or could not be run.
  bool answered = false;
  int signal = 0;  // the signal that ended git, or 0

  static GitResult success(std::string output) {
    GitResult r{true, true, std::move(output), {}};
    r.answered = true;
    return r;
  }
  // Git ran (`started`) and refused with `message`, or was not found.
  static GitResult failure(bool started, std::string message = {}) {
    GitResult r{false, started, {}, std::move(message)};
    r.answered = started;
    return r;
  }
  // Git gave no answer: it was stopped, ended by a signal or could not be run.
  static GitResult unanswered(std::string message) { return {false, true, {}, std::move(message)}; }
  // git ran to its end and said no (not a repository, no upstream, ...).
  bool refused() const { return answered && !ok; }
};

// The outcome of run_git_checked and the payload of a finished operation.
struct GitOutcome {
  bool ok = false;
  std::string message;  // one line of git's output, "git not found", or empty

  friend bool operator==(const GitOutcome&, const GitOutcome&) = default;
};

// The variables every git child gets on top of the inherited environment.
const std::vector<std::pair<std::string, std::string>>& git_environment();

// The child process for `git -C folder -c gc.auto=0 -c maintenance.auto=false args...`.
ProcessSpec git_command(std::string_view folder, const std::vector<std::string>& args);

// Every git run keeps at most this much standard output: more stops the run
// with kGitWroteTooMuch. A hook or a huge listing cannot take the memory.
inline constexpr std::size_t kMaxGitOutput = 64u * 1024 * 1024;
inline constexpr std::string_view kGitWroteTooMuch = "git wrote more than 64 MiB";
// Every git run keeps at most this much standard error, its first and last half:
// git's "error:" or "fatal:" line comes first or last, whatever a hook printed.
inline constexpr std::size_t kMaxGitErrorKept = 1024u * 1024;

// Limits of one query run. A run past its time limit is stopped and its process
// group killed. Output past `max_output` (when below kMaxGitOutput) is a cut
// answer the caller takes as it is.
struct GitLimits {
  std::optional<std::chrono::milliseconds> time_limit = std::nullopt;
  std::size_t max_output = static_cast<std::size_t>(-1);
};

// What a stopped run says: "git <subcommand> took too long".
std::string took_too_long_message(const std::vector<std::string>& args);
// What a git ended by a signal says.
std::string ended_by_signal_message(int signal);

// What the window says when a git run it asked for passes its time limit.
inline constexpr std::string_view kGitTookTooLong = "git took too long";
// The most of a diff the window reads.
inline constexpr std::size_t kMaxDiffBytes = 8u * 1024 * 1024;

// A query: it changes nothing, so it may be killed at its limits.
GitResult run_git(std::string_view folder, const std::vector<std::string>& args,
                  const GitLimits& limits = {});
// An operation: no time limit; stopped only past the output cap, and then with
// SIGTERM first, so git removes its lock files before it ends.
GitOutcome run_git_checked(std::string_view folder, const std::vector<std::string>& args);
// Both are stopped when the program ends (terminate_running_processes).

// The message of a finished run from its raw outputs: on exit code 0 the first
// non-blank line of standard output; otherwise the first line of standard error
// that begins "error:" or "fatal:", else its first non-blank line, else the last
// non-blank line of standard output (a rejected push explains itself on an
// "error:" line after a "To <remote>" line; a failed commit ends its output with
// the summary that says why).
std::string outcome_message(bool ok, std::string_view out, std::string_view err);

// The first line whose content, trimmed of Unicode white space, is not empty;
// taken untrimmed, without its line end. Lines end as the diff pane's do (a line
// feed, CR LF or a lone CR), so a message is one line as drawn. Empty when none.
std::string first_non_blank_line(std::string_view text);
// The same for the last such line.
std::string last_non_blank_line(std::string_view text);

// The repository's top folder that a run of "rev-parse --show-toplevel" names,
// read as folder_from_output reads it in `style`; none when the run failed.
std::optional<std::string> toplevel_from(const GitResult& rev_parse, PathStyle style);

// The arguments of one path's diff ("--cached": staged changes) after the fixed
// prefix. A renamed or copied file names its original path too, so the diff shows
// the rename rather than a whole new file.
std::vector<std::string> diff_path_args(std::string_view path, bool cached,
                                        std::string_view original_path = {});

}  // namespace tolvan
