#pragma once
// The diff pane's file: the diff of the file selection's focus, loaded on a worker
// thread (git's diff, or for a file git does not track, the file read from disk
// and shown as added lines), and loaded again only when the focused file or its
// list changes, or after a refresh cleared the key. The window never waits for
// it: a press changes the selection at once and the pane catches up when the
// result arrives.
#include "app/model/git_window_state.h"
#include "git/diff_load.h"

namespace tolvan {

// Points the pane at the selection's focus unless the diff key already names it
// (then nothing starts). A new file empties the pane ("Loading…") and scrolls it
// back to the top; the same file asked again (after a refresh cleared the key)
// keeps its text on screen until the new one arrives. The load starts on a
// worker, or, while one of this view runs, waits as the one pending load (the
// newest asked for wins). Without a selection nothing happens.
void load_selected_diff(GitWindowState& w);

// Applies a finished diff load to the live view, whose tab the caller has made
// the result's. A result is taken only from the load this view is waiting for
// and only while the pane is still for its file; anything else is dropped. A
// pending load starts next. A load past its time limit says kGitTookTooLong, and
// the refreshes that asked for the same file meanwhile do not run it again.
void apply_diff_loaded(GitWindowState& w, GitEvent::DiffLoaded loaded);

}  // namespace tolvan
