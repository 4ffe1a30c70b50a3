/*
 * Builds the diff pane's text for one file request. An untracked file is read from disk within a
 * size cap and turned into "+" lines; a tracked file's diff comes from git within a time and size
 * limit. Both pass through diff_pane_text, which copies the text only from the first line that
 * needs cutting and otherwise hands back the original string. A failure becomes a one-line message
 * in the outcome instead of text.
 */
#include "git/diff_load.h"

#include <utility>

#include "git/diff_lines.h"
#include "platform/unicode.h"
#include "platform/whole_file.h"

namespace tolvan {

std::string added_lines(std::string_view text) {
  std::string out;
  // Guesses one extra "+" per 16 bytes of text; more lines than that only make the string grow.
  out.reserve(text.size() + text.size() / 16 + 1);
  std::size_t pos = 0;
  std::string_view line;
  while (next_diff_line(text, pos, line)) {
    // A line feed goes before each line but the first, so there is no trailing line end, and every
    // CR LF or lone CR comes out as "\n".
    if (!out.empty()) out += '\n';
    out += '+';
    out += line;
  }
  return out;
}

std::string diff_pane_text(std::string diff, bool cut) {
  std::string out;
  bool rebuilt = false;
  std::size_t pos = 0;
  std::string_view line;
  const std::string_view all(diff);
  while (true) {
    const std::size_t start = pos;
    if (!next_diff_line(all, pos, line)) break;
    // Never more characters than bytes: only a long line is counted.
    const std::size_t at =
        line.size() > kMaxDiffLineChars ? char_offset(line, kMaxDiffLineChars) : line.size();
    if (at < line.size()) {
      // The first cut line starts the copy: the bytes before it go over unchanged, and every later
      // line is then appended whole or cut.
      if (!rebuilt) {
        out.reserve(diff.size());
        out.assign(diff, 0, start);
        rebuilt = true;
      }
      out.append(line.substr(0, at));
      out += '\n';
      out.append(kLineCutNote);
      // The line's own end, whichever it was.
      out.append(all.substr(start + line.size(), pos - start - line.size()));
    } else if (rebuilt) {
      out.append(all.substr(start, pos - start));
    }
  }
  // When no line was cut, the diff is returned as it came, with no copy made.
  if (!rebuilt) out = std::move(diff);
  if (cut) {
    // The note gets a line of its own even when the diff ended without a line end.
    if (!out.empty() && out.back() != '\n') out += '\n';
    out.append(kDiffCutNote);
  }
  return out;
}

UntrackedText read_untracked_text(const std::filesystem::path& file) {
  UntrackedText read;
  FileRead got = read_regular_file(file, kMaxUntrackedDiffBytes, Symlinks::Refuse);
  if (got.status == FileReadStatus::TooLarge) {
    read.too_large = got.size;
  } else if (got.status == FileReadStatus::Ok && is_valid_utf8(got.bytes)) {
    read.text = std::move(got.bytes);
  }
  return read;
}

std::string too_large_message(std::uint64_t bytes) {
  // Rounds half up: 1,499,999 bytes gives 1 MB, and 1,500,000 gives 2.
  const std::uint64_t mb = bytes / 1000000 + (bytes % 1000000 >= 500000 ? 1 : 0);
  return "file too large to show (" + std::to_string(mb) + " MB)";
}

DiffOutcome load_diff(const DiffRequest& request,
                      std::optional<std::chrono::milliseconds> time_limit) {
  DiffOutcome outcome;
  if (request.untracked) {
    UntrackedText read = read_untracked_text(std::filesystem::path(request.folder) /
                                             std::filesystem::path(request.path));
    if (read.too_large) {
      outcome.message = too_large_message(*read.too_large);
    } else if (read.text) {
      outcome.text = diff_pane_text(added_lines(*read.text), false);
    }
    return outcome;
  }
  GitResult r =
      run_git(request.folder, diff_path_args(request.path, request.staged, request.original_path),
              {time_limit, kMaxDiffBytes});
  if (r.timed_out) {
    outcome.timed_out = true;
    outcome.message = kGitTookTooLong;
  } else if (!r.ok) {
    // A git that never started is reported as not found; one that ran and failed gives its own
    // message, or a fallback when it printed none.
    if (!r.started) {
      outcome.message = "git not found";
    } else {
      outcome.message = r.message.empty() ? "git diff failed" : r.message;
    }
  } else {
    outcome.text = diff_pane_text(std::move(r.output), r.cut);
  }
  return outcome;
}

}  // namespace tolvan
