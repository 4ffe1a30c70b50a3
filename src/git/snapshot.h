#pragma once
// Everything one refresh learns about a repository.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "git/parsers.h"
#include "git/remote_ref.h"

namespace tolvan {

inline constexpr std::size_t kRefreshQueryCount = 12;

// The queries of a refresh, in slot order.
enum class RefreshSlot : std::size_t {
  CurrentBranch,
  Status,
  Log,
  AheadBehind,
  LocalBranches,
  RemoteBranches,
  Tags,
  Stashes,
  Submodules,
  Remotes,
  Upstream,
  FetchRefspecs,
};

struct RepoSnapshot {
  std::vector<StatusEntry> status;  // git's order
  // Set when the status query failed: git's line saying why. The status list is
  // then empty, which must not be read as a clean work tree.
  std::optional<std::string> status_error;
  // Set when the history could not be read (a damaged repository, a log query
  // that took too long): the line saying why. The commit list is then empty,
  // which must not be read as an empty history. A branch without commits yet
  // has an empty history and no error.
  std::optional<std::string> log_error;
  // HEAD names a branch that has no commit yet (a new repository, an orphan
  // branch): it has no place in the history.
  bool unborn_branch = false;
  // The queries, by RefreshSlot, that gave no answer of git's own (stopped at
  // their time limit, ended by a signal): their parts hold nothing, and what
  // the tab showed for them stays. The message names the first of them.
  std::array<bool, kRefreshQueryCount> unanswered{};
  std::optional<std::string> unanswered_message;
  std::vector<CommitEntry> commits;  // date order, at most 500
  // The refs and HEAD as read just before the log query (refs_state): the
  // history in `commits` is that of this state. None when they could not be read.
  std::optional<std::string> refs_state;
  // No log query ran: the refs were as the caller last saw them, so its history
  // is still the one the log would give, but for the relative dates ("5 minutes
  // ago"), which age. `commits` then holds, as far as git gave them, the rows in
  // git's default order (git/history_preview.h), read for those dates.
  bool history_unchanged = false;
  std::vector<BranchRef> branches;   // local branches, then remote ones
  std::vector<std::string> tags;     // newest first
  std::vector<std::string> stashes;  // one per stash line
  // The paths that .gitmodules names and the index records as gitlinks: a path
  // .gitmodules names that is a file or a folder of the work tree is no submodule.
  std::vector<std::string> submodules;
  std::vector<std::string> remotes;
  // Each remote's fetch refspecs: what tells which remote a remote branch belongs
  // to and which branch of its server it stands for.
  std::vector<RemoteRefspecs> fetch_refspecs;
  std::optional<std::string> current_branch;
  std::optional<std::string> upstream;  // "remote/branch"
  std::uint32_t ahead = 0;              // commits on HEAD that the upstream lacks
  std::uint32_t behind = 0;             // commits on the upstream that HEAD lacks

  friend bool operator==(const RepoSnapshot&, const RepoSnapshot&) = default;
};

}  // namespace tolvan
