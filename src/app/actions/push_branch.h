#pragma once
// Pushing the current branch, from the Push dialog or after a commit.
#include <optional>
#include <string>
#include <vector>

#include "app/model/git_window_state.h"

namespace tolvan {

// The remote a push goes to when none is chosen: the upstream's remote (the
// longest listed remote the upstream begins with, then "/"), else "origin" when
// listed, else the first remote; none without remotes.
std::optional<std::string> default_push_remote(const std::optional<std::string>& upstream,
                                               const std::vector<std::string>& remotes);

// Starts "push" for the live view's branch: with "-u", the remote and the branch
// when the branch has no upstream yet or `set_upstream` asks for it; to the
// upstream alone when neither a remote nor "-u" is asked for. Shows "no remotes
// configured" or "no branch to push" instead when the line cannot be built, and
// "invalid name: " with the name when the remote or the branch begins with "-".
void push_current_branch(GitWindowState& w, const std::optional<std::string>& remote,
                         bool set_upstream);

}  // namespace tolvan
