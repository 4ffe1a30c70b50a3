#include "app/input/file_status_press.h"

#include <string>
#include <vector>

#include "app/actions/action_lines.h"
#include "app/actions/git_actions.h"
#include "app/actions/selected_diff.h"
#include "app/layout/file_status_layout.h"

#include "app/model/file_selection.h"
#include "platform/shell/window_events.h"

namespace tolvan {
namespace {

// A press on a list: the row's box stages or unstages that one file and leaves
// the selection and the diff alone; elsewhere on the row it selects.
void press_list(GitWindowState& w, const LayoutRect& list, float scroll, bool staged, float x,
                float y) {
  w.view.commit_focused = false;
  const std::vector<std::string> paths = status_list_paths(w.view.status, staged);
  const std::size_t row = file_list_row_at(list, scroll, y, w.scale);
  if (row >= paths.size()) return;
  if (file_row_box(list, scroll, row, w.scale).contains(x, y)) {
    const std::vector<StatusEntry>& status = w.view.status;
    start_action(w, staged ? unstage_paths_lines({paths[row]}, status, head_commit_shown(w.view))
                           : stage_paths_lines({paths[row]}, status));
    return;
  }
  select_status_entry(w, staged, row);
}

}  // namespace

bool ctrl_held(const GitWindowState& w) {
  return (w.modifiers & (Modifiers::kControl | Modifiers::kSuper)) != 0;
}

void click_file_status(GitWindowState& w, bool double_press,
                       const CommitFieldPress& click_commit_field) {
  const FileStatusLayout l = layout_file_status(w);
  const float x = static_cast<float>(w.pointer_x);
  const float y = static_cast<float>(w.pointer_y);
  const float s = w.scale;
  RepoView& v = w.view;

  // A header button the window has no room for is not there to press.
  const auto on = [&](const std::optional<LayoutRect>& button) {
    return button && button->contains(x, y);
  };
  if (on(l.unstage_all_button)) {
    start_action(w, unstage_all_lines());
  } else if (on(l.unstage_selected_button)) {
    start_action(w, unstage_selected_lines(v.file_selection, v.status, head_commit_shown(v)));
  } else if (on(l.stage_all_button)) {
    start_action(w, stage_all_lines());
  } else if (on(l.stage_selected_button)) {
    start_action(w, stage_selected_lines(v.file_selection, v.status));
  } else if (l.commit_button.contains(x, y)) {
    commit_changes(w);
  } else if (check_box_target(l.push_after_commit_box, kPushAfterCommitLabel, s).contains(x, y)) {
    v.push_after_commit = !v.push_after_commit;
  } else if (check_box_target(l.amend_box, kAmendLabel, s).contains(x, y)) {
    v.amend = !v.amend;
  } else if (l.commit_field.contains(x, y)) {
    // The field's own press gives it the focus; without the text side (tests, a
    // window still starting) the focus is given here all the same.
    v.commit_focused = true;
    if (click_commit_field) click_commit_field(x, y, double_press);
  } else if (l.staged_list.contains(x, y)) {
    press_list(w, l.staged_list, v.staged_scroll, true, x, y);
  } else if (l.unstaged_list.contains(x, y)) {
    press_list(w, l.unstaged_list, v.unstaged_scroll, false, x, y);
  } else {
    v.commit_focused = false;
  }
}

void select_status_entry(GitWindowState& w, bool staged, std::size_t index) {
  RepoView& v = w.view;
  const std::vector<std::string> list = status_list_paths(v.status, staged);
  const Modifiers mods{w.modifiers};
  v.file_selection =
      select_file_row(std::move(v.file_selection), list, staged, index, mods.shift(), ctrl_held(w));
  if (!v.file_selection) {
    clear_diff(v);
    return;
  }
  // A diff that ran out of time runs again when its file is chosen again.
  if (v.diff_timed_out) v.diff_key.reset();
  load_selected_diff(w);
}

bool commit_on_ctrl_enter(GitWindowState& w) {
  const RepoView& v = w.view;
  if (v.dialog || v.view_mode != ViewMode::FileStatus || !v.commit_focused || !ctrl_held(w)) {
    return false;
  }
  commit_changes(w);
  return true;
}

}  // namespace tolvan
