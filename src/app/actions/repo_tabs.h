#pragma once
// Repository tabs: moving views in and out of the live slot with each tab's
// unsent commit message, the operations built on that (select, cycle, open, close,
// open a submodule) and what follows every change of the active tab. The tab
// strip's geometry is the layout's (app/layout/tab_strip.h).
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "app/model/git_window_state.h"
#include "app/model/pending_open.h"
#include "git/toplevel.h"

namespace tolvan {

// Moves the live view and a draft (the commit field's text when none is given)
// into the active tab and leaves a fresh view with the window-wide layout. With no
// active tab only drops the draft. The commit field and `folder` are unchanged.
void park_active_tab(GitWindowState& w, std::optional<std::string> draft = std::nullopt);

// Makes tab `index` (below the tab count) the live one: its parked view, or a fresh
// one, takes over the current window-wide layout. Puts the tab's draft into the
// commit field when `set_commit_field`; returns the draft either way.
std::string activate_tab(GitWindowState& w, std::size_t index, bool set_commit_field);

// After every change of the active tab: window title, tab positions, strip scroll,
// session.json, a refresh of the new active tab, redraw.
void after_tab_change(GitWindowState& w);

// Does nothing for the active tab or an index past the end.
void select_tab(GitWindowState& w, std::size_t index);
// To the next tab, or the previous with `backwards`, wrapping; nothing with fewer
// than two tabs.
void cycle_tab(GitWindowState& w, bool backwards);

// Opens the repository containing `folder` (git's top folder; the folder itself
// when there is no repository). A folder that names an open tab's repository, by
// normalize_path, selects that tab instead of adding a second one. git is asked
// on a worker (request_open): the tab comes with its answer, and git not
// answering in time opens nothing and says kGitTookTooLong.
void open_repository(GitWindowState& w, std::string_view folder);

// Asks a worker which repository `open.folder` belongs to and carries out the
// open when the answer comes; meanwhile the window goes on and its status line
// says opening_message. Opens are carried out in the order they were asked for,
// whichever answer comes first. An answer the job starter has at hand
// (toplevel_at_hand) is carried out at once when no earlier open waits.
void request_open(GitWindowState& w, PendingOpen open);

// The worker's answer to request_open; an answer to no waiting open is dropped.
void take_toplevel_answer(GitWindowState& w, const TopLevelRequest& request, TopLevel answer);

// "Opening <folder>…" while an open waits for git (the oldest one), else none.
std::optional<std::string> opening_message(const GitWindowState& w);

// Closes tab `index`; nothing past the end. Closing the active tab activates the
// one that takes its place (or the new last one) with its own draft.
void close_repo_tab(GitWindowState& w, std::size_t index);

// Asks the user for a folder with the system's picker (starting in the active
// tab's folder when it exists) and opens it; a cancelled picker changes nothing.
void open_folder_dialog(GitWindowState& w);

// Opens a submodule, `relative` being its "/"-separated path under the active
// tab's folder, once git has named its repository; reports one that is not
// checked out.
void open_relative_folder(GitWindowState& w, std::string_view relative);

// The window title for the current tab.
std::string window_title(const GitWindowState& w);

}  // namespace tolvan
