/*
 * Builds the diff pane's text for the selected file. An unstaged untracked file is read from disk
 * and shown as added lines; any other file comes from the git port's diff. The disk read is
 * bounded in size, refuses links and non-regular files, and trims a cut back to a character
 * boundary before checking UTF-8. The result then has over-long lines shortened and a cut note
 * appended. The loader remembers the staged flag and path it last showed, so a repeated call for
 * the same selection does nothing.
 */
#include "app/selected_diff.h"

#include <algorithm>
#include <utility>

#include "app/worker_jobs.h"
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
  // Untracked means the entry's y letter is '?'. Entries for the same path with any other y leave
  // it tracked.
  return std::any_of(status.begin(), status.end(),
                     [&](const StatusEntry& e) { return e.path == path && e.y == U'?'; });
}

#ifndef _WIN32
// Reads at most `limit` bytes, and one more to tell whether the file goes on
// (it may have grown after fstat).
std::optional<UntrackedText> read_limited(int fd, std::size_t limit) {
  UntrackedText read;
  char buffer[64 * 1024];
  for (;;) {
    // want reaches zero once limit bytes are held. Then a single byte is requested, only to learn
    // whether the file goes on.
    const std::size_t want = std::min(sizeof buffer, limit - read.text.size());
    const ssize_t n = ::read(fd, buffer, want == 0 ? 1 : want);
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::nullopt;
    }
    if (n == 0) return read;
    // A byte past the limit is not kept; it only marks the text as cut.
    if (want == 0) {
      read.cut = true;
      return read;
    }
    read.text.append(buffer, static_cast<std::size_t>(n));
  }
}
#endif

}  // namespace

// Prefixes every line with '+' and drops a CR before its LF. For example, "a\r\nb" gives "+a\n+b".
// A trailing newline adds no empty line, and empty text gives empty output.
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
      // The copy is made only at the first over-long line, taking everything before it whole.
      // Without any long line the input is moved out untouched.
      if (!rebuilt) {
        out.reserve(diff.size());
        out.assign(diff, 0, start);
        rebuilt = true;
      }
      out.append(line.substr(0, at));
      out += '\n';
      out.append(kLineCutNote);
      // The note replaces the rest of the line. A feed follows only if the original line had one,
      // so a last line stays unterminated.
      if (feed != std::string::npos) out += '\n';
    } else if (rebuilt) {
      out.append(diff, start, feed == std::string::npos ? end - start : end - start + 1);
    }
    start = feed == std::string::npos ? diff.size() : feed + 1;
  }
  if (!rebuilt) out = std::move(diff);
  if (cut) {
    // The cut note starts on a line of its own.
    if (!out.empty() && out.back() != '\n') out += '\n';
    out.append(kDiffCutNote);
  }
  return out;
}

std::optional<UntrackedText> read_untracked_text(const std::filesystem::path& file) {
  std::optional<UntrackedText> bytes;
#ifdef _WIN32
  std::error_code ec;
  const std::filesystem::file_status st = std::filesystem::symlink_status(file, ec);
  if (ec || !std::filesystem::is_regular_file(st)) return std::nullopt;
  const std::uintmax_t size = std::filesystem::file_size(file, ec);
  if (ec) return std::nullopt;
  const auto kept =
      static_cast<std::size_t>(std::min<std::uintmax_t>(size, kMaxUntrackedDiffBytes));
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::string data(kept, '\0');
  in.read(data.data(), static_cast<std::streamsize>(kept));
  // The size was taken before the read, so a file that shrank in between gives a short read and
  // none.
  if (in.gcount() != static_cast<std::streamsize>(kept)) return std::nullopt;
  bytes = UntrackedText{std::move(data), size > kMaxUntrackedDiffBytes};
#else
  // O_NOFOLLOW: a link may point anywhere, even at a device. O_NONBLOCK: opening a
  // FIFO for reading would otherwise wait for a writer that never comes. The type
  // is checked on the open descriptor, so a file swapped after the open is not read.
  const int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    bytes = read_limited(fd, kMaxUntrackedDiffBytes);
  }
  ::close(fd);
#endif
  if (!bytes) return std::nullopt;
  // The cut may fall inside a character; the rest must be UTF-8 text.
  if (bytes->cut) bytes->text.resize(bytes->text.size() - incomplete_utf8_tail(bytes->text));
  // Content that is not UTF-8 gives none, which leaves the pane empty.
  if (!is_valid_utf8(bytes->text)) return std::nullopt;
  return bytes;
}

void load_selected_diff(GitWindowState& w) {
  RepoView& v = w.view;
  if (!v.file_selection) return;
  const FileSelection& sel = *v.file_selection;
  DiffKey key{sel.staged, sel.focus};
  // The same staged flag and path as the diff on screen: nothing is reloaded and the scroll stays.
  if (v.diff_key && *v.diff_key == key) return;

  std::string text;
  bool cut = false;
  v.diff_timed_out = false;
  // A staged selection always goes through git, even for a path listed as untracked.
  if (!sel.staged && is_untracked(v.status, sel.focus)) {
    if (std::optional<UntrackedText> content = read_untracked_text(
            std::filesystem::path(w.folder) / std::filesystem::path(sel.focus))) {
      text = added_lines(content->text);
      cut = content->cut;
    }
  } else if (w.ports.git != nullptr) {
    // Without a git port the text stays empty.
    DiffText diff = w.ports.git->diff(w.folder, sel.focus, sel.staged);
    text = std::move(diff.text);
    cut = diff.cut;
    if (diff.timed_out) {
      v.diff_timed_out = true;
      show_message(w, std::string(kGitTookTooLong));
    }
  }
  v.diff_text = diff_pane_text(std::move(text), cut);
  v.diff_key = std::move(key);
  // A newly loaded diff starts at its top.
  v.diff_scroll = 0;
}

}  // namespace tolvan
