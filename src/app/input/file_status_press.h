#pragma once
// Presses inside the File Status view: the list buttons, the row boxes that stage
// or unstage one file, selecting rows with Shift and Ctrl, the two check boxes, the
// commit field and the Commit button; and the Ctrl+Enter commit from the field.
#include <cstddef>
#include <functional>

#include "app/model/git_window_state.h"

namespace tolvan {

// The commit field's own press (caret, selection, focus), made by the text side
// of the window: pointer x, y in physical px and the double-press flag.
using CommitFieldPress = std::function<void(float x, float y, bool double_press)>;

// A left press at the window's pointer inside the main area while File Status is
// shown and no dialog is open. Buttons and boxes start their git job and leave the
// keyboard focus alone; a press on a list or on an empty part of the view takes the
// focus from the commit field. The double flag matters only to the commit field; a
// double press on a row acts as two presses. The caller requests the redraw.
void click_file_status(GitWindowState& w, bool double_press,
                       const CommitFieldPress& click_commit_field);

// Selects row `index` of the Staged (true) or Unstaged (false) list according to
// the held modifiers (Ctrl is Control or Super), then loads the focus's diff, or
// empties the diff pane when no selection is left.
void select_status_entry(GitWindowState& w, bool staged, std::size_t index);

// Whether Ctrl (Control or Super) is held in the window's modifier state.
bool ctrl_held(const GitWindowState& w);

// The commit shortcut: Enter with Ctrl held while the commit field has the
// keyboard (File Status view, field focused, no dialog open) commits. Gives
// whether it did; any other Enter is the caller's.
bool commit_on_ctrl_enter(GitWindowState& w);

}  // namespace tolvan
