/*
 * Small helpers over a RepoView: a fresh view that carries the window's layout, a commit's row
 * found by hash, dropping selections kept by hash once their commit is gone, diff load queries and
 * clearing, and wiping a view's repository data. clear_repository_data builds on clear_diff and
 * forget_unloaded_commits.
 */
#include "app/model/repo_view.h"

#include <algorithm>

namespace tolvan {

RepoView fresh_view(const ViewLayout& layout) {
  RepoView view;
  view.layout = layout;
  return view;
}

std::optional<std::size_t> commit_row(std::span<const CommitEntry> commits,
                                      const std::optional<std::string>& hash) {
  // Without a hash there is nothing to look up, so no row is searched for.
  if (!hash) return std::nullopt;
  const auto it = std::find_if(commits.begin(), commits.end(),
                               [&](const CommitEntry& c) { return c.hash == *hash; });
  if (it == commits.end()) return std::nullopt;
  // The first entry with that hash wins; a hash held by the third commit gives row 2.
  return static_cast<std::size_t>(it - commits.begin());
}

void forget_unloaded_commits(RepoView& view) {
  // A selection that is already none also yields none here, so the reset leaves it none.
  if (!commit_row(view.commits, view.history_selection)) view.history_selection.reset();
  if (view.dialog && !commit_row(view.commits, view.dialog->picked_commit)) {
    view.dialog->picked_commit.reset();
  }
}

bool head_commit_shown(const RepoView& view) {
  return std::any_of(view.commits.begin(), view.commits.end(),
                     [](const CommitEntry& c) { return c.is_head; });
}

bool diff_loading(const RepoView& view) {
  // A running load (a nonzero sequence) or a queued newer one counts only while the pane still has
  // a key; without a key no result can land.
  return view.diff_key.has_value() && (view.diff_running != 0 || view.diff_pending);
}

void clear_diff(RepoView& view) {
  // diff_running and diff_pending are left alone, so the load in flight still reports and the
  // queue still drains.
  view.diff_key.reset();
  view.diff_shown_key.reset();
  view.diff_text.clear();
  view.diff_message.clear();
  view.diff_timed_out = false;
}

void clear_repository_data(RepoView& view) {
  view.current_branch.reset();
  view.upstream.reset();
  view.history_selection.reset();
  view.side_selection.reset();
  view.file_selection.reset();
  view.context_menu.reset();
  clear_diff(view);
  view.ahead = 0;
  view.behind = 0;
  view.max_lanes = 0;
  view.status.clear();
  view.commits.clear();
  view.graph_rows.clear();
  view.history_refs.reset();
  view.branches.clear();
  view.tags.clear();
  view.stashes.clear();
  view.submodules.clear();
  view.remotes.clear();
  view.fetch_refspecs.clear();
  view.load_error.reset();
  view.history_error.reset();
  view.staged_scroll = 0;
  view.unstaged_scroll = 0;
  view.diff_scroll = 0;
  view.history_scroll = 0;
  view.side_scroll = 0;
  // This has to come after commits.clear(): with no commits loaded, it drops the dialog's picked
  // commit.
  forget_unloaded_commits(view);
}

}  // namespace tolvan
