/*
 * Keeps the status line and starts worker work for the active tab. show_message stamps a message
 * with the active tab's folder key, so status_line_text shows it only while that tab is active.
 * refresh_repository_async starts or defers a refresh tagged with a rising sequence, and
 * start_pending_refresh runs the deferred one. start_git_job labels the spinner and hands command
 * lines with a rising id to the job starter.
 */
#include "app/actions/worker_jobs.h"

#include <algorithm>
#include <utility>

#include "app/actions/repo_tabs.h"
#include "git/runner.h"
#include "platform/path.h"

namespace tolvan {

void show_message(GitWindowState& w, std::string text) {
  w.status_message = std::move(text);
  w.status_message_at = w.ports.clock->now();
  // A tab's job says "Fetching origin" or "done" without naming the tab: beside
  // another tab's spinner it would read as that tab's work.
  w.status_message_tab =
      w.active_tab ? std::optional(normalize_path(w.folder, w.path_style)) : std::nullopt;
  request_redraw(w);
}

void show_window_message(GitWindowState& w, std::string text) {
  show_message(w, std::move(text));
  // Cleared after show_message stamped it, so the message belongs to no tab and shows on every
  // one.
  w.status_message_tab.reset();
}

std::optional<std::string> status_line_text(const GitWindowState& w) {
  if (std::optional<std::string> opening = opening_message(w)) return opening;
  if (w.view.busy_label) return *w.view.busy_label;
  // A message stamped with a folder key shows only while that same folder is the active tab; one
  // without a key always shows.
  if (w.status_message &&
      (!w.status_message_tab ||
       (w.active_tab && *w.status_message_tab == normalize_path(w.folder, w.path_style))))
    return *w.status_message;
  if (w.view.refreshing) return std::string("Loading…");
  return std::nullopt;
}

std::string busy_label(const CommandLine& line) {
  if (line.empty()) return "Working…";
  const std::string& sub = line[0];
  if (sub == "tag") return "Tagging…";
  if (sub == "pull") return "Pulling…";
  if (sub == "push") return "Pushing…";
  if (sub == "fetch") return "Fetching…";
  if (sub == "stash")
    return line.size() > 1 && line[1] == "apply" ? "Applying stash…" : "Stashing…";
  if (sub == "merge") return "Merging…";
  if (sub == "reset" || sub == "clean") return "Discarding…";
  if (sub == "checkout") {
    // Only a "-b" among the arguments counts: "checkout -b topic" gives Creating branch…,
    // "checkout main" gives Switching branch….
    const bool creates = std::find(line.begin() + 1, line.end(), "-b") != line.end();
    return creates ? "Creating branch…" : "Switching branch…";
  }
  return "Working…";
}

void reset_repository_view(GitWindowState& w) {
  clear_repository_data(w.view);
  request_redraw(w);
}

void refresh_repository_async(GitWindowState& w) {
  if (w.git_missing || !w.active_tab) return;
  std::string key = normalize_path(w.folder, w.path_style);
  // A different folder, such as a first refresh or a tab switch, clears the view and marks a first
  // load. The same folder while a refresh runs only sets the pending flag, so many requests
  // collapse into one later refresh.
  if (w.view.last_refreshed_folder != key) {
    reset_repository_view(w);
    w.view.last_refreshed_folder = std::move(key);
    w.view.first_load = true;
  } else if (w.view.refreshing) {
    w.view.refresh_pending = true;
    return;
  }
  w.view.refresh_pending = false;
  w.view.refreshing = true;
  const std::uint64_t sequence = ++w.last_refresh_sequence;
  // The view records which run it waits for; pre-increment means sequences start at 1.
  w.view.refresh_started = sequence;
  w.ports.jobs->start_refresh(w.git_events, w.folder, w.all_branches, sequence);
}

void start_pending_refresh(GitWindowState& w) {
  // Short-circuit order matters: while a refresh runs the flag is left untouched, so the pending
  // request waits until the running one has reported.
  if (w.view.refreshing || !std::exchange(w.view.refresh_pending, false)) return;
  refresh_repository_async(w);
}

std::optional<std::uint64_t> start_git_job(GitWindowState& w, std::vector<CommandLine> lines) {
  if (!w.active_tab || lines.empty()) return std::nullopt;
  w.view.busy_label = busy_label(lines.front());
  request_redraw(w);
  const std::uint64_t id = ++w.last_job_id;
  w.ports.jobs->start_job(w.git_events, GitJob{w.folder, std::move(lines), id});
  return id;
}

}  // namespace tolvan
