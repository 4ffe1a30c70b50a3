/*
 * Supplies the editor's fixed status and prompt texts and two small rules over the state: which
 * prompt buttons show, and how redraws are requested.
 */
#include "editor/editor_state.h"

#include "platform/shell/window.h"

namespace tolvan {

std::string_view outside_change_notice(DiskChange change) {
  switch (change) {
    case DiskChange::None:
      break;
    case DiskChange::Changed:
      return "init.lua changed on disk; saving will overwrite it";
    case DiskChange::Deleted:
      return "init.lua deleted on disk; saving will write it again";
  }
  // DiskChange::None gives an empty view.
  return {};
}

std::string_view prompt_question(PromptKind kind, DiskChange change) {
  if (kind == PromptKind::UnsavedChanges) return "Save your changes to init.lua?";
  return change == DiskChange::Deleted ? "init.lua deleted on disk. Save it again?"
                                       : "init.lua changed on disk. Overwrite it?";
}

// Don't save shows only in an unsaved-changes prompt; the other buttons show in both kinds.
bool prompt_button_shown(const EditorState& e, PromptButton button) {
  return e.prompt_kind == PromptKind::UnsavedChanges || button != PromptButton::DontSave;
}

// The pending mark cuts repeated requests down to one window call. It is set even without a
// window, and building a frame clears it.
void request_redraw(EditorState& e) {
  if (e.redraw_pending) return;
  if (e.window) e.window->request_redraw();
  e.redraw_pending = true;
}

}  // namespace tolvan
