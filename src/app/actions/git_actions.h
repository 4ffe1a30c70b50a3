#pragma once
// Starting the Git window's actions: the lines of action_lines.h run as one job
// for the active tab, or their status message is shown instead; the commit from
// the commit field with its push afterwards; the checkout of a History row; the
// programs started for the user.
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>

#include "app/actions/action_lines.h"
#include "app/model/git_window_state.h"
#include "git/git_event.h"
#include "platform/launch/launcher.h"

namespace tolvan {

// Without a tab: "open a folder first" and nothing runs. Otherwise the action's
// message when it has one; else its lines, one as a single job and several as a
// list that stops at its first failure, after marking the view to expect
// conflicts when the action asks for it. Gives the started job's id.
std::optional<std::uint64_t> start_action(GitWindowState& w, ActionLines action);

// Checks out the commit selected in the live view's History (its one local
// branch, else the commit itself); nothing without a selection.
void checkout_history_selection(GitWindowState& w);

// Commits the commit field's trimmed text (amending when the view's box is
// ticked) and empties the field; an empty text without amend shows "empty commit
// message" and keeps the field. With "Push after commit" ticked, the commit job's
// own successful result pushes. The text is kept with the job, so a failed commit
// can give it back (finish_commit_job).
void commit_changes(GitWindowState& w);

// When `event` is the result of `view`'s running commit job, forgets that job.
// An amend that succeeded unticks "Amend last commit": left ticked, the next
// Commit would fold new work into the same commit and replace its message. A
// failed commit keeps the box as it is and fails with the commit's message (empty
// for an amend that kept its own), for the caller to put back into the tab's
// commit text if that is still empty. Any other event succeeds.
std::expected<void, std::string> finish_commit_job(RepoView& view, const GitEvent& event);

// Programs started for the user; none is waited for and a failure to start is
// ignored. Paths are absolute.
void open_file_for_user(Launcher& launcher, const std::string& path);
void show_in_file_manager(Launcher& launcher, const std::string& path);
// "Take me there" of the update banner: the product's web site.
void open_product_web_site(Launcher& launcher);

}  // namespace tolvan
