#pragma once
// Storing the Git window's part of session.json: the open tabs with the active
// one, the layout, and the window's normal geometry. The file is read first and
// written back whole, so the configuration editor's geometry survives.
#include <span>
#include <string>
#include <vector>

#include "app/model/git_window_state.h"
#include "app/session/session_merge.h"

namespace tolvan {

// Every tab's folder in strip order, exactly as opened (not normalised).
std::vector<std::string> tab_paths(std::span<const RepoTab> tabs);

// What persist_session merges over the file: the tabs, layout and geometry.
GitWindowSessionState git_window_session_state(const GitWindowState& w);

// Reads session.json at w.session_file, replaces the Git window's keys and writes
// it back. Reports nothing.
void persist_session(const GitWindowState& w);

}  // namespace tolvan
