#pragma once
// The Git window's side of the worker traffic: the status message, refreshes of
// the active tab and git jobs with their busy labels. Everything here runs on the
// UI thread; a worker only ever gets a clone of the window's git event sink, a folder
// and command lines, and answers with one GitEvent (applied by app/worker_results.h).
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/model/git_window_state.h"
#include "git/jobs.h"

namespace tolvan {

// Makes `text` the status message, stamped now, replacing any earlier one. It
// tells of the active tab's work and shows only while that tab is active, so
// that another tab never shows it as its own.
void show_message(GitWindowState& w, std::string text);

// The same for a message of the window's own, shown whichever tab is active.
void show_window_message(GitWindowState& w, std::string text);

// The status line's text: a folder being opened ("Opening <folder>…"), else the
// live view's running job, else the status message when it is the active tab's
// or the window's, else "Loading…" while the live view refreshes; none when
// there is nothing to say.
std::optional<std::string> status_line_text(const GitWindowState& w);

// The spinner's label for a running command line, from its git subcommand.
std::string busy_label(const CommandLine& line);

// Clears the live view's repository data, selections, menu, diff and scrolls.
void reset_repository_view(GitWindowState& w);

// Starts a refresh of the active tab; nothing without a tab or while git is
// missing. A refresh of the folder already shown keeps its lists until the
// result arrives; another folder clears the view first. While a refresh of the
// folder runs, nothing starts: the view notes that one is pending, and
// start_pending_refresh starts it once the running one has reported.
void refresh_repository_async(GitWindowState& w);

// Starts the pending refresh of the live view, if one is pending and none runs.
void start_pending_refresh(GitWindowState& w);

// How long after the start's refresh has been applied its result still stands
// for the window's first focus.
inline constexpr std::chrono::milliseconds kStartRefreshJustEnded{1000};

// Whether the window's first focus gain needs no refresh of its own: the
// start's refresh (the window's first) of the live tab is running, or its
// result was applied at most kStartRefreshJustEnded ago. The window gets its
// first focus within moments of its start, and reading the repository again
// then would double the start's git work for nothing new.
bool start_refresh_covers_focus(const GitWindowState& w);

// Starts a git job for the active tab: its command lines (the arguments after
// git's fixed prefix) in order on one worker thread, stopping at the first
// failure; the spinner is labelled by the first. Returns the job's id, or none
// (nothing started) for an empty list or without a tab.
std::optional<std::uint64_t> start_git_job(GitWindowState& w, std::vector<CommandLine> lines);

}  // namespace tolvan
