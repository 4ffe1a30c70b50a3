#include "git/remote_ref.h"

namespace tolvan {

std::optional<RemoteBranchParts> split_remote_ref(std::string_view ref,
                                                  const std::vector<std::string>& remotes) {
  const std::string* best = nullptr;
  for (const std::string& remote : remotes) {
    // The remote, its "/" and at least one character of branch.
    if (remote.empty() || ref.size() < remote.size() + 2) continue;
    if (!ref.starts_with(remote) || ref[remote.size()] != '/') continue;
    if (best == nullptr || remote.size() > best->size()) best = &remote;
  }
  if (best == nullptr) return std::nullopt;
  return RemoteBranchParts{*best, std::string(ref.substr(best->size() + 1))};
}

}  // namespace tolvan
