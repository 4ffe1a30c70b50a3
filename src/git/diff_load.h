#pragma once
// The diff of one file as the diff pane shows it, made away from the UI thread: a
// tracked file's diff from git (at most kMaxDiffBytes, within kDiffTimeLimit), an
// untracked file read from disk and shown as added lines, and lines cut to what
// the pane draws. A big file, a hung git or a slow file system costs the worker
// time, never the window.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "git/runner.h"

namespace tolvan {

// The most of an untracked file the pane reads: reading and laying out a big file
// costs time and memory for a text nobody scrolls through. As much as of a diff
// from git.
inline constexpr std::size_t kMaxUntrackedDiffBytes = kMaxDiffBytes;

// The most characters of one diff line the pane keeps: shaping and drawing a
// line of megabytes would stall the window and take gigabytes.
inline constexpr std::size_t kMaxDiffLineChars = 4096;
// The lines the pane shows where it left something out.
inline constexpr std::string_view kLineCutNote = "… line cut at 4,096 characters";
inline constexpr std::string_view kDiffCutNote = "… diff cut at 8 MiB";

// How long git may take for one file's diff before it is killed and the pane says
// kGitTookTooLong.
inline constexpr std::chrono::milliseconds kDiffTimeLimit{10000};

// The diff pane's text from a diff, its lines as next_diff_line splits them: a line
// longer than kMaxDiffLineChars keeps its first characters and is followed by a
// line holding kLineCutNote (then the line's own end); with `cut` (the diff was
// longer than what was read) a last line holding kDiffCutNote follows.
std::string diff_pane_text(std::string diff, bool cut);

// A file's text as added lines: "+" before every line as next_diff_line splits
// them (a line ends at LF, CR LF or a lone CR), a final line end starting no empty
// line, lines joined by "\n" with no line feed after the last. An empty text
// gives an empty text.
std::string added_lines(std::string_view text);

// What reading an untracked file gave: its whole text, or nothing to show. A
// regular file over kMaxUntrackedDiffBytes has its size in `too_large`, so the
// pane can say why it shows nothing.
struct UntrackedText {
  std::optional<std::string> text;
  std::optional<std::uint64_t> too_large;  // bytes
};

// Reads an untracked file whole. No text when it is not a regular file (a
// symbolic link, a FIFO, a folder), is larger than kMaxUntrackedDiffBytes (then
// `too_large`), cannot be opened or read, or is not valid UTF-8. A link is never
// followed and a FIFO never waited on.
UntrackedText read_untracked_text(const std::filesystem::path& file);

// "file too large to show (N MB)": N is the size in megabytes of 1,000,000 bytes,
// rounded to the nearest whole number, as file managers count a file's size.
std::string too_large_message(std::uint64_t bytes);

// One file's diff, asked for by the window. `sequence` comes back with the
// result, so the window can tell it from the result of an earlier request.
struct DiffRequest {
  std::string folder;
  std::string path;
  // A rename's or copy's original path, so the diff shows the rename and not a
  // whole new file; empty otherwise.
  std::string original_path;
  bool staged = false;     // the staged changes ("--cached")
  bool untracked = false;  // read from disk, not from git
  std::uint64_t sequence = 0;

  friend bool operator==(const DiffRequest&, const DiffRequest&) = default;
};

// The pane's text, or the one line the pane shows instead (then `text` is
// empty): git ran out of time (`timed_out`, kGitTookTooLong), the untracked file
// is too large, or git could not make the diff (its message). An empty text
// without a message is an empty diff.
struct DiffOutcome {
  std::string text;
  std::string message;
  bool timed_out = false;

  friend bool operator==(const DiffOutcome&, const DiffOutcome&) = default;
};

// Makes the pane's text for `request`; git gets `time_limit`.
DiffOutcome load_diff(const DiffRequest& request,
                      std::optional<std::chrono::milliseconds> time_limit = kDiffTimeLimit);

}  // namespace tolvan
