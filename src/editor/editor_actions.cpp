#include "editor/editor_actions.h"

#include <string>

#include "platform/shell/window.h"

namespace tolvan {
namespace {

void note_outside_change(EditorState& e, DiskChange change) {
  const std::string_view shown = outside_change_notice(e.outside_change);
  const bool showing = !shown.empty() && e.status_text == shown;
  e.outside_change = change;
  if (change == DiskChange::None) {
    if (showing) {
      e.status_text = kReadyStatus;
      e.status_is_error = false;
      request_redraw(e);
    }
    return;
  }
  // A failed save's message stays until a save succeeds; the next save still
  // asks before it replaces the changed file.
  if (e.save_failed) return;
  e.status_text = std::string(outside_change_notice(change));
  e.status_is_error = true;
  request_redraw(e);
}

// Shows the prompt of `kind` holding `outcome`, bringing the window forward.
void ask(EditorState& e, EditorOutcome outcome, PromptKind kind) {
  e.save_prompt = outcome;
  e.prompt_kind = kind;
  if (Window* window = e.window) {
    window->set_minimized(false);
    if (!window->has_focus() && !window->is_minimized() && window->is_visible()) {
      window->focus_window();
    }
  }
  request_redraw(e);
}

}  // namespace

void note_read_only(EditorState& e) {
  const std::string notice = "init.lua " + e.document.read_only_reason();
  if (e.document.read_only()) {
    e.status_text = notice;
    e.status_is_error = true;
    e.read_only_notice = notice;
  } else if (e.read_only_notice && e.status_text == *e.read_only_notice) {
    // The file has become editable again: a notice saying otherwise would mislead.
    e.status_text = kReadyStatus;
    e.status_is_error = false;
    e.read_only_notice.reset();
  }
}

void reload_editor_document(EditorState& e, FontSystem& fonts) {
  e.document.load(fonts);
  // The text is the file's now: there is no outside change left to overwrite.
  note_outside_change(e, DiskChange::None);
  if (e.save_prompt && e.prompt_kind == PromptKind::OutsideChange) {
    e.save_prompt.reset();
    e.prompt_kind = PromptKind::UnsavedChanges;
  }
  note_read_only(e);
  request_redraw(e);
}

void check_editor_disk(EditorState& e, FontSystem& fonts) {
  if (e.document.should_reload()) {
    reload_editor_document(e, fonts);
  } else if (e.document.dirty) {
    note_outside_change(e, e.document.disk_change());
  }
}

EditorOutcome request_editor_close(EditorState& e, EditorOutcome outcome) {
  if (!e.document.dirty) return outcome;
  ask(e, outcome, PromptKind::UnsavedChanges);
  return EditorOutcome::Nothing;
}

EditorOutcome answer_save_prompt(EditorState& e, PromptButton button) {
  const EditorOutcome held = *e.save_prompt;
  const PromptKind kind = e.prompt_kind;
  e.save_prompt.reset();
  e.prompt_kind = PromptKind::UnsavedChanges;
  switch (button) {
    case PromptButton::Save:
      // Save in the outside-change prompt is the user's go-ahead to replace it.
      return save_editor_document(
          e, held,
          kind == PromptKind::OutsideChange ? OutsideChange::Overwrite : OutsideChange::Refuse);
    case PromptButton::DontSave:
      return held;
    case PromptButton::Cancel:
      // The edits and the notice stay, so the next save asks again.
      break;
  }
  return EditorOutcome::Nothing;
}

EditorOutcome save_editor_document(EditorState& e, EditorOutcome on_success,
                                   OutsideChange outside) {
  const std::error_code ec = e.document.save(outside);
  if (ec == DocumentError::ChangedOnDisk || ec == DocumentError::DeletedOnDisk) {
    note_outside_change(
        e, ec == DocumentError::DeletedOnDisk ? DiskChange::Deleted : DiskChange::Changed);
    ask(e, on_success, PromptKind::OutsideChange);
    return EditorOutcome::Nothing;
  }
  e.save_failed = static_cast<bool>(ec);
  if (!ec) {
    // The file holds the user's text now; the rest of the status line is the
    // application's to set once it has applied the file.
    note_outside_change(e, DiskChange::None);
    return on_success;
  }
  e.status_text = "couldn't save: " + ec.message();
  e.status_is_error = true;
  request_redraw(e);
  return EditorOutcome::Nothing;
}

}  // namespace tolvan
