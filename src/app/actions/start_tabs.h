#pragma once
// The tabs a start opens: the stored session's tabs, then the folder the program
// was started with or, without either, the current directory's repository; and a
// folder a later start hands over to the running window. App runs these when its
// window opens, and the early first refresh rehearses the same calls on a scratch
// state to learn which refresh the window will ask for first.
#include <optional>
#include <string>
#include <string_view>

#include "app/model/git_window_state.h"
#include "app/session/session.h"

namespace tolvan {

// The tabs of the stored session, when the window restores tabs: existing
// folders only, each once by normalize_path in the window's path style (so on
// Linux folders differing in case or trailing blanks are two tabs), then the
// stored active tab activated when it is still there, else the first.
void restore_tabs(GitWindowState& w, const Session& session);

// The folder a given path stands for: a file's own folder; none unless the result
// is an existing folder.
std::optional<std::string> folder_to_open(std::string_view text);

// The start folder when it names one, else the restored tabs, else the current
// directory's repository; ends with the title, the session and the first refresh,
// which wait for git's answer (request_open) where a folder is looked up.
void open_start_folder(GitWindowState& w, std::optional<std::string> start_folder);

// A folder handed over by a second instance: opened unless a dialog is open (then
// the window says why not); the window comes forward either way.
void open_handed_folder(GitWindowState& w, const std::optional<std::string>& folder);

}  // namespace tolvan
