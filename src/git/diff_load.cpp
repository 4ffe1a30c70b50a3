#include "git/diff_load.h"

#include <utility>

#include "platform/unicode.h"
#include "platform/whole_file.h"

namespace tolvan {

std::string added_lines(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 16 + 1);
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    const bool has_end = end != std::string_view::npos;
    if (!has_end) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (has_end && !line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (start > 0) out += '\n';
    out += '+';
    out += line;
    start = has_end ? end + 1 : text.size();
  }
  return out;
}

std::string diff_pane_text(std::string diff, bool cut) {
  std::string out;
  bool rebuilt = false;
  std::size_t start = 0;
  while (start < diff.size()) {
    const std::size_t feed = diff.find('\n', start);
    const std::size_t end = feed == std::string::npos ? diff.size() : feed;
    const std::string_view line = std::string_view(diff).substr(start, end - start);
    // Never more characters than bytes: only a long line is counted.
    const std::size_t at =
        line.size() > kMaxDiffLineChars ? char_offset(line, kMaxDiffLineChars) : line.size();
    if (at < line.size()) {
      if (!rebuilt) {
        out.reserve(diff.size());
        out.assign(diff, 0, start);
        rebuilt = true;
      }
      out.append(line.substr(0, at));
      out += '\n';
      out.append(kLineCutNote);
      if (feed != std::string::npos) out += '\n';
    } else if (rebuilt) {
      out.append(diff, start, feed == std::string::npos ? end - start : end - start + 1);
    }
    start = feed == std::string::npos ? diff.size() : feed + 1;
  }
  if (!rebuilt) out = std::move(diff);
  if (cut) {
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
