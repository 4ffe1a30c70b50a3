#pragma once
// Storing the Git window's part of session.json: the open tabs with the active
// one, the layout, and the window's normal geometry. The file is read first and
// written back whole, so the configuration editor's geometry survives.
#include <span>
#include <string>
#include <vector>

#include "app/model/git_window_state.h"
#include "app/session/session_merge.h"
#include "app/session/session_writer.h"

namespace tolvan {

// Every tab's folder in strip order, exactly as opened (not normalised).
std::vector<std::string> tab_paths(std::span<const RepoTab> tabs);

// What persist_session merges over the file: the tabs, layout and geometry.
GitWindowSessionState git_window_session_state(const GitWindowState& w);

// Stores the Git window's keys in session.json: through the window's session
// writer (in order, off the UI thread), or without one at w.session_file on the
// calling thread (read, keys replaced, written back). Reports nothing.
void persist_session(const GitWindowState& w);

// The same after the window was moved or resized: the writer writes it within
// its geometry interval, so a drag does not write on every step.
void persist_window_geometry(const GitWindowState& w);

}  // namespace tolvan
