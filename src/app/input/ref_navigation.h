#pragma once
// Presses on the side panel and the History table, and the jump from a ref name
// to its commit: a press on a branch or tag shows its commit in the History view,
// a double press checks it out; a double press on a stash offers to apply it and
// on a submodule opens it in a tab; a press on a header folds or unfolds its
// section. The first snapshot of a folder places the History view the same way.
#include <cstddef>
#include <string_view>

#include "app/model/git_window_state.h"

namespace tolvan {

// The History scroll that puts row `row` 40% down `visible` px of rows, without
// scrolling past the end of `count` rows (the last row then sits at the bottom)
// or before the start.
float history_scroll_for_row(std::size_t row, std::size_t count, float visible, float scale);

// Selects the newest loaded commit that carries `name` among its refs (exact
// comparison) and scrolls the History view to it, switching to History; without
// one, shows the status message name + ": not in loaded history" and leaves the
// view alone. Requests no redraw of its own beyond the message's. With `tag` only
// a tag of that name counts; without, only a branch (a branch and a tag may share
// a name on different commits).
void jump_to_ref(GitWindowState& w, std::string_view name, bool tag = false);

// A left press at pointer y inside the side-panel list, `double_press` as the
// press's own double-click test gave it. Below the last row, and on a stash line
// without a reference, nothing happens. The caller requests the redraw.
void click_side_panel(GitWindowState& w, float y, bool double_press);

// A left press at pointer y on the History table (History view, no dialog open):
// selects the commit under it, and a double press checks that row out. Presses on
// the header band or below the last commit do nothing.
void click_history_table(GitWindowState& w, float y, bool double_press);

// Where the History view stands after a folder's first snapshot: on the current
// branch's commit (also selected in the side panel), or, with HEAD detached, on
// the commit HEAD points at.
void place_first_load(GitWindowState& w);

}  // namespace tolvan
