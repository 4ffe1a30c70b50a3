#pragma once
// Keyboard input of the Git window: which text input has the keyboard, what each
// key does in a dialog and in a text input, the Ctrl+Enter commit, the key chords
// (select all, copy, cut, paste, open folder, close tab), Ctrl+Tab, and text moving
// between the inputs and the system clipboard. The keyboard keeps no state of its
// own: the focused input follows from the open dialog, the view and the commit
// field's focus mark, decided afresh for every key.
#include <cstdint>

#include "app/model/git_window_state.h"
#include "platform/shell/window_events.h"

namespace tolvan {

class TextField;
class FontSystem;

// The window's two text inputs and the fonts that reshape them, lent by the
// window's text side for each key.
struct KeyboardFields {
  TextField& commit_field;
  TextField& dialog_input;
  FontSystem& fonts;
};

enum class FocusedField : std::uint8_t { None, CommitField, DialogInput };

// With a dialog open: its input when it shows one. Otherwise the commit field
// while File Status is shown and the field was pressed. Else none.
FocusedField focused_field(const GitWindowState& w);

// A key event of the Git window (releases are ignored): Escape closes an open
// context menu and does nothing else; every other press shows the caret and
// restarts its blink; Ctrl (or Super) with Tab cycles tabs when no dialog is open;
// a key with a character is looked up in the window's key chords and runs its
// command, and whatever no command takes goes to handle_key_press. Ends with a
// redraw request; Ctrl+Tab and the close-tab chord leave it to the tab change
// they make (and make none under a dialog or without a tab).
void handle_keyboard_input(GitWindowState& w, KeyboardFields fields, const KeyEvent& event);

// A key that no command took. With a dialog open: Up and Down move the picked
// commit of a picker, Escape cancels, Enter (with or without Ctrl) is OK, and the
// rest edits the dialog's input when it has one. Without a dialog: Ctrl+Enter in
// the focused commit field commits; other keys edit the focused field. Field keys:
// arrows, Home and End move (Ctrl by word or to the text's ends; Shift extends the
// selection), Backspace and Delete delete, Space inserts a space, Enter a line
// break, and any other key inserts its text without control characters unless
// Ctrl is held.
void handle_key_press(GitWindowState& w, KeyboardFields fields, const KeyEvent& event);

// The clipboard's text into the focused input, replacing its selection: line feeds
// are kept only in the commit field, carriage returns and tabs dropped in both.
// Without a clipboard, clipboard text or focused input nothing happens.
void paste_clipboard(GitWindowState& w, KeyboardFields fields);

// The focused input's selected text onto the clipboard; with `cut` the selection
// is then deleted, but only once the clipboard has taken the text, so a missing or
// refusing clipboard never loses it. Nothing selected: nothing happens.
void copy_selection(GitWindowState& w, KeyboardFields fields, bool cut);

// Select all: the whole dialog input, or the whole commit field when it has the
// keyboard; in File Status with a file selection and the field unfocused, every
// row of the selection's list (focus on the last row, its diff loaded). Nothing in
// the History view.
void select_all_focused(GitWindowState& w, KeyboardFields fields);

}  // namespace tolvan
