#pragma once
// Pushing the current branch, from the Push dialog or after a commit.
#include <optional>
#include <string>
#include <vector>

#include "app/model/git_window_state.h"
#include "app/model/repo_view.h"
#include "git/remote_ref.h"

namespace tolvan {

// The remote a push goes to when none is chosen: the remote whose fetch refspecs
// alone produce the upstream (`upstream_ref`, its full ref name), when listed;
// else "origin" when listed, else the first remote; none without remotes. An
// upstream that no remote or two remotes produce names no remote.
std::optional<std::string> default_push_remote(const std::optional<std::string>& upstream_ref,
                                               const std::vector<RemoteRefspecs>& fetch_refspecs,
                                               const std::vector<std::string>& remotes);

// The full ref name of the current branch's upstream, as the branch list gives it;
// none on a detached HEAD or for a branch without one.
std::optional<std::string> current_upstream_ref(const RepoView& view);

// default_push_remote of the view's current branch.
std::optional<std::string> default_push_remote(const RepoView& view);

// Starts "push" for the live view's branch: with "-u", the remote and the branch
// when the branch has no upstream yet or `set_upstream` asks for it; to the
// upstream alone when neither a remote nor "-u" is asked for. Shows "no remotes
// configured" or "no branch to push" instead when the line cannot be built, and
// "invalid name: " with the name when the remote or the branch begins with "-".
void push_current_branch(GitWindowState& w, const std::optional<std::string>& remote,
                         bool set_upstream);

}  // namespace tolvan
