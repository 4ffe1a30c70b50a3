/*
 * Routes each key press of the Git window. handle_keyboard_input runs the chord commands and
 * passes everything else to handle_key_press, which serves an open dialog's keys first and then
 * the focused text input through field_key. focused_field works out the focused input afresh on
 * every call from the dialog, the view mode and commit_focused. field_of maps that result to one
 * of the two TextFields lent in KeyboardFields, so copy, cut, paste and typing touch no field when
 * nothing is focused.
 */
#include "app/input/keyboard_input.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/actions/repo_tabs.h"
#include "app/actions/selected_diff.h"
#include "app/input/dialogs.h"
#include "app/input/file_status_press.h"
#include "app/model/file_selection.h"
#include "config/key_chords.h"
#include "field/text_field.h"
#include "platform/shell/key_char.h"
#include "platform/shell/window.h"
#include "text/helpers.h"
#include "ui/key_motion.h"

namespace tolvan {

namespace {

// Null only for FocusedField::None, and every caller checks for it. The fields are references lent
// for this one key, so the pointer must not outlive the call.
TextField* field_of(FocusedField focus, KeyboardFields fields) {
  switch (focus) {
    case FocusedField::CommitField:
      return &fields.commit_field;
    case FocusedField::DialogInput:
      return &fields.dialog_input;
    case FocusedField::None:
      break;
  }
  return nullptr;
}

// The keys every text input shares. Only the commit field reaches Enter: a dialog
// takes Enter for OK before its input sees it.
void field_key(const GitWindowState& w, TextField& field, FontSystem& fonts,
               const KeyEvent& event) {
  const bool ctrl = ctrl_held(w);
  const bool shift = Modifiers{w.modifiers}.shift();
  const Key& key = event.logical_key;
  if (key.kind == Key::Kind::Named) {
    // Motion keys are tried before the switch, so any named key that key_motion maps never reaches
    // it; ctrl is passed on so it can choose the larger move, and Shift extends the selection
    // instead of moving the caret alone.
    if (const std::optional<Motion> motion = key_motion(key.named, ctrl)) {
      field.motion(fonts, *motion, shift);
      return;
    }
    switch (key.named) {
      case NamedKey::Backspace:
        field.apply_action(fonts, Action::backspace());
        return;
      case NamedKey::Delete:
        field.apply_action(fonts, Action::del());
        return;
      case NamedKey::Space:
        field.insert_text(fonts, " ");
        return;
      case NamedKey::Enter:
        field.apply_action(fonts, Action::enter());
        return;
      default:
        break;  // Tab, Escape, Page Up, F-keys ...: whatever text they carry
    }
  }
  // Ctrl+B and the like are commands, or nothing, never text.
  if (ctrl || !event.text) return;
  // When stripping the control characters leaves nothing, the field is not touched at all.
  const std::string text = strip_control_chars(*event.text);
  if (!text.empty()) field.insert_text(fonts, text);
}

// Restarts the blink phase from now, so the caret is lit straight after a key. Without a clock
// only the visibility is set and last_blink keeps its old value.
void show_caret(GitWindowState& w) {
  w.caret_visible = true;
  if (w.ports.clock) w.last_blink = w.ports.clock->now();
}

}  // namespace

// A dialog always wins, even one without an input. The commit field behind it then gets no keys,
// although commit_focused may still be set.
FocusedField focused_field(const GitWindowState& w) {
  const RepoView& v = w.view;
  if (v.dialog) return v.dialog->has_input ? FocusedField::DialogInput : FocusedField::None;
  if (v.view_mode == ViewMode::FileStatus && v.commit_focused) return FocusedField::CommitField;
  return FocusedField::None;
}

void handle_keyboard_input(GitWindowState& w, KeyboardFields fields, const KeyEvent& event) {
  if (!event.pressed) return;
  const Key& key = event.logical_key;
  // This Escape is used up before the caret is shown, so it changes nothing else; any other key
  // passes through with the menu still open.
  if (w.view.context_menu && key.is(NamedKey::Escape)) {
    w.view.context_menu.reset();
    request_redraw(w);
    return;
  }
  show_caret(w);
  const Modifiers mods{w.modifiers};
  const bool ctrl = ctrl_held(w);
  if (ctrl && key.is(NamedKey::Tab)) {
    // Switching tabs under an open dialog would park the dialog unanswered.
    if (!w.view.dialog) cycle_tab(w, mods.shift());
    return;
  }
  // Only keys that yield a character can match a chord. Named keys such as Enter or the arrows get
  // KeyAction::None and go straight to handle_key_press.
  const std::optional<char32_t> c = key_char(event);
  const KeyAction action =
      c ? lookup_key_chord(w.key_chords, *c, ctrl, mods.shift(), mods.alt()) : KeyAction::None;
  const bool dialog_open = w.view.dialog.has_value();
  switch (action) {
    case KeyAction::SelectAll:
      select_all_focused(w, fields);
      break;
    case KeyAction::Copy:
      copy_selection(w, fields, false);
      break;
    case KeyAction::Cut:
      copy_selection(w, fields, true);
      break;
    case KeyAction::Paste:
      paste_clipboard(w, fields);
      break;
    case KeyAction::OpenFolder:
      // Under a dialog the chord is handed on as an ordinary key rather than opening another
      // modal.
      if (dialog_open) {
        handle_key_press(w, fields, event);
      } else {
        open_folder_dialog(w);
      }
      break;
    case KeyAction::CloseTab:
      if (dialog_open) {
        handle_key_press(w, fields, event);
        break;
      }
      // Closing the tab redraws through its tab change; no tab: nothing at all.
      if (w.active_tab) close_repo_tab(w, *w.active_tab);
      return;
    case KeyAction::Save:
    case KeyAction::Undo:
    case KeyAction::Redo:
    case KeyAction::None:
      handle_key_press(w, fields, event);
      break;
  }
  request_redraw(w);
}

void handle_key_press(GitWindowState& w, KeyboardFields fields, const KeyEvent& event) {
  const Key& key = event.logical_key;
  // In a dialog, keys other than these three (arrows only with a picker) fall through to the
  // dialog's input, if it has one.
  if (const auto& dialog = w.view.dialog) {
    if (dialog->picker && (key.is(NamedKey::ArrowDown) || key.is(NamedKey::ArrowUp))) {
      move_picked_row(w, key.is(NamedKey::ArrowDown) ? 1 : -1);
      return;
    }
    if (key.is(NamedKey::Escape)) {
      close_dialog(w);
      return;
    }
    if (key.is(NamedKey::Enter)) {
      confirm_dialog(w, fields.dialog_input);
      return;
    }
  } else if (key.is(NamedKey::Enter) && commit_on_ctrl_enter(w)) {
    return;
  }
  if (TextField* field = field_of(focused_field(w), fields)) {
    field_key(w, *field, fields.fonts, event);
  }
}

void paste_clipboard(GitWindowState& w, KeyboardFields fields) {
  if (!w.clipboard) return;
  const std::optional<std::string> text = w.clipboard->get_text();
  if (!text || text->empty()) return;
  const FocusedField focus = focused_field(w);
  TextField* field = field_of(focus, fields);
  if (!field) return;
  // Only the commit message has lines; a name or message typed into a dialog is one line.
  const bool multi_line = focus == FocusedField::CommitField;
  field->insert_text(fields.fonts, strip_control_chars_keep_newlines(*text, multi_line));
}

void copy_selection(GitWindowState& w, KeyboardFields fields, bool cut) {
  TextField* field = field_of(focused_field(w), fields);
  if (!field) return;
  const std::optional<std::string> text = field->edit_cursor().copy_selection();
  if (!text) return;
  const bool taken = w.clipboard && w.clipboard->set_text(*text);
  // A cut whose text the clipboard did not take would be lost text: it stays.
  if (cut && taken) field->insert_text(fields.fonts, "");
}

void select_all_focused(GitWindowState& w, KeyboardFields fields) {
  RepoView& v = w.view;
  if (v.dialog) {
    if (v.dialog->has_input) fields.dialog_input.select_all();
    return;
  }
  if (v.view_mode != ViewMode::FileStatus) return;
  if (v.commit_focused) {
    fields.commit_field.select_all();
    return;
  }
  if (!v.file_selection) return;
  const bool staged = v.file_selection->staged;
  std::vector<std::string> list = status_list_paths(v.status, staged);
  if (list.empty()) return;
  // The whole list becomes the selection, with its last path as the focus whose diff is loaded.
  // For example, Unstaged a, b, c selects all three and shows c's diff.
  std::string last = list.back();
  v.file_selection = FileSelection{std::move(list), std::move(last), 0, staged};
  load_selected_diff(w);
}

}  // namespace tolvan
