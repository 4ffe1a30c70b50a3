// Which remote a remote-tracking ref belongs to, by the repository's own remote
// list: remote names may themselves hold "/".
#include "git/remote_ref.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>

#include "git/refresh.h"
#include "support/scratch_repo.h"

namespace tolvan {

void PrintTo(const RemoteBranchParts& p, std::ostream* os) {
  *os << "{'" << p.remote << "', '" << p.branch << "'}";
}

namespace {

using testing::ScratchRepo;

TEST(SplitRemoteRef, TakesTheLongestListedRemoteFollowedBySlash) {
  struct Case {
    const char* name;
    const char* ref;
    std::vector<std::string> remotes;
    std::optional<RemoteBranchParts> want;
  };
  const std::vector<std::string> nested = {"up", "up/stream"};
  const Case cases[] = {
      {"plain", "origin/main", {"origin"}, RemoteBranchParts{"origin", "main"}},
      {"branch_with_slashes",
       "origin/feature/x/y",
       {"origin"},
       RemoteBranchParts{"origin", "feature/x/y"}},
      {"nested_remote_wins", "up/stream/feature", nested,
       RemoteBranchParts{"up/stream", "feature"}},
      {"nested_remote_listed_first",
       "up/stream/feature",
       {"up/stream", "up"},
       RemoteBranchParts{"up/stream", "feature"}},
      {"nested_remote_branch_with_slashes", "up/stream/feature/x", nested,
       RemoteBranchParts{"up/stream", "feature/x"}},
      {"shorter_remote_for_its_own_branch", "up/main", nested, RemoteBranchParts{"up", "main"}},
      // "up/streamer" is not under "up/stream": the remote must end at a "/".
      {"prefix_that_is_not_a_whole_name", "up/streamer/x", nested,
       RemoteBranchParts{"up", "streamer/x"}},
      {"remote_named_like_the_whole_ref", "up/stream", nested, RemoteBranchParts{"up", "stream"}},
      {"unknown_remote", "gone/main", {"origin"}, std::nullopt},
      {"no_slash", "lonely", {"origin", "lonely"}, std::nullopt},
      {"no_remotes", "origin/main", {}, std::nullopt},
      {"remote_without_branch", "origin/", {"origin"}, std::nullopt},
      {"case_matters", "Origin/main", {"origin"}, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(split_remote_ref(c.ref, c.remotes), c.want) << c.name;
  }
}

// What the refresh reads from real git splits back into each remote's own
// branch: remotes "up" and "up/stream" (a clone's fetch from each).
TEST(SplitRemoteRef, RefsOfRealRemotesSplitIntoTheirOwnRemote) {
  ScratchRepo up(true);
  ScratchRepo stream(true);
  ScratchRepo work;
  work.commit_file("a.txt", "a\n", "base");
  work.git({"push", "-q", up.path(), "main:main", "main:topic/one"});
  work.git({"push", "-q", stream.path(), "main:feature/x"});
  work.git({"remote", "add", "up", up.path()});
  work.git({"remote", "add", "up/stream", stream.path()});
  work.git({"fetch", "-q", "up"});
  work.git({"fetch", "-q", "up/stream"});

  const RepoSnapshot s = assemble_snapshot(
      refresh_fan_out(work.path(), log_arguments(false), work.sub(".gitmodules")));
  std::vector<std::pair<std::string, std::optional<RemoteBranchParts>>> got;
  for (const BranchRef& b : s.branches) {
    if (b.is_remote) got.emplace_back(b.name, split_remote_ref(b.name, s.remotes));
  }
  const std::vector<std::pair<std::string, std::optional<RemoteBranchParts>>> want = {
      {"up/main", RemoteBranchParts{"up", "main"}},
      {"up/stream/feature/x", RemoteBranchParts{"up/stream", "feature/x"}},
      {"up/topic/one", RemoteBranchParts{"up", "topic/one"}},
  };
  EXPECT_EQ(got, want);
}

}  // namespace
}  // namespace tolvan
