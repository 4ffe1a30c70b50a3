#pragma once
// The git backend: runs git as a child process and turns its output into data.
//   runner.h      git command lines, run_git / run_git_checked, the arguments of
//                 one file's diff
//   parsers.h     status, history, branches and the other query outputs
//   snapshot.h    RepoSnapshot, what one refresh learns
//   refresh.h     the twelve parallel queries and the refresh thread
//   remote_ref.h  a remote-tracking ref mapped to its remote and server branch
//   jobs.h        operation jobs and the diff of one file on worker threads
//   diff_load.h   one file's diff as the diff pane shows it, untracked files read whole
//   diff_lines.h  the diff pane's text split into lines, the same way for cutting,
//                 drawing and scrolling
//   toplevel.h    the repository a folder belongs to, asked off the UI thread
//   classify.h    staged, unstaged, conflicted and new files
//   git_event.h   GitEvent, what a worker reports, and the sink it reports to
#include "git/classify.h"
#include "git/diff_lines.h"
#include "git/diff_load.h"
#include "git/git_event.h"
#include "git/jobs.h"
#include "git/parsers.h"
#include "git/refresh.h"
#include "git/remote_ref.h"
#include "git/runner.h"
#include "git/snapshot.h"
#include "git/toplevel.h"
