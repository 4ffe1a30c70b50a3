#include "git/jobs.h"

#include <gtest/gtest.h>

#include "event_loop.h"
#include "support/scoped_env.h"
#include "support/scratch_repo.h"

namespace tolvan {
namespace {

using testing::ScopedEnv;
using testing::ScratchDir;
using testing::ScratchRepo;
using testing::TestLoop;

std::optional<GitEvent::GitDone> only_done(std::deque<GitEvent> events) {
  EXPECT_EQ(events.size(), 1u);
  if (events.size() != 1) return std::nullopt;
  const auto* done = std::get_if<GitEvent::GitDone>(&events.front().value);
  if (!done) return std::nullopt;
  return *done;
}

bool tag_exists(const ScratchRepo& repo, const std::string& tag) {
  return repo.try_git({"rev-parse", "-q", "--verify", "refs/tags/" + tag}).exit_code == 0;
}

TEST(GitCommandsJob, StopsAtTheFirstFailureAndReportsIt) {
  ScratchRepo repo;
  repo.commit_file("f", "1", "one");
  TestLoop loop;
  run_git_commands_job(loop.sink(),
                       {{"tag", "first"}, {"checkout", "no-such-branch", "--"}, {"tag", "third"}},
                       repo.path(), 11);
  const auto done = only_done(loop.channel().drain());
  ASSERT_TRUE(done);
  EXPECT_EQ(done->path, repo.path());
  EXPECT_EQ(done->job_id, 11u);
  EXPECT_FALSE(done->outcome.ok);
  EXPECT_EQ(done->outcome.message.rfind("fatal: ", 0), 0u) << done->outcome.message;
  EXPECT_TRUE(tag_exists(repo, "first"));
  EXPECT_FALSE(tag_exists(repo, "third"));
}

TEST(GitCommandsJob, AllOkReportsTheLastLine) {
  ScratchRepo repo;
  repo.commit_file("f", "1", "one");
  EXPECT_EQ(run_command_list(repo.path(), {{"tag", "a"}, {"branch", "--show-current"}}),
            (GitOutcome{true, "main"}));
}

TEST(GitCommandsJob, EmptyListIsOkAndRunsNothing) {
  // Without git on PATH any run would fail: an ok outcome shows none ran.
  ScratchDir empty;
  ScopedEnv path("PATH", empty.path());
  TestLoop loop;
  run_git_commands_job(loop.sink(), {}, "/nowhere", 5);
  const auto done = only_done(loop.channel().drain());
  ASSERT_TRUE(done);
  EXPECT_EQ(*done, (GitEvent::GitDone{"/nowhere", GitOutcome{true, ""}, 5}));
}

TEST(GitCommandJob, MissingGitIsAFailedJobNotGitMissing) {
  ScratchDir empty;
  ScopedEnv path("PATH", empty.path());
  TestLoop loop;
  run_git_command_job(loop.sink(), {"status"}, "/nowhere", 9);
  const auto done = only_done(loop.channel().drain());
  ASSERT_TRUE(done);
  EXPECT_EQ(done->outcome, (GitOutcome{false, "git not found"}));
}

TEST(GitCommandJob, SpawnedJobsPostTheirOwnIds) {
  ScratchRepo repo;
  repo.commit_file("f", "1", "one");
  TestLoop loop;
  spawn_git_command_job(loop.sink(), {"tag", "spawned"}, repo.path(), 1);
  spawn_git_commands_job(loop.sink(), {{"rev-parse", "--verify", "nope"}}, repo.path(), 2);
  std::deque<GitEvent> events = loop.wait_for(2);
  ASSERT_EQ(events.size(), 2u);
  std::map<std::uint64_t, bool> ok_by_id;
  for (const GitEvent& e : events) {
    const auto* done = std::get_if<GitEvent::GitDone>(&e.value);
    ASSERT_NE(done, nullptr);
    ok_by_id[done->job_id] = done->outcome.ok;
  }
  EXPECT_EQ(ok_by_id, (std::map<std::uint64_t, bool>{{1, true}, {2, false}}));
  EXPECT_TRUE(tag_exists(repo, "spawned"));
}

TEST(GitCommandJob, EndedLoopDropsTheResult) {
  ScratchRepo repo;
  TestLoop loop;
  loop.channel().close();
  run_git_command_job(loop.sink(), {"tag", "x"}, repo.path(), 1);
  EXPECT_TRUE(loop.channel().drain().empty());
}

}  // namespace
}  // namespace tolvan
