#pragma once
// Pointer motion, the wheel, the left release and the middle press of the Git
// window: the drags a left press started (tab, tab strip's scrollbar, splitter,
// column separator, vertical scrollbar thumb, text selection), the pointer shape,
// and wheel scrolling of the area under the pointer.
#include "app/input/mouse_input.h"
#include "app/model/git_window_state.h"

namespace tolvan {

class TextField;
class FontSystem;

// The pointer at (x, y), physical px: stored, then the drag in progress follows
// it, or the pointer shape is chosen when none runs. Ends with a redraw request.
void handle_pointer_motion(GitWindowState& w, const PressTargets& targets, double x, double y);

// One wheel movement in notches: over the title bar it scrolls the tab strip by
// half a tab a notch, elsewhere three rows a notch of the list, diff or field
// under the pointer (or the open dialog's commit picker). An open context menu
// closes first. Ends with a redraw request.
void handle_wheel(GitWindowState& w, TextField& commit_field, FontSystem& fonts, float dx,
                  float dy);

// The left button released: every drag ends; the session is stored when the
// drag changed what it keeps (tab order, column widths, side-panel width).
void handle_left_release(GitWindowState& w);

// A middle press on a tab or its close box closes that tab.
void handle_middle_press(GitWindowState& w);

}  // namespace tolvan
