/*
 * Tests the repository refresh end to end and in parts. A full refresh posts one event, usually
 * RepoLoaded, whose snapshot is an expected of an optional RepoSnapshot: an error string when the
 * refresh failed, nullopt outside any repository. refresh_fan_out runs one git query per
 * RefreshSlot and collects them into RefreshResults, and assemble_snapshot builds a snapshot from
 * those results; the FailedSlot suite checks that any one slot failing empties only its own field.
 * Stub gits put first on PATH replace single subcommands to crash, hang or leave a marker, and
 * thread-start failures are forced with fail_next_thread_starts or a custom QueryThreadStarter.
 * Given a known refs state, a refresh skips the log query.
 */
#include "git/refresh.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <system_error>
#include <thread>

#include "event_loop.h"
#include "platform/thread_start.h"
#include "support/scoped_env.h"
#include "support/scratch_repo.h"
#include "support/stub_git.h"

namespace tolvan {
namespace {

using namespace std::string_literals;
using testing::ScopedEnv;
using testing::ScratchDir;
using testing::ScratchRepo;
using testing::TestLoop;

// Runs one refresh on this thread and returns the one event it posted.
std::optional<GitEvent> refresh_once(const std::string& folder, bool all_branches,
                                     std::uint64_t sequence = 7) {
  TestLoop loop;
  // The refresh runs on this thread, so its event is already queued when the call returns and the
  // drain needs no wait.
  refresh_repository(loop.sink(), folder, all_branches, sequence);
  std::deque<GitEvent> events = loop.channel().drain();
  EXPECT_EQ(events.size(), 1u);
  if (events.empty()) return std::nullopt;
  return events.front();
}

// The snapshot of a RepoLoaded event for `folder`, failing the test otherwise.
std::optional<RepoSnapshot> loaded_snapshot(const std::optional<GitEvent>& event,
                                            const std::string& folder) {
  // A missing event has already failed inside refresh_once, so this only passes the absence on.
  if (!event) return std::nullopt;
  const auto* loaded = std::get_if<GitEvent::RepoLoaded>(&event->value);
  EXPECT_NE(loaded, nullptr);
  if (!loaded) return std::nullopt;
  EXPECT_EQ(loaded->path, folder);
  // 7 is refresh_once's default sequence; every caller of this helper uses that default.
  EXPECT_EQ(loaded->sequence, 7u);
  EXPECT_TRUE(loaded->snapshot.has_value()) << loaded->snapshot.error();
  // value_or gives nullopt both for a failed refresh, whose error was printed above, and for a
  // folder outside any repository.
  return loaded->snapshot.value_or(std::nullopt);
}

// A linear search of the snapshot's commits for an exact subject.
bool has_subject(const RepoSnapshot& s, const std::string& subject) {
  for (const auto& c : s.commits) {
    if (c.subject == subject) return true;
  }
  return false;
}

struct RefreshCase {
  const char* name;
  bool all_branches;
  // Makes the repository and returns the folder to refresh (the repository's
  // own, a subfolder, or none to refresh the repository itself).
  std::function<std::string(ScratchRepo&, std::vector<std::unique_ptr<ScratchRepo>>&)> setup;
  // check receives the snapshot together with the repository it was made from.
  std::function<void(const RepoSnapshot&, const ScratchRepo&)> check;
};

void PrintTo(const RefreshCase& c, std::ostream* os) { *os << c.name; }

class Refresh : public ::testing::TestWithParam<RefreshCase> {};

TEST_P(Refresh, Snapshot) {
  const RefreshCase& c = GetParam();
  ScratchRepo repo;
  std::vector<std::unique_ptr<ScratchRepo>> others;
  std::string folder = c.setup(repo, others);
  // An empty string from setup means "refresh the repository's own folder", the default in most
  // cases.
  if (folder.empty()) folder = repo.path();
  const std::optional<RepoSnapshot> snapshot =
      loaded_snapshot(refresh_once(folder, c.all_branches), folder);
  ASSERT_TRUE(snapshot.has_value());
  c.check(*snapshot, repo);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Refresh,
    ::testing::Values(
        RefreshCase{"no_commit_yet", false,
                    [](ScratchRepo& r, auto&) {
                      r.write("new file", "x");
                      // The branch is unborn: no commits and no branch listed, yet the current
                      // name is still main, and the written file is untracked.
                      return std::string();
                    },
                    [](const RepoSnapshot& s, const ScratchRepo&) {
                      EXPECT_TRUE(s.commits.empty());
                      EXPECT_EQ(s.current_branch, std::string("main"));
                      EXPECT_TRUE(s.branches.empty());
                      EXPECT_EQ(s.status, (std::vector<StatusEntry>{{"new file", U'?', U'?'}}));
                      EXPECT_EQ(s.upstream, std::nullopt);
                    }},
        RefreshCase{"detached_head", true,
                    [](ScratchRepo& r, auto&) {
                      const std::string first = r.commit_file("f", "1", "one");
                      r.commit_file("f", "2", "two");
                      // Detached at the older commit: no current branch and no upstream, so both
                      // counts are 0. With all branches, the newer commit, the one main points at,
                      // comes first, and the older one is HEAD.
                      r.git({"checkout", "-q", "--detach", first});
                      return std::string();
                    },
                    [](const RepoSnapshot& s, const ScratchRepo&) {
                      EXPECT_EQ(s.current_branch, std::nullopt);
                      EXPECT_EQ(s.branches, (std::vector<BranchRef>{{"main", false, false}}));
                      EXPECT_EQ(s.upstream, std::nullopt);
                      EXPECT_EQ(s.ahead, 0u);
                      EXPECT_EQ(s.behind, 0u);
                      ASSERT_EQ(s.commits.size(), 2u);
                      EXPECT_FALSE(s.commits[0].is_head);
                      EXPECT_TRUE(s.commits[1].is_head);
                    }},
        RefreshCase{"upstream_one_ahead_two_behind", false,
                    [](ScratchRepo& r, auto& others) {
                      // A bare origin plays the remote. Pushing with -u makes main track
                      // origin/main.
                      auto& bare = *others.emplace_back(std::make_unique<ScratchRepo>(true));
                      r.commit_file("f", "0", "base");
                      r.git({"remote", "add", "origin", bare.path()});
                      r.git({"push", "-q", "-u", "origin", "main"});
                      auto& other = *others.emplace_back(
                          std::make_unique<ScratchRepo>(ScratchRepo::clone_of(bare.path())));
                      other.commit_file("g", "1", "theirs 1");
                      other.commit_file("g", "2", "theirs 2");
                      other.git({"push", "-q", "origin", "main"});
                      r.git({"fetch", "-q", "origin"});
                      // The fetch updates origin/main and set-head creates origin/HEAD, so the
                      // branch list must skip that pointer. The local commit then makes the counts
                      // one ahead and two behind.
                      r.git({"remote", "set-head", "origin", "main"});
                      r.commit_file("f", "1", "mine");
                      return std::string();
                    },
                    [](const RepoSnapshot& s, const ScratchRepo&) {
                      EXPECT_EQ(s.upstream, std::string("origin/main"));
                      EXPECT_EQ(s.ahead, 1u);
                      EXPECT_EQ(s.behind, 2u);
                      EXPECT_EQ(s.remotes, std::vector<std::string>{"origin"});
                      // origin/HEAD is a pointer, not a branch; main's upstream
                      // is named in full.
                      EXPECT_EQ(s.branches, (std::vector<BranchRef>{
                                                {"main", true, false, "refs/remotes/origin/main"},
                                                {"origin/main", false, true}}));
                      EXPECT_EQ(s.fetch_refspecs,
                                (std::vector<RemoteRefspecs>{
                                    {"origin", {"+refs/heads/*:refs/remotes/origin/*"}}}));
                      EXPECT_TRUE(has_subject(s, "mine"));
                      // Only main's history is read, so the fetched commits, reachable only from
                      // origin/main, are absent.
                      EXPECT_FALSE(has_subject(s, "theirs 1"));
                    }},
        RefreshCase{"stash_all_branches_on", true,
                    [](ScratchRepo& r, auto&) {
                      r.commit_file("f", "1", "one");
                      r.git({"checkout", "-q", "-b", "side"});
                      r.commit_file("s", "1", "on side");
                      r.git({"checkout", "-q", "main"});
                      r.write("f", "dirty");
                      // The stash parks the dirty file on main and cleans the tree. side has one
                      // commit of its own.
                      r.git({"stash", "push", "-q", "-m", "parked"});
                      return std::string();
                    },
                    [](const RepoSnapshot& s, const ScratchRepo&) {
                      ASSERT_EQ(s.stashes.size(), 1u);
                      EXPECT_EQ(s.stashes[0], "stash@{0}: On main: parked");
                      // Every branch, but neither of the stash's own commits.
                      ASSERT_EQ(s.commits.size(), 2u);
                      // Newest first: side's commit, then the shared root. The stash's commits are
                      // not there.
                      EXPECT_EQ(s.commits[0].subject, "on side");
                      EXPECT_EQ(s.commits[1].subject, "one");
                    }},
        RefreshCase{"stash_all_branches_off", false,
                    [](ScratchRepo& r, auto&) {
                      r.commit_file("f", "1", "one");
                      r.git({"checkout", "-q", "-b", "side"});
                      r.commit_file("s", "1", "on side");
                      r.git({"checkout", "-q", "main"});
                      r.write("f", "dirty");
                      r.git({"stash", "push", "-q", "-m", "parked"});
                      return std::string();
                    },
                    [](const RepoSnapshot& s, const ScratchRepo&) {
                      EXPECT_EQ(s.stashes.size(), 1u);
                      // Only the current branch: side's commit is absent. The status is empty
                      // because the stash cleaned the tree.
                      ASSERT_EQ(s.commits.size(), 1u);
                      EXPECT_EQ(s.commits[0].subject, "one");
                      EXPECT_TRUE(s.status.empty());
                    }},
        RefreshCase{"submodule_path_with_space", false,
                    [](ScratchRepo& r, auto& others) {
                      auto& inner = *others.emplace_back(std::make_unique<ScratchRepo>());
                      inner.commit_file("in", "x", "inner");
                      r.commit_file("f", "1", "one");
                      // The submodule's path holds a blank and is reported whole.
                      r.git({"submodule", "add", "-q", inner.path(), "my sub"});
                      return std::string();
                    },
                    [](const RepoSnapshot& s, const ScratchRepo&) {
                      EXPECT_EQ(s.submodules, std::vector<std::string>{"my sub"});
                    }},
        RefreshCase{"subfolder_runs_there_path_unchanged", false,
                    [](ScratchRepo& r, auto& others) {
                      auto& inner = *others.emplace_back(std::make_unique<ScratchRepo>());
                      inner.commit_file("in", "x", "inner");
                      r.commit_file("deep/er/f", "1", "one");
                      r.git({"submodule", "add", "-q", inner.path(), "mod"});
                      r.git({"commit", "-q", "-m", "mod"});
                      r.write("deep/er/g", "x");
                      r.write("top", "x");
                      // Refreshing from a nested subfolder. Status and submodules must still come
                      // from the top folder.
                      return r.sub("deep/er");
                    },
                    [](const RepoSnapshot& s, const ScratchRepo&) {
                      // Status paths stay relative to the top folder.
                      EXPECT_EQ(s.status, (std::vector<StatusEntry>{{"deep/er/g", U'?', U'?'},
                                                                    {"top", U'?', U'?'}}));
                      // The first commit plus the one that records the submodule.
                      EXPECT_EQ(s.commits.size(), 2u);
                      // The top folder's .gitmodules, not one in the subfolder.
                      EXPECT_EQ(s.submodules, std::vector<std::string>{"mod"});
                    }},
        // The top folder is named from git's own output: a blank at the end of
        // its name belongs to it.
        RefreshCase{"top_folder_name_ends_in_blank", false,
                    [](ScratchRepo& r, auto& others) {
                      auto& inner = *others.emplace_back(std::make_unique<ScratchRepo>());
                      inner.commit_file("in", "x", "inner");
                      // A repository inside the scratch repository, named with a trailing blank.
                      // The refresh starts from its subfolder and must find that top folder
                      // exactly.
                      r.git({"init", "-q", "-b", "main", "top "});
                      r.write("top /deep/f", "1");
                      r.git({"-C", "top ", "add", "deep/f"});
                      r.git({"-C", "top ", "submodule", "add", "-q", inner.path(), "mod"});
                      r.git({"-C", "top ", "commit", "-q", "-m", "one"});
                      return r.sub("top /deep");
                    },
                    [](const RepoSnapshot& s, const ScratchRepo&) {
                      EXPECT_EQ(s.commits.size(), 1u);
                      EXPECT_EQ(s.submodules, std::vector<std::string>{"mod"});
                    }},
        // ... and so does a carriage return: the submodules are the ones of
        // "top\r", not those of a sibling named "top".
        RefreshCase{"top_folder_name_ends_in_carriage_return", false,
                    [](ScratchRepo& r, auto& others) {
                      auto& inner = *others.emplace_back(std::make_unique<ScratchRepo>());
                      inner.commit_file("in", "x", "inner");
                      r.git({"init", "-q", "-b", "main", "top"});
                      // A sibling "top" with a .gitmodules that names "other" acts as a decoy: had
                      // the carriage return been dropped from the top folder's name, "other" would
                      // be read in place of "mod".
                      r.write("top/.gitmodules",
                              "[submodule \"other\"]\n\tpath = other\n\turl = ./other\n");
                      r.git({"init", "-q", "-b", "main", "top\r"});
                      r.write("top\r/deep/f", "1");
                      r.git({"-C", "top\r", "add", "deep/f"});
                      r.git({"-C", "top\r", "submodule", "add", "-q", inner.path(), "mod"});
                      r.git({"-C", "top\r", "commit", "-q", "-m", "one"});
                      return r.sub("top\r/deep");
                    },
                    [](const RepoSnapshot& s, const ScratchRepo&) {
                      EXPECT_EQ(s.commits.size(), 1u);
                      EXPECT_EQ(s.submodules, std::vector<std::string>{"mod"});
                    }},
        // .gitmodules may name any path: only the ones the index records as
        // gitlinks are submodules. A tracked file, a folder (even one holding a
        // gitlink), a path outside the tree and paths git would rewrite are not;
        // none of them hides the real ones.
        RefreshCase{"gitmodules_naming_files_and_folders", false,
                    [](ScratchRepo& r, auto& others) {
                      auto& inner = *others.emplace_back(std::make_unique<ScratchRepo>());
                      inner.commit_file("in", "x", "inner");
                      r.commit_file("src/main.c", "int main;\n", "one");
                      r.git({"submodule", "add", "-q", inner.path(), "sub"});
                      r.git({"submodule", "add", "-q", inner.path(), "deep/inner"});
                      std::string hostile;
                      // Each of these paths is appended to .gitmodules as a submodule entry. None
                      // is a gitlink in the index: a tracked file, a folder, a folder holding a
                      // gitlink, paths outside the tree or written with extra slashes, and a path
                      // that does not exist.
                      for (const char* path : {"src/main.c", "src", "deep", "../outside", "/abs",
                                               "./sub", "sub/", "sub//", "missing"}) {
                        hostile += "[submodule \"" + std::string(path) + "\"]\n\tpath = " + path +
                                   "\n\turl = ./x\n";
                      }
                      std::ofstream(r.sub(".gitmodules"), std::ios::app) << hostile;
                      r.git({"add", ".gitmodules"});
                      r.git({"commit", "-q", "-m", "hostile"});
                      return std::string();
                    },
                    [](const RepoSnapshot& s, const ScratchRepo&) {
                      // Only the two real gitlinks remain, in .gitmodules order.
                      EXPECT_EQ(s.submodules, (std::vector<std::string>{"sub", "deep/inner"}));
                    }},
        // One query failing (the stash list, on a broken stash ref) empties only
        // its own field.
        RefreshCase{"broken_stash_ref_empties_only_stashes", false,
                    [](ScratchRepo& r, auto&) {
                      r.commit_file("f", "1", "one");
                      r.git({"tag", "v1"});
                      // refs/stash is made to point at an id that is not a stash commit, so only
                      // the stash query fails.
                      r.write(".git/refs/stash", "1234567890123456789012345678901234567890\n");
                      r.write("u", "x");
                      return std::string();
                    },
                    [](const RepoSnapshot& s, const ScratchRepo&) {
                      EXPECT_TRUE(s.stashes.empty());
                      EXPECT_EQ(s.commits.size(), 1u);
                      EXPECT_EQ(s.tags, std::vector<std::string>{"v1"});
                      EXPECT_EQ(s.current_branch, std::string("main"));
                      // Every other field is filled as usual: one commit, the tag, the branch and
                      // the untracked file.
                      EXPECT_EQ(s.status, (std::vector<StatusEntry>{{"u", U'?', U'?'}}));
                    }}),
    [](const auto& info) { return std::string(info.param.name); });

// A stash is three commits of git's own (the work tree, the index, the untracked
// files) that refs/stash points at: none of them is a commit of the History,
// whether it lists the current branch or every one.
TEST(LogArguments, StashStaysOutOfTheHistory) {
  for (const bool all_branches : {false, true}) {
    SCOPED_TRACE(all_branches ? "every branch" : "the current branch");
    ScratchRepo repo;
    repo.commit_file("f", "1", "one");
    const std::string base = repo.commit_file("f", "2", "two");
    repo.write("f", "dirty");
    repo.write("new", "untracked");
    // With --include-untracked the stash has three commits: stash@{0}, its index parent ^2 and its
    // untracked-files parent ^3. Their full ids are collected, with the trailing newline stripped.
    repo.git({"stash", "push", "-q", "--include-untracked", "-m", "parked"});
    std::vector<std::string> stash_commits;
    for (const char* rev : {"stash@{0}", "stash@{0}^2", "stash@{0}^3"}) {
      std::string id = repo.git({"rev-parse", "--verify", rev}).out;
      while (!id.empty() && id.back() == '\n') id.pop_back();
      stash_commits.push_back(id);
    }

    const std::optional<RepoSnapshot> snapshot =
        loaded_snapshot(refresh_once(repo.path(), all_branches), repo.path());
    ASSERT_TRUE(snapshot.has_value());
    ASSERT_EQ(snapshot->stashes.size(), 1u);
    // The History holds the branch, the stash's base among it, and nothing else.
    EXPECT_EQ(snapshot->commits.size(), 2u);
    EXPECT_TRUE(std::any_of(snapshot->commits.begin(), snapshot->commits.end(),
                            [&](const CommitEntry& c) { return c.hash == base; }));
    for (const CommitEntry& c : snapshot->commits) {
      // starts_with rather than == also catches a log hash written in abbreviated form.
      for (const std::string& stashed : stash_commits)
        EXPECT_FALSE(stashed.starts_with(c.hash)) << c.subject << " is the stash's " << stashed;
    }
  }
}

TEST(RefreshEvents, OutsideAnyRepositoryHasNoSnapshot) {
  ScratchDir outside;
  const std::optional<GitEvent> event = refresh_once(outside.path(), false, 42);
  ASSERT_TRUE(event);
  // A plain folder is no failure: the event carries nullopt as its snapshot and keeps sequence 42.
  EXPECT_EQ(*event, (GitEvent{GitEvent::RepoLoaded{outside.path(), std::nullopt, 42}}));
}

// No thread for the refresh: its one event still comes, saying why, so the tab
// stops loading and keeps what it showed.
TEST(RefreshEvents, NoThreadIsAFailedRefresh) {
  TestLoop loop;
  fail_next_thread_starts();
  // The refresh gets no thread, and its one RepoLoaded is posted at once with the spawn failure as
  // the error and sequence 8.
  spawn_refresh(loop.sink(), "/nowhere", false, 8);
  const std::deque<GitEvent> events = loop.channel().drain();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events.front(),
            (GitEvent{GitEvent::RepoLoaded{
                "/nowhere", std::unexpected(std::string("failed to spawn thread")), 8}}));
}

TEST(RefreshEvents, NoGitOnPathIsGitMissing) {
  ScratchRepo repo;
  ScratchDir empty;
  // With no git on PATH at all, the refresh posts GitMissing instead of RepoLoaded.
  ScopedEnv path("PATH", empty.path());
  const std::optional<GitEvent> event = refresh_once(repo.path(), false);
  ASSERT_TRUE(event);
  EXPECT_TRUE(std::holds_alternative<GitEvent::GitMissing>(event->value));
}

// Nor is it "not a repository": git never looked at the folder.
TEST(RefreshEvents, GitThatCannotStartIsNotGitMissing) {
  ScratchRepo repo;
  ScratchDir bin;
  // A git exists on PATH but cannot be started. The error names the run failure and starts with
  // "failed to run git: ".
  ScopedEnv path("PATH", testing::make_unrunnable_git(bin));
  const std::optional<GitEvent> event = refresh_once(repo.path(), false, 8);
  ASSERT_TRUE(event);
  const auto* loaded = std::get_if<GitEvent::RepoLoaded>(&event->value);
  ASSERT_NE(loaded, nullptr);
  ASSERT_FALSE(loaded->snapshot);
  EXPECT_EQ(loaded->snapshot.error().rfind("failed to run git: ", 0), 0u)
      << loaded->snapshot.error();
}

// A refresh whose git crashes, hangs or meets a repository it cannot show says
// so, in words that name the failure; only git's own "not in a work tree" is
// "not a repository", and a new branch without commits is no failure at all.
struct FailureCase {
  const char* name;
  // Makes the folder to refresh (the repository's own when it returns empty).
  std::function<std::string(ScratchRepo&, std::vector<std::unique_ptr<ScratchRepo>>&)> setup;
  // Each pair is a subcommand and the shell text run in its place; "*" stands for every
  // subcommand. Left empty, real git runs.
  std::vector<std::pair<std::string, std::string>> stub;  // git's subcommands replaced
  bool all_branches;
  // check receives the whole RepoLoaded once the test has checked its path and sequence.
  std::function<void(const GitEvent::RepoLoaded&)> check;
  // Each query's limit. A hung stub needs one well short of its 30 s sleep, yet
  // long enough that the queries which do answer still do on a loaded machine.
  std::chrono::milliseconds limit = kRefreshQueryTimeLimit;
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class RefreshFailure : public ::testing::TestWithParam<FailureCase> {};

// Well below the stubs' 30 s sleep, and short enough that a hung case stays inside the 10 s bound
// checked below.
constexpr std::chrono::milliseconds kHangLimit{2000};

TEST_P(RefreshFailure, IsNamedForWhatItIs) {
  const FailureCase& c = GetParam();
  ScratchRepo repo;
  repo.commit_file("f", "1", "one");
  std::vector<std::unique_ptr<ScratchRepo>> others;
  std::string folder = c.setup(repo, others);
  if (folder.empty()) folder = repo.path();
  ScratchDir bin;
  std::optional<ScopedEnv> path;
  if (!c.stub.empty())
    path.emplace("PATH", testing::path_with_first(testing::make_stub_git(bin, c.stub)));
  const auto start = std::chrono::steady_clock::now();
  const GitEvent event = run_repository_refresh(folder, c.all_branches, 5, c.limit);
  // A hang must end at the query limit, not when the stub's sleep runs out.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  const auto* loaded = std::get_if<GitEvent::RepoLoaded>(&event.value);
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->path, folder);
  EXPECT_EQ(loaded->sequence, 5u);
  c.check(*loaded);
}

// No snapshot, and the failure's words.
std::function<void(const GitEvent::RepoLoaded&)> fails_with(std::string failure) {
  // The failure text is captured by value, since the returned check outlives the argument.
  return [failure](const GitEvent::RepoLoaded& loaded) {
    ASSERT_FALSE(loaded.snapshot);
    EXPECT_EQ(loaded.snapshot.error(), failure);
  };
}

// Refreshes the test's own repository, which already holds one commit.
std::string same_repo(ScratchRepo&, std::vector<std::unique_ptr<ScratchRepo>>&) { return {}; }

INSTANTIATE_TEST_SUITE_P(
    Cases, RefreshFailure,
    ::testing::Values(
        FailureCase{"git_ended_by_a_signal",
                    same_repo,
                    {{"*", "kill -SEGV $$"}},
                    false,
                    fails_with("git was ended by signal 11")},
        FailureCase{"repository_test_hangs",
                    same_repo,
                    {{"rev-parse", "sleep 30"}},
                    false,
                    fails_with("git rev-parse took too long"),
                    kHangLimit},
        FailureCase{"bare_repository",
                    [](ScratchRepo&, auto& others) {
                      // A bare repository is refused as a whole refresh, with no snapshot.
                      return others.emplace_back(std::make_unique<ScratchRepo>(true))->path();
                    },
                    {},
                    false,
                    fails_with("bare repository: no working tree")},
        FailureCase{"status_hangs",
                    same_repo,
                    {{"status", "sleep 30"}},
                    false,
                    [](const GitEvent::RepoLoaded& loaded) {
                      // A hung status still gives a snapshot: status_error and the unanswered
                      // message both name the timeout. Only the Status slot is marked, and the log
                      // still answered.
                      ASSERT_TRUE(loaded.snapshot && *loaded.snapshot);
                      const RepoSnapshot& s = **loaded.snapshot;
                      EXPECT_EQ(s.status_error, "git status took too long");
                      EXPECT_EQ(s.unanswered_message, "git status took too long");
                      std::array<bool, kRefreshQueryCount> only_status{};
                      only_status[static_cast<std::size_t>(RefreshSlot::Status)] = true;
                      EXPECT_EQ(s.unanswered, only_status);
                      EXPECT_EQ(s.commits.size(), 1u) << "the other queries still answer";
                    },
                    kHangLimit},
        FailureCase{"stash_list_ended_by_a_signal",
                    same_repo,
                    {{"stash", "kill -SEGV $$"}},
                    true,
                    [](const GitEvent::RepoLoaded& loaded) {
                      ASSERT_TRUE(loaded.snapshot && *loaded.snapshot);
                      const RepoSnapshot& s = **loaded.snapshot;
                      // Only the crashed stash query is marked unanswered, with the signal
                      // message. status_error and log_error stay unset, because those queries
                      // answered.
                      EXPECT_TRUE(s.unanswered[static_cast<std::size_t>(RefreshSlot::Stashes)]);
                      EXPECT_EQ(s.unanswered_message, "git was ended by signal 11");
                      EXPECT_FALSE(s.status_error);
                      EXPECT_FALSE(s.log_error);
                    }},
        FailureCase{"commit_object_missing",
                    [](ScratchRepo& r, auto&) {
                      r.commit_file("f", "2", "two");
                      // Loose objects live under a folder named by the id's first two characters,
                      // with the rest as the file name. substr(0, 40) drops the newline, assuming
                      // 40-character ids.
                      std::string head = r.git({"rev-parse", "HEAD"}).out.substr(0, 40);
                      std::filesystem::remove(
                          r.sub(".git/objects/" + head.substr(0, 2) + "/" + head.substr(2)));
                      return std::string();
                    },
                    {},
                    false,
                    [](const GitEvent::RepoLoaded& loaded) {
                      ASSERT_TRUE(loaded.snapshot && *loaded.snapshot);
                      const RepoSnapshot& s = **loaded.snapshot;
                      // The log fails with git's fatal line, yet the snapshot stands. The branch
                      // has commits, so it is not unborn.
                      EXPECT_TRUE(s.commits.empty());
                      ASSERT_TRUE(s.log_error);
                      EXPECT_EQ(s.log_error->rfind("fatal: ", 0), 0u) << *s.log_error;
                      EXPECT_FALSE(s.unborn_branch);
                    }},
        FailureCase{"no_commit_yet",
                    [](ScratchRepo&, auto& others) {
                      // A new repository with no commits: no log error, and the branch is marked
                      // unborn under its name main.
                      return others.emplace_back(std::make_unique<ScratchRepo>())->path();
                    },
                    {},
                    false,
                    [](const GitEvent::RepoLoaded& loaded) {
                      ASSERT_TRUE(loaded.snapshot && *loaded.snapshot);
                      const RepoSnapshot& s = **loaded.snapshot;
                      EXPECT_TRUE(s.commits.empty());
                      EXPECT_FALSE(s.log_error);
                      EXPECT_TRUE(s.unborn_branch);
                      EXPECT_EQ(s.current_branch, "main");
                    }},
        FailureCase{"orphan_branch_beside_a_history",
                    [](ScratchRepo& r, auto&) {
                      // An orphan branch is unborn, yet with all branches the log still shows
                      // main's one commit and reports no error.
                      r.git({"checkout", "-q", "--orphan", "fresh"});
                      return std::string();
                    },
                    {},
                    true,
                    [](const GitEvent::RepoLoaded& loaded) {
                      ASSERT_TRUE(loaded.snapshot && *loaded.snapshot);
                      const RepoSnapshot& s = **loaded.snapshot;
                      EXPECT_EQ(s.commits.size(), 1u);
                      EXPECT_FALSE(s.log_error);
                      EXPECT_TRUE(s.unborn_branch);
                      EXPECT_EQ(s.current_branch, "fresh");
                    }},
        FailureCase{"branch_with_commits",
                    same_repo,
                    {},
                    false,
                    [](const GitEvent::RepoLoaded& loaded) {
                      ASSERT_TRUE(loaded.snapshot && *loaded.snapshot);
                      // The plain case for comparison: a branch with commits is neither unborn nor
                      // in error.
                      EXPECT_FALSE((*loaded.snapshot)->unborn_branch);
                      EXPECT_FALSE((*loaded.snapshot)->log_error);
                    }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RefreshEvents, EndedLoopGetsNothingAndTheThreadEnds) {
  ScratchRepo repo;
  repo.commit_file("f", "1", "one");
  TestLoop loop;
  loop.channel().close();
  // The closed channel drops the refresh's one post, and the call still returns instead of
  // blocking.
  refresh_repository(loop.sink(), repo.path(), true, 1);  // returns: the body ended
  EXPECT_TRUE(loop.channel().drain().empty());
}

TEST(RefreshEvents, SpawnedRefreshPostsFromItsThread) {
  ScratchRepo repo;
  repo.commit_file("f", "1", "one");
  TestLoop loop;
  spawn_refresh(loop.sink(), repo.path(), false, 3);
  spawn_refresh(loop.sink(), repo.path(), false, 4);
  // Each spawned refresh posts from its own thread; wait_for(2) waits for both.
  std::deque<GitEvent> events = loop.wait_for(2);
  ASSERT_EQ(events.size(), 2u);
  std::vector<std::uint64_t> sequences;
  for (const GitEvent& e : events) {
    const auto* loaded = std::get_if<GitEvent::RepoLoaded>(&e.value);
    ASSERT_NE(loaded, nullptr);
    ASSERT_TRUE(loaded->snapshot && *loaded->snapshot);
    EXPECT_EQ((*loaded->snapshot)->commits.size(), 1u);
    sequences.push_back(loaded->sequence);
  }
  // Arrival order is free, so the sequences are sorted before they are compared.
  std::sort(sequences.begin(), sequences.end());
  EXPECT_EQ(sequences, (std::vector<std::uint64_t>{3, 4}));
}

// A repository where every query has something to say, so that emptying any one
// slot shows in exactly one field.
class FailedSlot : public ::testing::TestWithParam<std::size_t> {
 protected:
  // One repository shared by every slot's test and built once: an origin with upstream and
  // refspecs, a submodule, a tag, a stash and an untracked file. Every query has output.
  // refresh_fan_out runs once, reading all branches.
  static void SetUpTestSuite() {
    origin_ = new ScratchRepo(true);
    inner_ = new ScratchRepo();
    repo_ = new ScratchRepo();
    inner_->commit_file("in", "x", "inner");
    repo_->commit_file("f", "1", "one");
    repo_->git({"remote", "add", "origin", origin_->path()});
    repo_->git({"push", "-q", "-u", "origin", "main"});
    repo_->git({"submodule", "add", "-q", inner_->path(), "sub"});
    repo_->git({"commit", "-q", "-m", "sub"});
    repo_->git({"tag", "v1"});
    repo_->write("f", "dirty");
    repo_->git({"stash", "push", "-q"});
    repo_->write("u", "untracked");
    results_ = new RefreshResults(refresh_fan_out(repo_->path(), log_arguments(true)));
  }
  // Deletes in reverse order of creation, the results first. The statics are raw pointers because
  // they outlive each test and are built once per suite.
  static void TearDownTestSuite() {
    delete results_;
    delete repo_;
    delete inner_;
    delete origin_;
  }
  static ScratchRepo* origin_;
  static ScratchRepo* inner_;
  static ScratchRepo* repo_;
  static RefreshResults* results_;
};

ScratchRepo* FailedSlot::origin_ = nullptr;
ScratchRepo* FailedSlot::inner_ = nullptr;
ScratchRepo* FailedSlot::repo_ = nullptr;
RefreshResults* FailedSlot::results_ = nullptr;

TEST_P(FailedSlot, EmptiesOnlyItsField) {
  const std::size_t slot = GetParam();
  // The baseline snapshot from the unmodified results.
  const RepoSnapshot full = assemble_snapshot(*results_);
  for (std::size_t i = 0; i < kRefreshQueryCount; ++i) {
    // If any slot failed in the baseline, emptying it would prove nothing.
    ASSERT_TRUE((*results_)[i].ok) << "slot " << i;
  }
  // Remove a field from `full` the way a failed query would leave it.
  RepoSnapshot expected = full;
  switch (static_cast<RefreshSlot>(slot)) {
    case RefreshSlot::CurrentBranch:
      // The current flag on branches comes from this query too, so no branch is current once it
      // fails.
      expected.current_branch.reset();
      for (auto& b : expected.branches) b.is_current = false;
      break;
    case RefreshSlot::Status:
      expected.status.clear();
      // An empty list is not a clean tree: the failure says so.
      expected.status_error = "fatal: x";
      break;
    case RefreshSlot::Log:
      expected.commits.clear();
      // Nor is an empty list an empty history.
      expected.log_error = "fatal: x";
      break;
    case RefreshSlot::AheadBehind:
      expected.ahead = expected.behind = 0;
      break;
    case RefreshSlot::LocalBranches:
      // Only local branches are removed; remote ones, from their own query, stay.
      std::erase_if(expected.branches, [](const BranchRef& b) { return !b.is_remote; });
      break;
    case RefreshSlot::RemoteBranches:
      std::erase_if(expected.branches, [](const BranchRef& b) { return b.is_remote; });
      break;
    case RefreshSlot::Tags:
      expected.tags.clear();
      break;
    case RefreshSlot::Stashes:
      expected.stashes.clear();
      break;
    case RefreshSlot::Submodules:
      expected.submodules.clear();
      break;
    case RefreshSlot::Remotes:
      expected.remotes.clear();
      break;
    case RefreshSlot::Upstream:
      expected.upstream.reset();
      break;
    case RefreshSlot::FetchRefspecs:
      expected.fetch_refspecs.clear();
      break;
  }
  // The case must change something, or the comparison below could not tell a failed slot from a
  // full one.
  ASSERT_NE(expected, full) << "slot " << slot << " had nothing to lose";
  // git refused the query.
  RefreshResults refused = *results_;
  // failure(true, ...) stands for a git that started and refused, so the field is emptied but not
  // marked unanswered.
  refused[slot] = GitResult::failure(true, "fatal: x");
  EXPECT_EQ(assemble_snapshot(refused), expected);
  // No answer at all: the field is empty as well, and marked, so that the tab
  // keeps what it showed for it.
  struct NoAnswer {
    GitResult result;
    std::string why;
  };
  // Two kinds of no answer: a timeout, and git not being found at all.
  for (const NoAnswer& none :
       {NoAnswer{GitResult::unanswered("git status took too long"), "git status took too long"},
        NoAnswer{GitResult::failure(false), "git not found"}}) {
    SCOPED_TRACE(none.why);
    RefreshResults broken = *results_;
    // Either kind marks the slot as unanswered and sets unanswered_message to its reason. A status
    // or log error set above takes that reason in place of "fatal: x".
    broken[slot] = none.result;
    RepoSnapshot marked = expected;
    marked.unanswered[slot] = true;
    marked.unanswered_message = none.why;
    if (marked.status_error) marked.status_error = none.why;
    if (marked.log_error) marked.log_error = none.why;
    EXPECT_EQ(assemble_snapshot(broken), marked);
  }
}

// One test per slot index, from 0 up to kRefreshQueryCount. The switch above must handle every
// value this range gives.
INSTANTIATE_TEST_SUITE_P(EverySlot, FailedSlot,
                         ::testing::Range<std::size_t>(0, kRefreshQueryCount));

// The index is asked only for what .gitmodules names; an index git cannot list
// is no answer that lists nothing.
TEST(ConfirmSubmodules, ListsGitlinksOnlyAndPassesFailuresOn) {
  ScratchRepo inner;
  inner.commit_file("in", "x", "inner");
  ScratchRepo repo;
  repo.commit_file("f", "1", "one");
  repo.git({"submodule", "add", "-q", inner.path(), "sub"});
  const std::string records = "submodule.s.path\nsub\0submodule.f.path\nf\0"s;
  // Of the two named paths, only sub is a gitlink in the index. f is an ordinary tracked file, so
  // its record is dropped.
  EXPECT_EQ(confirm_submodules(GitResult::success(records), repo.path()).output,
            "submodule.s.path\nsub\0"s);
  // Nothing that could be an index path: the index is not asked.
  const GitResult none =
      confirm_submodules(GitResult::success("submodule.o.path\n../o\0"s), "/nonexistent");
  EXPECT_TRUE(none.ok);
  EXPECT_EQ(none.output, "");
  // .gitmodules unread: its failure stands.
  EXPECT_EQ(confirm_submodules(GitResult::failure(true, "fatal: x"), repo.path()).message,
            "fatal: x");
  // The index cannot be listed: that failure is the answer.
  ScratchDir not_a_repository;
  // Listing the index in a folder that is not a repository fails, and refused() marks it as git
  // having started and refused.
  const GitResult refused =
      confirm_submodules(GitResult::success(records), not_a_repository.path().string());
  EXPECT_FALSE(refused.ok);
  EXPECT_TRUE(refused.refused());
}

TEST(RefreshFanOut, SlotsHoldTheirOwnQueries) {
  ScratchRepo repo;
  repo.commit_file("f", "1", "one");
  repo.git({"tag", "v1"});
  const RefreshResults results = refresh_fan_out(repo.path(), log_arguments(false));
  // With log_arguments(false), the tag and the current branch come back as git's plain lines.
  EXPECT_EQ(results[static_cast<std::size_t>(RefreshSlot::CurrentBranch)].output, "main\n");
  EXPECT_EQ(results[static_cast<std::size_t>(RefreshSlot::Tags)].output, "v1\n");
  // The branch, NUL and its upstream (none).
  EXPECT_EQ(results[static_cast<std::size_t>(RefreshSlot::LocalBranches)].output,
            std::string("main\0\n", 6));
  // No upstream: both upstream queries fail, as git started and refused.
  for (RefreshSlot slot : {RefreshSlot::AheadBehind, RefreshSlot::Upstream}) {
    const GitResult& r = results[static_cast<std::size_t>(slot)];
    EXPECT_FALSE(r.ok);
    // Both upstream queries fail with started set: git ran and refused, with no upstream to read.
    EXPECT_TRUE(r.started);
  }
}

// A query whose thread cannot be created still runs, on the refresh thread, and
// its result lands in its own slot.
struct NoThreadCase {
  const char* name;
  // Indexes of the slots whose thread start throws.
  std::vector<std::size_t> refused;  // slots whose thread cannot be created
};

void PrintTo(const NoThreadCase& c, std::ostream* os) { *os << c.name; }

class RefreshFanOutWithoutThreads : public ::testing::TestWithParam<NoThreadCase> {};

// The same repository as FailedSlot's, so every slot answers. The threaded baseline's outputs are
// what each refused slot must still give.
TEST_P(RefreshFanOutWithoutThreads, EverySlotIsStillFilled) {
  ScratchRepo origin(true);
  ScratchRepo inner;
  inner.commit_file("in", "x", "inner");
  ScratchRepo repo;
  repo.commit_file("f", "1", "one");
  repo.git({"remote", "add", "origin", origin.path()});
  repo.git({"push", "-q", "-u", "origin", "main"});
  repo.git({"submodule", "add", "-q", inner.path(), "sub"});
  repo.git({"commit", "-q", "-m", "sub"});
  repo.git({"tag", "v1"});
  repo.write("f", "dirty");
  repo.git({"stash", "push", "-q"});
  repo.write("u", "untracked");
  const std::vector<std::string> log_args = log_arguments(true);
  const RefreshResults threaded = refresh_fan_out(repo.path(), log_args);
  for (std::size_t i = 0; i < kRefreshQueryCount; ++i) {
    ASSERT_TRUE(threaded[i].ok) << "slot " << i;
  }

  const std::vector<std::size_t>& refused = GetParam().refused;
  std::size_t asked = 0;  // the starter is called on the refresh thread, slot by slot
  // Throws the error a failed thread start gives for each refused index. The other slots get a
  // real jthread.
  const QueryThreadStarter start = [&](std::function<void()> body) {
    const std::size_t slot = asked++;
    if (std::find(refused.begin(), refused.end(), slot) != refused.end()) {
      throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    }
    return std::jthread(std::move(body));
  };
  const RefreshResults results = refresh_fan_out_with(start, repo.path(), log_args);
  // The starter is asked once for each slot, whether or not it refuses, and each result matches
  // the threaded run.
  EXPECT_EQ(asked, kRefreshQueryCount);
  for (std::size_t i = 0; i < kRefreshQueryCount; ++i) {
    EXPECT_TRUE(results[i].ok) << "slot " << i;
    EXPECT_EQ(results[i].output, threaded[i].output) << "slot " << i;
  }
}

// {0, 5, 11} and the full list assume twelve slots, the count the FailedSlot switch names.
INSTANTIATE_TEST_SUITE_P(Cases, RefreshFanOutWithoutThreads,
                         ::testing::Values(NoThreadCase{"first_middle_and_last", {0, 5, 11}},
                                           NoThreadCase{"none_at_all",
                                                        {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}}),
                         [](const auto& info) { return std::string(info.param.name); });

// A refresh given the refs state its caller's history was read at runs no log
// query while the repository's refs and HEAD are as they were (work tree and
// index changes leave the history as it is), and reads the log again after any
// change the log would show: a commit, a new ref, HEAD on another branch or
// detached at the same commit, a stash, the other range.
TEST(RefreshKnownRefs, TheLogRunsOnlyWhenTheRefsMoved) {
  struct Case {
    const char* name;
    std::function<void(ScratchRepo&)> change;
    // Every case states it. head_only alone passes false.
    bool all_branches = true;
    // Whether the second refresh keeps the history, skipping the log query.
    bool kept;
  };
  const Case cases[] = {
      {"nothing", [](ScratchRepo&) {}, true, true},
      {"edited_file", [](ScratchRepo& r) { r.write("f", "changed"); }, true, true},
      {"staged_file",
       [](ScratchRepo& r) {
         r.write("g", "new");
         r.git({"add", "g"});
       },
       true, true},
      {"new_commit", [](ScratchRepo& r) { r.commit_file("f", "2", "two"); }, true, false},
      {"new_branch",
       [](ScratchRepo& r) {
         r.git({"branch", "side"});
       },
       true, false},
      {"tag",
       [](ScratchRepo& r) {
         r.git({"tag", "v1"});
       },
       true, false},
      {"other_branch_same_commit",
       [](ScratchRepo& r) {
         r.git({"checkout", "-q", "-b", "other"});
       },
       true, false},
      {"detached_same_commit",
       [](ScratchRepo& r) {
         r.git({"checkout", "-q", "--detach"});
       },
       true, false},
      {"stash",
       [](ScratchRepo& r) {
         r.write("f", "changed");
         r.git({"stash", "-q"});
       },
       true, false},
      {"head_only", [](ScratchRepo&) {}, false, false},
  };
  // The snapshot of a refresh that read a repository, none otherwise.
  const auto snapshot_of = [](const GitEvent& event) -> std::optional<RepoSnapshot> {
    const auto* loaded = std::get_if<GitEvent::RepoLoaded>(&event.value);
    if (loaded == nullptr || !loaded->snapshot) return std::nullopt;
    return *loaded->snapshot;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchRepo repo;
    repo.commit_file("f", "1", "one");
    // An extra branch exists before the first refresh, so its refs state covers more than HEAD.
    repo.git({"branch", "kept"});
    // A first refresh given no known refs state always reads the log, and it yields a refs_state.
    const GitEvent first = run_repository_refresh(repo.path(), true, 1);
    const std::optional<RepoSnapshot> loaded = snapshot_of(first);
    ASSERT_TRUE(loaded && loaded->refs_state);
    const RepoSnapshot& before = *loaded;
    EXPECT_FALSE(before.history_unchanged);
    ASSERT_EQ(before.commits.size(), 1u);
    c.change(repo);

    // A log query leaves a mark (and fails); the other queries, the kept
    // history's dates in git's default order among them, are git's own.
    ScratchDir bin;
    const std::string marker = (bin.path() / "log-ran").string();
    // Only a log call with --date-order, the history query, leaves the marker and fails. Other log
    // calls, such as the one that reads dates for the kept rows, run real git.
    ScopedEnv path("PATH", testing::path_with_first(testing::make_stub_git(
                               bin, {{"log",
                                      "    case \" $* \" in *' --date-order '*)\n"
                                      "      echo >'" +
                                          marker +
                                          "'; exit 1 ;;\n"
                                          "    esac\n"
                                          "    exec '" +
                                          testing::real_git() + "' \"$@\""}})));
    const GitEvent second =
        run_repository_refresh(repo.path(), c.all_branches, 2, before.refs_state);
    const std::optional<RepoSnapshot> again = snapshot_of(second);
    ASSERT_TRUE(again);
    // history_unchanged, a run of the history query and an unchanged refs state must all follow
    // kept.
    EXPECT_EQ(again->history_unchanged, c.kept);
    EXPECT_EQ(std::filesystem::exists(marker), !c.kept);
    EXPECT_EQ(again->refs_state == before.refs_state, c.kept);
    if (c.kept) {
      // The rows read again for their dates only.
      EXPECT_EQ(again->commits.size(), before.commits.size());
      EXPECT_EQ(again->log_error, std::nullopt);
    }
  }
}

}  // namespace
}  // namespace tolvan
