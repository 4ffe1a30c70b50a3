#pragma once
// Everything one refresh learns about a repository.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "git/parsers.h"

namespace tolvan {

struct RepoSnapshot {
  std::vector<StatusEntry> status;  // git's order
  // Set when the status query failed: git's line saying why. The status list is
  // then empty, which must not be read as a clean work tree.
  std::optional<std::string> status_error;
  std::vector<CommitEntry> commits;  // date order, at most 500
  std::vector<BranchRef> branches;   // local branches, then remote ones
  std::vector<std::string> tags;     // newest first
  std::vector<std::string> stashes;  // one per stash line
  std::vector<std::string> submodules;
  std::vector<std::string> remotes;
  std::optional<std::string> current_branch;
  std::optional<std::string> upstream;  // "remote/branch"
  std::uint32_t ahead = 0;              // commits on HEAD that the upstream lacks
  std::uint32_t behind = 0;             // commits on the upstream that HEAD lacks

  friend bool operator==(const RepoSnapshot&, const RepoSnapshot&) = default;
};

}  // namespace tolvan
