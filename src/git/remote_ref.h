#pragma once
// Remote-tracking refs as git lists them under refs/remotes ("origin/feature/x"):
// which remote each belongs to. A remote's own name may hold "/" ("up/stream"
// beside "up"), so the ref cannot be cut at its first "/"; only the remote list
// of the same repository tells where the remote's name ends.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tolvan {

struct RemoteBranchParts {
  std::string remote;
  std::string branch;  // the branch's name on the remote's server

  friend bool operator==(const RemoteBranchParts&, const RemoteBranchParts&) = default;
};

// `ref` split after the longest of `remotes` that it begins with, followed by "/"
// and a branch name: "up/stream/feature" with the remotes "up" and "up/stream"
// gives "up/stream" and "feature". None when no listed remote fits: acting on a
// guess would reach the wrong server.
std::optional<RemoteBranchParts> split_remote_ref(std::string_view ref,
                                                  const std::vector<std::string>& remotes);

}  // namespace tolvan
