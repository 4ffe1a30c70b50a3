#include "app/input/ref_navigation.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <variant>

#include "app/actions/action_lines.h"
#include "app/actions/git_actions.h"
#include "app/actions/repo_tabs.h"
#include "app/actions/worker_jobs.h"
#include "app/input/dialogs.h"
#include "app/layout/git_window_metrics.h"
#include "app/layout/history_table_layout.h"
#include "app/layout/side_panel_rows.h"
#include "app/model/session_persist.h"

namespace tolvan {
namespace {

constexpr float kJumpPosition = 0.4f;  // of the visible rows, from their top

// Selects History row `row` and scrolls it into place.
void show_history_row(GitWindowState& w, std::size_t row) {
  RepoView& v = w.view;
  v.view_mode = ViewMode::History;
  v.history_selection = v.commits[row].hash;
  v.history_scroll =
      history_scroll_for_row(row, v.commits.size(), history_view_rows_height(w), w.scale);
}

}  // namespace

float history_scroll_for_row(std::size_t row, std::size_t count, float visible, float scale) {
  const float step = kGitMetrics.row_height * scale;
  const float end = std::fmax(0.0f, static_cast<float>(count) * step - visible);
  return std::fmin(end, std::fmax(0.0f, static_cast<float>(row) * step - kJumpPosition * visible));
}

void jump_to_ref(GitWindowState& w, std::string_view name, bool tag) {
  const std::vector<CommitEntry>& commits = w.view.commits;
  for (std::size_t a = 0; a < commits.size(); ++a) {
    // A tag is found among the tags; a branch by a ref of its name that is not
    // only a tag's (a branch and a tag may share a name).
    const auto& refs = commits[a].refs;
    const auto& tags = commits[a].tags;
    const auto named = std::count(refs.begin(), refs.end(), name);
    const auto tagged = std::count(tags.begin(), tags.end(), name);
    if (tag ? tagged > 0 : named > tagged) {
      show_history_row(w, a);
      return;
    }
  }
  // At most the newest few hundred commits are loaded; an older ref has no row.
  show_message(w, std::string(name) + ": not in loaded history");
}

void click_side_panel(GitWindowState& w, float y, bool double_press) {
  const std::size_t index = side_panel_row_index(w, y);
  const std::vector<SidePanelRow> rows = build_side_panel_rows(w);
  if (index >= rows.size()) return;
  const SidePanelRow& row = rows[index];
  if (const auto* header = std::get_if<SidePanelRowKind::Header>(&row.kind.value)) {
    bool& folded = w.view.layout.collapsed[header->section];
    folded = !folded;
    // The folding is kept across runs.
    persist_session(w);
    return;
  }
  const std::optional<SideSelection> selection = side_selection_of(row);
  if (!selection) return;  // a stash line that names no stash
  w.view.side_selection = selection;
  switch (selection->kind) {
    case SideKind::LocalBranch:
    case SideKind::RemoteBranch:
    case SideKind::Tag:
      // The first press of a double press has already jumped; the second checks
      // out the whole name (a remote branch as remote/branch: a detached checkout).
      if (double_press) {
        switch (selection->kind) {
          case SideKind::Tag:
            start_action(w, checkout_tag_lines(selection->name));
            break;
          case SideKind::RemoteBranch:
            start_action(w, checkout_remote_ref_lines(selection->name));
            break;
          default:
            start_action(w, checkout_lines(selection->name));
            break;
        }
      } else {
        jump_to_ref(w, selection->name, selection->kind == SideKind::Tag);
      }
      break;
    case SideKind::Stash:
      if (double_press) open_apply_stash_dialog(w, selection->name);
      break;
    case SideKind::Submodule:
      if (double_press) open_relative_folder(w, selection->name);
      break;
  }
}

void click_history_table(GitWindowState& w, float y, bool double_press) {
  const std::optional<HistoryTableLayout> table = history_table_geometry(w);
  // Only the History view's own table; the commit picker of a dialog has its own
  // press handling.
  if (!table || w.view.dialog) return;
  const std::optional<std::size_t> row = history_row_at(*table, w.scale, y);
  if (!row || *row >= w.view.commits.size()) return;
  const std::string& pressed = w.view.commits[*row].hash;
  // A double press checks out the commit its first press selected. When a
  // refresh between the two presses has put another commit under the pointer,
  // the second press only selects that one: it was pressed once.
  const bool pressed_twice = w.view.history_selection == pressed;
  w.view.history_selection = pressed;
  if (double_press && pressed_twice) checkout_history_selection(w);
}

void place_first_load(GitWindowState& w) {
  RepoView& v = w.view;
  if (v.current_branch) {
    v.side_selection = SideSelection{SideKind::LocalBranch, *v.current_branch};
    jump_to_ref(w, *v.current_branch);
    return;
  }
  const auto head = std::find_if(v.commits.begin(), v.commits.end(),
                                 [](const CommitEntry& c) { return c.is_head; });
  if (head != v.commits.end()) {
    show_history_row(w, static_cast<std::size_t>(head - v.commits.begin()));
  }
}

}  // namespace tolvan
