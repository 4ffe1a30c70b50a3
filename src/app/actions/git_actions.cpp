/*
 * Turns action lines into running git jobs for the active tab, and ties a commit to its job:
 * commit_changes starts the commit and stores the job id, message and amend flag in the view, and
 * finish_commit_job clears them when that job's GitDone event arrives. The launcher functions pass
 * paths straight through.
 */
#include "app/actions/git_actions.h"

#include <string_view>
#include <utility>
#include <variant>

#include "app/actions/worker_jobs.h"
#include "platform/launch/open_rules.h"
#include "platform/unicode.h"

namespace tolvan {

std::optional<std::uint64_t> start_action(GitWindowState& w, ActionLines action) {
  if (!w.active_tab) {
    show_message(w, "open a folder first");
    return std::nullopt;
  }
  if (action.message) {
    show_message(w, std::move(*action.message));
    return std::nullopt;
  }
  // No lines and no message: nothing runs and no id is returned.
  if (action.lines.empty()) return std::nullopt;
  // Set before the job starts, so the snapshot after it reads conflicts as the
  // merge's own and not as news.
  if (action.expect_conflicts) w.view.expect_conflicts = true;
  return start_git_job(w, std::move(action.lines));
}

void checkout_history_selection(GitWindowState& w) {
  if (!w.view.history_selection) return;
  start_action(
      w, checkout_history_commit_lines(w.view.commits, w.view.branches, w.view.history_selection));
}

void commit_changes(GitWindowState& w) {
  if (!w.active_tab) {
    show_message(w, "open a folder first");
    return;
  }
  // Without a commit field the text is empty, and commit_lines decides whether that is allowed.
  const std::string text = w.ports.commit_field ? w.ports.commit_field->text() : std::string{};
  const std::string message(trim_white_space(text));
  ActionLines action = commit_lines(message, w.view.amend);
  if (action.message) {
    show_message(w, std::move(*action.message));
    return;
  }
  // The field is cleared only after the message check, so a refused commit keeps the typed text.
  if (w.ports.commit_field) w.ports.commit_field->set_text("");
  const std::optional<std::uint64_t> id = start_action(w, std::move(action));
  // A push waits on this job only when "Push after commit" is ticked; a job that did not start
  // leaves no push pending.
  w.view.push_pending = w.view.push_after_commit ? id : std::nullopt;
  if (id) {
    w.view.commit_job = id;
    w.view.commit_job_message = message;
    w.view.commit_job_amends = w.view.amend;
  }
}

std::expected<void, std::string> finish_commit_job(RepoView& view, const GitEvent& event) {
  const auto* done = std::get_if<GitEvent::GitDone>(&event.value);
  // Events that are not the finished commit job leave the view unchanged and succeed.
  if (done == nullptr || !view.commit_job || *view.commit_job != done->job_id) return {};
  view.commit_job.reset();
  // Taking the message empties the stored one, so a later event cannot return it again.
  std::string message = std::exchange(view.commit_job_message, {});
  // Only an amend unticks the box: ticked while a plain commit ran, it is meant
  // for the next commit.
  if (std::exchange(view.commit_job_amends, false) && done->outcome.ok) view.amend = false;
  if (done->outcome.ok) return {};
  return std::unexpected(std::move(message));
}

void open_file_for_user(Launcher& launcher, const std::string& path) { launcher.open_file(path); }

void show_in_file_manager(Launcher& launcher, const std::string& path) {
  launcher.show_in_folder(path);
}

void open_product_web_site(Launcher& launcher) {
  launcher.open_address(std::string(kProductWebSite));
}

}  // namespace tolvan
