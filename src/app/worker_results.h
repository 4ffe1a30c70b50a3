#pragma once
// Applying what the worker threads report to the tab it belongs to: refresh
// snapshots (older ones dropped), finished jobs (message, busy label, the push
// after a commit, the refresh that follows), the selected file's diff (dropped
// when the selection has moved on) and git going missing. A result for a
// tab in the background is applied to that tab's parked view without disturbing
// the active tab or the commit field.
#include <string>
#include <vector>

#include "app/model/git_window_state.h"
#include "git/git_event.h"

namespace tolvan {

// Applies a refresh result, a finished job or a diff to the live view, whose tab the
// caller has made the event's. A GitMissing event is not for one view: use
// handle_git_event.
void apply_job_result(GitWindowState& w, GitEvent event);

// Routes one event from a git worker: git missing marks the window and stops every
// view's spinner; a folder's repository goes to the open that asked for it
// (take_toplevel_answer); a result goes to the tab whose folder matches by
// normalize_path (dropped when no tab matches any more). A message raised by a background tab's
// result is prefixed with its folder's name and ": ". Ends with a redraw request.
void handle_git_event(GitWindowState& w, GitEvent event);

}  // namespace tolvan
