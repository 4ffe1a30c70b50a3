#include "app/actions/selected_diff.h"

#include <algorithm>
#include <utility>

#include "app/actions/worker_jobs.h"
#include "git/classify.h"
#include "git/runner.h"
#include "platform/unicode.h"

#ifdef _WIN32
#include <fstream>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace tolvan {
namespace {

bool is_untracked(const std::vector<StatusEntry>& status, const std::string& path) {
  return std::any_of(status.begin(), status.end(),
                     [&](const StatusEntry& e) { return e.path == path && e.y == U'?'; });
}

#ifndef _WIN32
// Reads at most `limit` + 1 bytes, so an over-long file is noticed even when it
// grew after fstat.
std::optional<std::string> read_limited(int fd, std::uintmax_t limit) {
  std::string bytes;
  char buffer[64 * 1024];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::nullopt;
    }
    if (n == 0) return bytes;
    bytes.append(buffer, static_cast<std::size_t>(n));
    if (bytes.size() > limit) return std::nullopt;
  }
}
#endif

}  // namespace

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

std::optional<std::string> read_untracked_text(const std::filesystem::path& file) {
  std::optional<std::string> bytes;
#ifdef _WIN32
  std::error_code ec;
  const std::filesystem::file_status st = std::filesystem::symlink_status(file, ec);
  if (ec || !std::filesystem::is_regular_file(st)) return std::nullopt;
  const std::uintmax_t size = std::filesystem::file_size(file, ec);
  if (ec || size > kMaxUntrackedDiffBytes) return std::nullopt;
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::string data(static_cast<std::size_t>(size), '\0');
  in.read(data.data(), static_cast<std::streamsize>(size));
  if (in.gcount() != static_cast<std::streamsize>(size)) return std::nullopt;
  bytes = std::move(data);
#else
  // O_NOFOLLOW: a link may point anywhere, even at a device. O_NONBLOCK: opening a
  // FIFO for reading would otherwise wait for a writer that never comes. The type
  // is checked on the open descriptor, so a file swapped after the open is not read.
  const int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
      static_cast<std::uintmax_t>(st.st_size) <= kMaxUntrackedDiffBytes) {
    bytes = read_limited(fd, kMaxUntrackedDiffBytes);
  }
  ::close(fd);
#endif
  if (!bytes || !is_valid_utf8(*bytes)) return std::nullopt;
  return bytes;
}

void load_selected_diff(GitWindowState& w) {
  RepoView& v = w.view;
  if (!v.file_selection) return;
  const FileSelection& sel = *v.file_selection;
  DiffKey key{sel.staged, sel.focus};
  if (v.diff_key && *v.diff_key == key) return;

  std::string text;
  bool cut = false;
  v.diff_timed_out = false;
  if (!sel.staged && is_untracked(v.status, sel.focus)) {
    if (std::optional<std::string> content = read_untracked_text(
            std::filesystem::path(w.folder) / std::filesystem::path(sel.focus))) {
      text = added_lines(*content);
    }
  } else if (w.ports.git != nullptr) {
    // A rename or copy on the list's side is diffed with its original path, so
    // the pane shows the rename and not a whole new file.
    const StatusEntry* entry = status_entry_of(v.status, sel.focus);
    DiffText diff =
        entry != nullptr && !entry->original_path.empty() &&
                is_rename_or_copy(sel.staged ? entry->x : entry->y)
            ? w.ports.git->diff_renamed(w.folder, sel.focus, entry->original_path, sel.staged)
            : w.ports.git->diff(w.folder, sel.focus, sel.staged);
    text = std::move(diff.text);
    cut = diff.cut;
    if (diff.timed_out) {
      v.diff_timed_out = true;
      show_message(w, std::string(kGitTookTooLong));
    }
  }
  v.diff_text = diff_pane_text(std::move(text), cut);
  v.diff_key = std::move(key);
  v.diff_scroll = 0;
}

}  // namespace tolvan
