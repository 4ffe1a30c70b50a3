#include "git/runner.h"

#include <algorithm>

#include "git/diff_lines.h"
#include "platform/unicode.h"

namespace tolvan {
namespace {

bool starts_with(std::string_view s, std::string_view prefix) {
  return s.substr(0, prefix.size()) == prefix;
}

}  // namespace

const std::vector<std::pair<std::string, std::string>>& git_environment() {
  // Never destroyed: git's worker threads are detached and may still copy it
  // while the program's exit runs the destructors of statics.
  static const auto* const kEnv = new std::vector<std::pair<std::string, std::string>>{
      {"GIT_TERMINAL_PROMPT", "0"},
      // A file named "*" or ":!x" must name only itself: discarding an untracked
      // file named "*" must not delete every untracked file.
      {"GIT_LITERAL_PATHSPECS", "1"},
      // Refreshes run while operations run; they must not take the index lock.
      {"GIT_OPTIONAL_LOCKS", "0"},
  };
  return *kEnv;
}

ProcessSpec git_command(std::string_view folder, const std::vector<std::string>& args) {
  ProcessSpec launch;
  launch.program = "git";
  launch.args = {"-C", std::string(folder), "-c", "gc.auto=0", "-c", "maintenance.auto=false"};
  launch.args.insert(launch.args.end(), args.begin(), args.end());
  launch.env = git_environment();
  launch.no_window = true;
  return launch;
}

std::string took_too_long_message(const std::vector<std::string>& args) {
  return args.empty() ? std::string(kGitTookTooLong) : "git " + args.front() + " took too long";
}

std::string ended_by_signal_message(int signal) {
  return "git was ended by signal " + std::to_string(signal);
}

namespace {

ProcessSpec bounded_git_command(std::string_view folder, const std::vector<std::string>& args) {
  ProcessSpec launch = git_command(folder, args);
  launch.max_output = kMaxGitOutput;
  launch.max_error = kMaxGitErrorKept;
  launch.end_at_exit = true;
  return launch;
}

// Why a run that started gave no answer of git's own, or none when git ran to its
// end. The time limit comes first: its kill is also a signal.
std::optional<std::string> unanswered_reason(const ProcessResult& r,
                                             const std::vector<std::string>& args) {
  if (r.timed_out) return took_too_long_message(args);
  if (r.output_cut) return std::string(kGitWroteTooMuch);
  if (r.signal != 0) return ended_by_signal_message(r.signal);
  return std::nullopt;
}

}  // namespace

GitResult run_git(std::string_view folder, const std::vector<std::string>& args,
                  const GitLimits& limits) {
  ProcessSpec launch = bounded_git_command(folder, args);
  launch.time_limit = limits.time_limit;
  // A cap of the caller's own (the diff pane's) gives a cut answer; the program's
  // cap is a failure.
  const bool own_cap = limits.max_output < kMaxGitOutput;
  launch.max_output = std::min(limits.max_output, kMaxGitOutput);
  ProcessResult r = run_process(launch);
  if (!r.started) {
    if (r.not_found) return GitResult::failure(false);
    return GitResult::unanswered("failed to run git: " + utf8_lossy(r.error));
  }
  if (r.output_cut && own_cap) {
    // Killed for reading too much: what was read is the answer, whatever the
    // exit code of the kill. The cut may fall inside a character, whose first
    // bytes would only be drawn as a replacement character.
    r.out.resize(r.out.size() - incomplete_utf8_tail(r.out));
    GitResult cut = GitResult::success(std::move(r.out));
    cut.cut = true;
    return cut;
  }
  if (std::optional<std::string> reason = unanswered_reason(r, args)) {
    GitResult stopped = GitResult::unanswered(std::move(*reason));
    stopped.timed_out = r.timed_out;
    stopped.signal = r.timed_out || r.output_cut ? 0 : r.signal;
    return stopped;
  }
  if (r.exit_code != 0) {
    return GitResult::failure(true, outcome_message(false, utf8_lossy(r.out), utf8_lossy(r.err)));
  }
  // Not made valid UTF-8 here: a name that is not UTF-8 must reach git again
  // byte for byte. Only what is drawn or shown is converted.
  return GitResult::success(std::move(r.out));
}

namespace {

// A message's lines are the lines it is drawn in: a lone CR ends one too (git
// relays a remote's progress with CRs), so a message is never two rows.
std::vector<std::string_view> message_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t pos = 0;
  std::string_view line;
  while (next_diff_line(text, pos, line)) lines.push_back(line);
  return lines;
}

}  // namespace

std::string first_non_blank_line(std::string_view text) {
  for (std::string_view line : message_lines(text)) {
    if (!trim_white_space(line).empty()) return std::string(line);
  }
  return {};
}

std::string last_non_blank_line(std::string_view text) {
  std::string found;
  for (std::string_view line : message_lines(text)) {
    if (!trim_white_space(line).empty()) found = line;
  }
  return found;
}

std::string outcome_message(bool ok, std::string_view out, std::string_view err) {
  if (ok) return first_non_blank_line(out);
  for (std::string_view line : message_lines(err)) {
    if (starts_with(line, "error:") || starts_with(line, "fatal:")) return std::string(line);
  }
  std::string found = first_non_blank_line(err);
  if (!found.empty()) return found;
  // git prints its summary last: a commit with nothing staged begins with
  // "On branch main" and ends with "no changes added to commit ...".
  return last_non_blank_line(out);
}

GitOutcome run_git_checked(std::string_view folder, const std::vector<std::string>& args) {
  ProcessSpec launch = bounded_git_command(folder, args);
  launch.stop_grace = kStopGrace;
  const ProcessResult r = run_process(launch);
  if (!r.started) {
    if (r.not_found) return {false, "git not found"};
    // git exists but could not be run (or its output could not be read): a failed
    // run with the reason, not "git not found".
    return {false, "failed to run git: " + utf8_lossy(r.error)};
  }
  if (std::optional<std::string> reason = unanswered_reason(r, args)) return {false, *reason};
  const bool ok = r.exit_code == 0;
  return {ok, outcome_message(ok, utf8_lossy(r.out), utf8_lossy(r.err))};
}

std::optional<std::string> toplevel_from(const GitResult& r, PathStyle style) {
  if (!r.ok) return std::nullopt;
  return folder_from_output(r.output, style);
}

std::vector<std::string> diff_path_args(std::string_view path, bool cached,
                                        std::string_view original_path) {
  // A user's external diff tool must never run here: the pane shows git's own
  // text, and a tool may open windows or wait for input.
  std::vector<std::string> args = {"diff", "--no-color", "--no-ext-diff"};
  if (cached) args.push_back("--cached");
  // Both sides of a rename within the paths, and rename detection on whatever
  // the user's configuration says, so the pair reads as one rename.
  if (!original_path.empty()) args.push_back("-M");
  args.push_back("--");
  if (!original_path.empty()) args.emplace_back(original_path);
  args.emplace_back(path);
  return args;
}

}  // namespace tolvan
