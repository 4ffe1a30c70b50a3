#pragma once
// The one place that builds and runs git command lines.
//
// Every git child runs with "-C <folder>", automatic gc and maintenance off, and
// an environment that keeps it from prompting, from reading pathspec magic in
// file names, and from taking optional locks (so a refresh never holds the index
// lock a stage or commit needs at the same moment).
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "git/path_style.h"
#include "platform/process.h"

namespace tolvan {

// The outcome of run_git: success with git's standard output exactly as git
// wrote it (names in it are bytes, not necessarily UTF-8: they go back to git
// unchanged), or failure. `started` is false when git could not be run because
// the executable was not found; any other failure (non-zero exit, a start or
// collection failure) has `started` true. A failed run that git itself ended
// keeps the one line that says why (outcome_message, valid UTF-8).
struct GitResult {
  bool ok = false;
  bool started = false;
  std::string output;   // empty on failure
  std::string message;  // empty on success

  static GitResult success(std::string output) { return {true, true, std::move(output), {}}; }
  static GitResult failure(bool started, std::string message = {}) {
    return {false, started, {}, std::move(message)};
  }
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

GitResult run_git(std::string_view folder, const std::vector<std::string>& args);
GitOutcome run_git_checked(std::string_view folder, const std::vector<std::string>& args);

// The message of a finished run from its raw outputs: on exit code 0 the first
// non-blank line of standard output; otherwise the first line of standard error
// that begins "error:" or "fatal:", else its first non-blank line, else the first
// non-blank line of standard output (a rejected push explains itself on an
// "error:" line after a "To <remote>" line).
std::string outcome_message(bool ok, std::string_view out, std::string_view err);

// The first line whose content, trimmed of Unicode white space, is not empty;
// taken untrimmed, without its line end (a line feed, or CR LF). Empty when none.
std::string first_non_blank_line(std::string_view text);

// The repository's top folder containing `folder`, or none outside any work tree.
// Windows style trims the output and turns git's forward slashes into
// backslashes; Posix style removes only the line end, since a folder name may
// end in blanks there.
std::optional<std::string> repo_toplevel(std::string_view folder, PathStyle style = kHostPathStyle);

// The diff of one path ("--cached": staged changes); empty on any failure. A
// renamed or copied file names its original path too, so the diff shows the
// rename rather than a whole new file.
std::string diff_path(std::string_view folder, std::string_view path, bool cached,
                      std::string_view original_path = {});
// The arguments diff_path passes after the fixed prefix.
std::vector<std::string> diff_path_args(std::string_view path, bool cached,
                                        std::string_view original_path = {});

// The key by which two folder texts are compared. Windows: backslashes become
// slashes, trailing slashes go, and the text is lower-cased (full Unicode
// mapping). Posix: only trailing slashes go; case and backslashes are significant.
std::string normalize_path(std::string_view path, PathStyle style = kHostPathStyle);

}  // namespace tolvan
