#include "app/actions/selected_diff.h"

#include <algorithm>
#include <utility>

#include "app/actions/worker_jobs.h"
#include "git/classify.h"
#include "git/runner.h"

namespace tolvan {
namespace {

bool is_untracked(const std::vector<StatusEntry>& status, const std::string& path) {
  return std::any_of(status.begin(), status.end(),
                     [&](const StatusEntry& e) { return e.path == path && e.y == U'?'; });
}

DiffKey key_of_selection(const RepoView& v) {
  const FileSelection& sel = *v.file_selection;
  DiffKey key{sel.staged, sel.focus, {}};
  // A rename or copy on the list's side is diffed with its original path, so the
  // pane shows the rename and not a whole new file.
  const StatusEntry* entry = status_entry_of(v.status, sel.focus);
  if (entry != nullptr && !entry->original_path.empty() &&
      is_rename_or_copy(sel.staged ? entry->x : entry->y)) {
    key.original_path = entry->original_path;
  }
  return key;
}

// Starts the load of the pane's file, or leaves it pending while another load of
// this view runs.
void start_diff_load(GitWindowState& w) {
  RepoView& v = w.view;
  if (!v.diff_key || !w.active_tab) return;
  if (v.diff_running != 0) {
    v.diff_pending = true;
    return;
  }
  const DiffKey& key = *v.diff_key;
  DiffRequest request;
  request.folder = w.folder;
  request.path = key.path;
  request.original_path = key.original_path;
  request.staged = key.staged;
  request.untracked = !key.staged && is_untracked(v.status, key.path);
  request.sequence = ++w.last_diff_sequence;
  v.diff_running = request.sequence;
  w.ports.jobs->start_diff(w.git_events, std::move(request));
}

}  // namespace

void load_selected_diff(GitWindowState& w) {
  RepoView& v = w.view;
  if (!v.file_selection) return;
  DiffKey key = key_of_selection(v);
  if (v.diff_key && *v.diff_key == key) return;
  // Another file has nothing to show until its diff arrives; a file that ran out
  // of time is asked again, so its old message goes too.
  if (v.diff_shown_key != key || v.diff_timed_out) {
    v.diff_shown_key.reset();
    v.diff_text.clear();
    v.diff_message.clear();
    v.diff_timed_out = false;
    v.diff_scroll = 0;
  }
  v.diff_key = std::move(key);
  start_diff_load(w);
  request_redraw(w);
}

void apply_diff_loaded(GitWindowState& w, GitEvent::DiffLoaded loaded) {
  RepoView& v = w.view;
  // Only the load this view waits for: a result of another tab's load, or of a
  // load started before the view was closed and opened again, is not ours.
  if (loaded.request.sequence == 0 || loaded.request.sequence != v.diff_running) return;
  v.diff_running = 0;
  const DiffRequest& r = loaded.request;
  DiffKey key{r.staged, r.path, r.original_path};
  // The selection moved on while git ran: the result is for a file no longer shown.
  if (v.diff_key && *v.diff_key == key) {
    DiffOutcome& outcome = loaded.outcome;
    v.diff_text = std::move(outcome.text);
    v.diff_message = std::move(outcome.message);
    v.diff_timed_out = outcome.timed_out;
    v.diff_shown_key = std::move(key);
    if (v.diff_timed_out) {
      // Refreshes asked for this file again while git hung; running it once more
      // for each of them would keep a hung git going for good. Choosing the file
      // again runs it.
      v.diff_pending = false;
      show_message(w, std::string(kGitTookTooLong));
    }
  }
  if (std::exchange(v.diff_pending, false)) start_diff_load(w);
  request_redraw(w);
}

}  // namespace tolvan
