#include "app/worker_results.h"

#include <algorithm>
#include <expected>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "app/actions/git_actions.h"
#include "app/actions/push_branch.h"
#include "app/actions/repo_tabs.h"
#include "app/actions/selected_diff.h"
#include "app/actions/worker_jobs.h"
#include "app/input/ref_navigation.h"
#include "app/layout/scrollbars.h"
#include "app/model/file_selection.h"
#include "app/model/graph_lanes.h"
#include "git/classify.h"
#include "git/runner.h"
#include "platform/path.h"
#include "platform/trace.h"
#include "platform/unicode.h"

namespace tolvan {
namespace {

// The selected files that are still in their list stay selected, and the diff
// pane is fetched again: the file may have changed even when its name did not.
void restore_selection_after_refresh(GitWindowState& w) {
  RepoView& v = w.view;
  if (!v.file_selection) return;
  const bool staged = v.file_selection->staged;
  v.file_selection =
      restore_file_selection(std::move(*v.file_selection), status_list_paths(v.status, staged));
  if (!v.diff_timed_out) v.diff_key.reset();
  if (v.file_selection) {
    load_selected_diff(w);
  } else {
    clear_diff(v);
  }
}

// A diff arrived: the same file fetched again keeps the place the user scrolled
// to, as far as the new text reaches.
void apply_diff_result(GitWindowState& w, GitEvent::DiffLoaded loaded) {
  apply_diff_loaded(w, std::move(loaded));
  RepoView& v = w.view;
  const std::optional<DiffContentExtent> extent = diff_content_extent(w);
  const float end = extent ? std::max(0.0f, extent->content_height - extent->area_height) : 0.0f;
  v.diff_scroll = std::clamp(v.diff_scroll, 0.0f, end);
}

// After a merge or a stash apply: conflicts send the user to File Status with the
// first conflicted file selected, and say how many there are. Its diff is loaded
// by the selection restore that follows, so git runs once for it.
void report_conflicts(GitWindowState& w) {
  RepoView& v = w.view;
  if (!std::exchange(v.expect_conflicts, false)) return;
  const std::vector<std::string> conflicts = conflicted_paths(v.status);
  if (conflicts.empty()) return;
  v.view_mode = ViewMode::FileStatus;
  v.history_scroll = 0;
  v.file_selection = FileSelection{{conflicts.front()}, conflicts.front(), 0, false};
  const std::size_t n = conflicts.size();
  show_message(w, std::to_string(n) + (n == 1 ? " conflict" : " conflicts") +
                      ": resolve, stage, then commit");
  request_redraw(w);
}

// The branches of a snapshot, with the local or the remote ones whose query gave
// no answer taken from what the view showed. The current one is marked by the
// view's current branch, which may be the kept one too.
std::vector<BranchRef> merged_branches(const RepoView& v, const RepoSnapshot& snap) {
  const bool local = !snap.unanswered[static_cast<std::size_t>(RefreshSlot::LocalBranches)];
  const bool remote = !snap.unanswered[static_cast<std::size_t>(RefreshSlot::RemoteBranches)];
  std::vector<BranchRef> merged;
  for (const bool want_remote : {false, true}) {
    const bool fresh = want_remote ? remote : local;
    for (const BranchRef& b : fresh ? snap.branches : v.branches) {
      if (b.is_remote != want_remote) continue;
      merged.push_back(b);
      if (!b.is_remote) merged.back().is_current = v.current_branch == b.name;
    }
  }
  return merged;
}

// History's rows and their graph, from a log's commits.
void set_history_rows(RepoView& v, std::vector<CommitEntry> commits) {
  GraphLanes lanes = assign_graph_lanes(commits);
  v.graph_rows = std::move(lanes.rows);
  v.max_lanes = std::max<std::uint32_t>(lanes.max_lanes, 1);
  v.commits = std::move(commits);
}

// A kept history's rows take the relative dates git gave now for the same
// commits ("5 minutes ago" has aged since the log query); a row git did not give
// again keeps its date.
void refresh_relative_dates(std::vector<CommitEntry>& kept, const std::vector<CommitEntry>& now) {
  std::unordered_map<std::string_view, std::string_view> dates;
  for (const CommitEntry& c : now) dates.emplace(c.hash, c.date);
  for (CommitEntry& c : kept) {
    if (const auto found = dates.find(c.hash); found != dates.end())
      c.date = std::string(found->second);
  }
}

void apply_repo_loaded(GitWindowState& w, GitEvent::RepoLoaded loaded) {
  RepoView& v = w.view;
  // Refreshes overtake each other (a slow log on a big repository); a snapshot
  // older than one on screen would put back a state the user has already seen
  // change.
  if (loaded.sequence < v.refresh_applied) return;
  v.refresh_applied = loaded.sequence;
  if (loaded.sequence == 1) w.start_refresh_applied_at = w.ports.clock->now();
  if (loaded.sequence >= v.refresh_started) v.refreshing = false;
  if (!loaded.snapshot) {
    // git could not read the repository this time (it crashed or hung, or the
    // folder is bare): that says nothing against what the tab shows, which
    // stays, and the reason is shown. It is no "not a repository".
    v.not_a_repository = false;
    v.load_error = loaded.snapshot.error();
    show_message(w, loaded.snapshot.error());
    return;
  }
  v.not_a_repository = !*loaded.snapshot;
  if (!*loaded.snapshot) {
    reset_repository_view(w);
    return;
  }
  v.load_error.reset();
  RepoSnapshot& snap = **loaded.snapshot;
  // A query that gave no answer (it took too long, git crashed) leaves its part as
  // it was: an empty list there would read as a clean tree or no branches.
  const auto answered = [&](RefreshSlot slot) {
    return !snap.unanswered[static_cast<std::size_t>(slot)];
  };
  if (answered(RefreshSlot::CurrentBranch)) v.current_branch = std::move(snap.current_branch);
  // A status that git could not read (a damaged index, say) is no clean tree:
  // the lists on screen stay as they were and git's reason is shown.
  if (!snap.status_error) v.status = std::move(snap.status);
  // A history git could not read (a damaged commit) is no empty history: History
  // says why. One that took too long keeps the rows it had.
  // A history whose refs have not moved since it was read is kept as it is,
  // rows, graph and error: the log would give it again.
  if (!snap.history_unchanged || v.history_refs != snap.refs_state) {
    v.history_error = snap.log_error;
    // Rows kept from before (the log took too long) are of no known state.
    v.history_refs.reset();
  }
  if (answered(RefreshSlot::Log) && !snap.history_unchanged) {
    set_history_rows(v, std::move(snap.commits));
    if (!snap.log_error) v.history_refs = std::move(snap.refs_state);
  } else if (snap.history_unchanged && v.history_refs && v.history_refs == snap.refs_state) {
    refresh_relative_dates(v.commits, snap.commits);
  }
  v.branches = merged_branches(v, snap);
  if (answered(RefreshSlot::Tags)) v.tags = std::move(snap.tags);
  if (answered(RefreshSlot::Stashes)) v.stashes = std::move(snap.stashes);
  if (answered(RefreshSlot::Submodules)) v.submodules = std::move(snap.submodules);
  if (answered(RefreshSlot::Remotes)) v.remotes = std::move(snap.remotes);
  if (answered(RefreshSlot::FetchRefspecs)) v.fetch_refspecs = std::move(snap.fetch_refspecs);
  if (answered(RefreshSlot::Upstream)) v.upstream = std::move(snap.upstream);
  if (answered(RefreshSlot::AheadBehind)) {
    v.ahead = snap.ahead;
    v.behind = snap.behind;
  }
  // The selections follow their commits to their new rows, or go with them.
  forget_unloaded_commits(v);
  report_conflicts(w);
  // The first snapshot with a history shows where the work stands: the current
  // branch's commit, or the commit a detached HEAD points at. A branch without
  // commits has no row to show; a history not read yet waits for one that is.
  if (v.first_load && !v.history_error) {
    v.first_load = false;
    if (!snap.unborn_branch) place_first_load(w);
  }
  restore_selection_after_refresh(w);
  // What went wrong is said last, so nothing hides it.
  if (snap.status_error) {
    show_message(w, *snap.status_error);
  } else if (snap.log_error) {
    show_message(w, *snap.log_error);
  } else if (snap.unanswered_message) {
    show_message(w, *snap.unanswered_message);
  }
  request_redraw(w);
}

// The first rows of a refresh that has not reported yet. The refresh's own
// snapshot follows and replaces them; one of this refresh or a later one already
// on screen is newer than they are. The refresh's other queries start once the
// preview's hold is let go: after the frame that shows the rows, or at once for
// a preview not shown.
void apply_history_preview(GitWindowState& w, GitEvent::HistoryPreview preview) {
  RepoView& v = w.view;
  if (preview.sequence <= v.refresh_applied) return;
  w.drawn_preview_holds.push_back(std::move(preview.hold));
  set_history_rows(v, std::move(preview.commits));
  // The rows are of no known refs state until the snapshot says.
  v.history_refs.reset();
  forget_unloaded_commits(v);
  trace_mark("history_preview");
  request_redraw(w);
}

void apply_git_done(GitWindowState& w, const GitEvent::GitDone& done) {
  w.view.busy_label.reset();
  if (!done.outcome.message.empty()) {
    show_message(w, done.outcome.message);
  } else {
    show_message(w, done.outcome.ok ? "done" : "git action failed");
  }
  // Only the commit's own result decides the push: a failed commit must not
  // push, and another job finishing first must not push what is not committed.
  if (w.view.push_pending && *w.view.push_pending == done.job_id) {
    w.view.push_pending.reset();
    if (done.outcome.ok) push_current_branch(w, std::nullopt, false);
  }
  request_redraw(w);
  refresh_repository_async(w);
}

const std::string* event_folder(const GitEvent& event) {
  if (const auto* loaded = std::get_if<GitEvent::RepoLoaded>(&event.value)) return &loaded->path;
  if (const auto* done = std::get_if<GitEvent::GitDone>(&event.value)) return &done->path;
  if (const auto* rows = std::get_if<GitEvent::HistoryPreview>(&event.value)) return &rows->path;
  if (const auto* diff = std::get_if<GitEvent::DiffLoaded>(&event.value))
    return &diff->request.folder;
  return nullptr;
}

void mark_git_missing(GitWindowState& w) {
  w.git_missing = true;
  const auto stop = [](RepoView& v) {
    v.refreshing = false;
    v.refresh_pending = false;
    v.busy_label.reset();
  };
  stop(w.view);
  for (RepoTab& tab : w.tabs) {
    if (tab.parked) stop(tab.parked->view);
  }
}

}  // namespace

void apply_job_result(GitWindowState& w, GitEvent event) {
  if (auto* loaded = std::get_if<GitEvent::RepoLoaded>(&event.value)) {
    apply_repo_loaded(w, std::move(*loaded));
    start_pending_refresh(w);
  } else if (auto* preview = std::get_if<GitEvent::HistoryPreview>(&event.value)) {
    apply_history_preview(w, std::move(*preview));
  } else if (const auto* done = std::get_if<GitEvent::GitDone>(&event.value)) {
    apply_git_done(w, *done);
  } else if (auto* diff = std::get_if<GitEvent::DiffLoaded>(&event.value)) {
    apply_diff_result(w, std::move(*diff));
  }
}

void handle_git_event(GitWindowState& w, GitEvent event) {
  // A folder being opened is no tab's yet.
  if (auto* found = std::get_if<GitEvent::TopLevelFound>(&event.value)) {
    take_toplevel_answer(w, found->request, std::move(found->answer));
    return;
  }
  const std::string* folder = event_folder(event);
  if (folder == nullptr) {
    mark_git_missing(w);
    request_redraw(w);
    return;
  }
  const std::string key = normalize_path(*folder, w.path_style);
  if (w.active_tab && normalize_path(w.folder, w.path_style) == key) {
    const std::expected<void, std::string> commit = finish_commit_job(w.view, event);
    apply_job_result(w, std::move(event));
    if (!commit && !commit.error().empty() && w.ports.commit_field &&
        w.ports.commit_field->text().empty()) {
      w.ports.commit_field->put_back(commit.error());
    }
    request_redraw(w);
    return;
  }
  std::optional<std::size_t> target;
  for (std::size_t i = 0; i < w.tabs.size(); ++i) {
    if (normalize_path(w.tabs[i].folder, w.path_style) == key) {
      target = i;
      break;
    }
  }
  if (!target) {
    request_redraw(w);
    return;
  }
  // The background tab is made the live one for the length of the apply, so what
  // the result starts (its refresh, the push after a commit) runs for that tab and
  // parks with it. The commit field is not touched: it keeps what the user types.
  const std::optional<std::size_t> previous = w.active_tab;
  // The message on screen is put aside, so that whatever the result says is told
  // apart from it even when the words and the time are the same.
  std::optional<std::string> message_before = std::exchange(w.status_message, std::nullopt);
  const std::optional<Instant> message_at_before = w.status_message_at;
  std::optional<std::string> message_tab_before = w.status_message_tab;
  park_active_tab(w, std::string{});
  std::string draft = activate_tab(w, *target, false);
  std::expected<void, std::string> commit = finish_commit_job(w.view, event);
  apply_job_result(w, std::move(event));
  if (!commit && draft.empty()) draft = std::move(commit.error());
  park_active_tab(w, std::move(draft));
  if (previous) activate_tab(w, *previous, false);
  if (w.status_message) {
    // The one-line status line names the tab as its label does, so the message
    // reads right on whichever tab is shown.
    w.status_message =
        escape_for_display(folder_name(w.tabs[*target].folder)) + ": " + *w.status_message;
    w.status_message_tab.reset();
  } else {
    w.status_message = std::move(message_before);
    w.status_message_at = message_at_before;
    w.status_message_tab = std::move(message_tab_before);
  }
  request_redraw(w);
}

}  // namespace tolvan
