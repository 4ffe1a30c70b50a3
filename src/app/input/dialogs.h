#pragma once
// The Git window's modal dialogs: opening each one with its texts and defaults,
// the tick boxes, choices and commit picker inside it, and what OK and Cancel do.
// All of it runs on the UI thread against the live view; OK starts at most one
// git job and returns at once. The dialog input is the window's one TextField,
// lent to the calls that fill or read it.
#include <cstddef>
#include <string>
#include <vector>

#include "app/layout/toolbar_buttons.h"
#include "app/model/git_window_state.h"
#include "git/jobs.h"

namespace tolvan {

class TextField;
class FontSystem;

// The window's dialog input and the fonts that reshape it when its text is replaced.
struct DialogInput {
  TextField& field;
  FontSystem& fonts;
};

// The dialog of the toolbar's Push, Branch, Merge, Stash, Discard or Tag button,
// with the dialog input emptied; Push without remotes and Merge without history
// show a status message instead. Other buttons open nothing.
void open_toolbar_dialog(GitWindowState& w, ToolbarAction action, DialogInput input);

// "Apply stash" for a stash reference; the second line describes the stash from
// the view's stash list (the reference itself when it is no longer listed).
void open_apply_stash_dialog(GitWindowState& w, const std::string& reference);

// "Discard changes" for repository-relative paths of the Staged (`staged`) or
// Unstaged list, which wait in the view until OK; an empty list opens nothing.
void open_discard_files_dialog(GitWindowState& w, std::vector<std::string> paths, bool staged);

// "Rename branch": the dialog input holds the old name, all of it selected, so
// typing replaces it.
void open_rename_branch_dialog(GitWindowState& w, const std::string& name, DialogInput input);

// A confirmation whose OK runs `commands` in order as one job; they wait in the
// view until then. An empty list opens nothing.
void open_confirm_dialog(GitWindowState& w, const std::string& message,
                         std::vector<CommandLine> commands, const std::string& title,
                         const std::string& ok_label);

// OK (the button, Enter, a double click on a picker row). The dialog closes before
// anything runs, except a Merge without a picked commit, which stays open with
// "pick a commit to merge". `input` is read trimmed where the dialog takes a name
// or message.
void confirm_dialog(GitWindowState& w, const TextField& input);

// Cancel (the button, Escape): the dialog goes and nothing else changes; the
// waiting commands and paths stay until the next dialog replaces them.
void close_dialog(GitWindowState& w);

// A press on tick box `index`, or on choice row `index`.
void toggle_dialog_option(GitWindowState& w, std::size_t index);
void select_dialog_choice(GitWindowState& w, std::size_t index);

// A press on a picker row: picks that row's commit when the view has one.
void pick_commit_row(GitWindowState& w, std::size_t row);

// Up (-1) or Down (+1) in the commit picker: picks the commit of row 0 when no
// loaded commit is picked, else the one that many rows from the picked commit
// within the commits, then scrolls the picker so its row shows.
void move_picked_row(GitWindowState& w, int step);

}  // namespace tolvan
