#include "app/model/repo_view.h"

namespace tolvan {

RepoView fresh_view(const ViewLayout& layout) {
  RepoView view;
  view.layout = layout;
  return view;
}

void clear_repository_data(RepoView& view) {
  view.current_branch.reset();
  view.upstream.reset();
  view.history_selection.reset();
  view.side_selection.reset();
  view.file_selection.reset();
  view.context_menu.reset();
  view.diff_key.reset();
  view.ahead = 0;
  view.behind = 0;
  view.max_lanes = 0;
  view.status.clear();
  view.commits.clear();
  view.graph_rows.clear();
  view.branches.clear();
  view.tags.clear();
  view.stashes.clear();
  view.submodules.clear();
  view.remotes.clear();
  view.diff_text.clear();
  view.load_error.reset();
  view.history_error.reset();
  view.staged_scroll = 0;
  view.unstaged_scroll = 0;
  view.diff_scroll = 0;
  view.history_scroll = 0;
  view.side_scroll = 0;
}

}  // namespace tolvan
