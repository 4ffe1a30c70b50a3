#pragma once
// session.json: what tolvan remembers between runs (both windows' geometry, the
// Git window's column widths, side panel and open tabs). The file lives next to
// init.lua and is shared by the two windows: each reads it before writing, so
// neither loses the other's record. The folder's other headers: session_merge.h
// holds the Git window's part of the file and its merge over what was read,
// session_writer.h the thread that writes the file away from the window.
#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/shell/window_state.h"

namespace tolvan {

struct Session {
  std::optional<WindowState> git_window;
  // Older name of git_window: read, never written; start-up uses it only when
  // git_window is absent.
  std::optional<WindowState> window;
  std::optional<WindowState> config_window;
  // History table and commit picker column widths, logical pixels.
  std::optional<std::array<float, 4>> git_cols;
  std::optional<std::array<float, 4>> git_pick_cols;
  std::optional<float> git_side_w;  // side panel width, logical pixels
  // Folded side-panel sections: branches, remotes, tags, stashes, submodules.
  // Written with five entries; a reader uses the first five.
  std::optional<std::vector<bool>> git_collapsed;
  // The open tabs' folders in strip order, exactly as each tab was opened:
  // their bytes, UTF-8 or not.
  std::vector<std::string> tabs;
  std::optional<std::size_t> active_tab;
  // Older single folder: read, never written; reopened when tabs is empty.
  std::optional<std::string> dir;

  bool operator==(const Session&) const = default;
};

// tolvan_data_dir()/session.json; none when the configuration folder is unknown.
std::optional<std::filesystem::path> session_path();

// The file's session, or the default Session when there is no path, the file
// cannot be read, is not a regular file (a link counts as what it points to),
// is over 16 MiB, or its content is not a session at all (see parse_session).
// Never reports anything.
Session load_session();
Session load_session(const std::optional<std::filesystem::path>& path);

// Writes the session's written form (format_session). The folder is created
// first; the file is replaced whole (replace_file), never written over anything
// but a regular file: a FIFO or device named session.json stays as it is.
// Errors are ignored.
void save_session(const Session& session);
void save_session(const Session& session, const std::optional<std::filesystem::path>& path);

// Reads session.json's text. The root may be an object (unknown keys skipped)
// or an array of values in the field order of Session (values past the tenth
// skipped). One bad value never costs more than its own field: a number out of
// its field's range saturates into it (a width of -1e308 is the lowest float, an
// x of 1e12 the largest int32, an active tab of -1 is 0; floats in integer
// fields are truncated), and a value of the wrong type or shape leaves only its
// field at the default (a tab that is not a folder leaves out only that tab, the
// active tab following its folder). A tab is a text, or the record
// {"hex": "..."} of a folder whose bytes are not UTF-8 (hex digits in either
// case, two per byte; other keys skipped). Numbers beyond the double range, NaN and
// Infinity count as numbers (saturated; NaN is 0).
// Fails, so the file counts as empty, when the text is not valid UTF-8, not
// JSON, followed by anything but JSON white space, when the root is neither an
// object nor an array, or when a known key is given twice in one object; the
// error says which.
std::expected<Session, std::string> parse_session(std::string_view text);

// The written form: a JSON object with 2-space indentation, the keys
// "git_window", "config_window", "git_cols", "git_pick_cols", "git_side_w",
// "git_collapsed", "tabs", "active_tab" in that order, and no line end after
// the closing brace. Floats take their shortest form that reads back as the
// same 32-bit float ("0.1", "180.0"); a width list holding a non-finite number
// is written as null as a whole, since a null inside the list would make the
// whole file unreadable at the next start. A folder whose bytes are UTF-8 is a
// JSON string; one that is not is the record {"hex": "<its bytes, two
// lower-case hex digits each>"}, so it restores the same bytes and the file
// stays JSON that any reader accepts.
std::string format_session(const Session& session);

}  // namespace tolvan
