#pragma once
// Left presses in the Git window's content: the double-press rule, the update
// banner, the toolbar, the view selectors, the side panel, the two views and the
// open dialog (which, while it is open, takes every content press), the press in
// either text field and the drag selection that follows it.
#include "app/model/git_window_state.h"

namespace tolvan {

class TextField;
class FontSystem;
class Launcher;

// What a press reaches outside the plain state: the window's two text inputs, the
// fonts that reshape them, and the launcher that opens the product's web site.
struct PressTargets {
  TextField& commit_field;
  TextField& dialog_input;
  FontSystem& fonts;
  Launcher& launcher;
};

// A press on the update banner while a newer version is known: "Take me there"
// opens the web site and "Close" removes the banner, both for the rest of the
// run; a press elsewhere on the banner is swallowed so it does not reach the
// views beneath. False when there is no banner or the press is off it.
bool click_update_banner(GitWindowState& w, Launcher& launcher, float x, float y);

// The left press at the window's pointer with the double-press flag. Without a
// dialog: the folder picker from an empty window, the toolbar, the view
// selectors, the side panel and the view shown. With a dialog: only its input,
// picker rows, OK, Cancel, tick boxes and choices; anything else does nothing.
// The caller requests the redraw.
void handle_mouse_down(GitWindowState& w, bool double_press, const PressTargets& targets);

// A press in the commit field: it takes the keyboard focus, and the caret goes to
// the point (a double press selects the word there); a drag selection starts.
void click_commit_field(GitWindowState& w, float x, float y, bool double_press, TextField& field,
                        FontSystem& fonts);

// Pointer motion while a text field is drag-selected: the selection runs from
// where the press put the caret to (x, y). Nothing when that field is not shown.
void drag_select_text(GitWindowState& w, bool dialog, float x, float y, TextField& field,
                      FontSystem& fonts);

}  // namespace tolvan
