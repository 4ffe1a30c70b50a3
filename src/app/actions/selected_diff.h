#pragma once
// The diff pane's text: the diff of the file selection's focus, fetched from git
// on the UI thread (or, for a file git does not track, read from disk and shown
// as added lines), and fetched again only when the focused file or its list
// changes, or after a refresh cleared the key.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "app/model/git_window_state.h"
#include "git/runner.h"

namespace tolvan {

// The most of an untracked file the pane reads: reading and laying out a big file
// would stall the window on every press. As much as of a diff from git.
inline constexpr std::size_t kMaxUntrackedDiffBytes = kMaxDiffBytes;

// The most characters of one diff line the pane keeps: shaping and drawing a
// line of megabytes would stall the window and take gigabytes.
inline constexpr std::size_t kMaxDiffLineChars = 4096;
// The lines the pane shows where it left something out.
inline constexpr std::string_view kLineCutNote = "… line cut at 4,096 characters";
inline constexpr std::string_view kDiffCutNote = "… diff cut at 8 MiB";

// The diff pane's text from a diff: a line longer than kMaxDiffLineChars keeps its
// first characters and is followed by a line holding kLineCutNote; with `cut` (the
// diff was longer than what was read) a last line holding kDiffCutNote follows.
std::string diff_pane_text(std::string diff, bool cut);

// Makes the live view's diff text the diff of the selection's focus unless the
// diff key already names it (then nothing is fetched). Every load sets the key and
// scrolls the pane back to the top; without a selection nothing happens. A git
// that runs past its time limit leaves the pane empty and says kGitTookTooLong.
void load_selected_diff(GitWindowState& w);

// A file's text as added lines: "+" before every line, a "\r" before a line end
// dropped, a final line feed starting no empty line, lines joined by "\n" with no
// line feed after the last. An empty text gives an empty text.
std::string added_lines(std::string_view text);

// The whole text of an untracked file, or none when it is not a regular file (a
// symbolic link, a FIFO, a folder), is larger than kMaxUntrackedDiffBytes, cannot
// be opened or read, or is not valid UTF-8. A link is never followed and a FIFO
// never waited on.
std::optional<std::string> read_untracked_text(const std::filesystem::path& file);

}  // namespace tolvan
