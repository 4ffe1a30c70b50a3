#pragma once
// The Git window's actions: what turns a user's intent into git work: command lines, jobs,
// refreshes, tabs, the selected diff.
//   action_lines.h   the git command lines of every user action, or why one cannot run
//   git_actions.h    actions started as jobs; commit, History-row checkout, started programs
//   push_branch.h    the push of the current branch
//   repo_tabs.h      open, select, cycle, close tabs; the window title
//   selected_diff.h  the diff pane's file: its diff loaded on a worker, one load a tab, results
//                    for a selection that moved on dropped
//   start_tabs.h     the tabs a start opens (stored, start folder, current directory) and a
//                    folder a later start hands over
//   worker_jobs.h    status message, refreshes and git jobs with busy labels
#include "app/actions/action_lines.h"
#include "app/actions/git_actions.h"
#include "app/actions/push_branch.h"
#include "app/actions/repo_tabs.h"
#include "app/actions/selected_diff.h"
#include "app/actions/start_tabs.h"
#include "app/actions/worker_jobs.h"
