/*
 * Exercises the git job runners through a TestLoop whose sink posts into an in-memory channel.
 * Jobs run on the test thread are checked by draining the channel right after they return, and
 * spawned jobs by waiting for their wakes first. An empty PATH set with ScopedEnv makes any git
 * run fail, which shows whether a job ran git at all. fail_next_thread_starts makes the next
 * thread start fail, so each spawn function's reaction to having no thread can be checked.
 */
#include "git/jobs.h"

#include <gtest/gtest.h>

#include "event_loop.h"
#include "platform/thread_start.h"
#include "support/scoped_env.h"
#include "support/scratch_repo.h"

namespace tolvan {
namespace {

using testing::ScopedEnv;
using testing::ScratchDir;
using testing::ScratchRepo;
using testing::TestLoop;

// Takes the drained events by value and returns the one GitDone among them. A count other than one
// is recorded as a test failure and gives nullopt, as does a single event of another kind, so
// callers ASSERT_TRUE before they dereference.
std::optional<GitEvent::GitDone> only_done(std::deque<GitEvent> events) {
  EXPECT_EQ(events.size(), 1u);
  if (events.size() != 1) return std::nullopt;
  const auto* done = std::get_if<GitEvent::GitDone>(&events.front().value);
  if (!done) return std::nullopt;
  return *done;
}

// With -q --verify, a missing tag is a nonzero exit and no error text, so the exit code alone
// answers.
bool tag_exists(const ScratchRepo& repo, const std::string& tag) {
  return repo.try_git({"rev-parse", "-q", "--verify", "refs/tags/" + tag}).exit_code == 0;
}

// The middle command names a branch that does not exist. "first" is made, and "third" never runs
// once it fails.
TEST(GitJob, StopsAtTheFirstFailureAndReportsIt) {
  ScratchRepo repo;
  repo.commit_file("f", "1", "one");
  TestLoop loop;
  run_git_job(loop.sink(),
              GitJob{repo.path(),
                     {{"tag", "first"}, {"checkout", "no-such-branch", "--"}, {"tag", "third"}},
                     11});
  const auto done = only_done(loop.channel().drain());
  ASSERT_TRUE(done);
  EXPECT_EQ(done->path, repo.path());
  EXPECT_EQ(done->job_id, 11u);
  EXPECT_FALSE(done->outcome.ok);
  // rfind at position 0 is a starts-with check. The message is git's own error line, not a wrapper
  // text.
  EXPECT_EQ(done->outcome.message.rfind("fatal: ", 0), 0u) << done->outcome.message;
  EXPECT_TRUE(tag_exists(repo, "first"));
  EXPECT_FALSE(tag_exists(repo, "third"));
}

// The expected message is "main", the last command's one output line without its newline. The
// earlier tag command adds nothing to it.
TEST(GitJob, AllOkReportsTheLastLine) {
  ScratchRepo repo;
  repo.commit_file("f", "1", "one");
  EXPECT_EQ(run_command_list(repo.path(), {{"tag", "a"}, {"branch", "--show-current"}}),
            (GitOutcome{true, "main"}));
}

TEST(GitJob, EmptyListIsOkAndRunsNothing) {
  // Without git on PATH any run would fail: an ok outcome shows none ran.
  ScratchDir empty;
  ScopedEnv path("PATH", empty.path());
  TestLoop loop;
  // The job id 5 and the path, a folder that does not exist, come back unchanged, with an ok
  // outcome and an empty message.
  run_git_job(loop.sink(), GitJob{"/nowhere", {}, 5});
  const auto done = only_done(loop.channel().drain());
  ASSERT_TRUE(done);
  EXPECT_EQ(*done, (GitEvent::GitDone{"/nowhere", GitOutcome{true, ""}, 5}));
}

// Unlike a refresh with no git on PATH, which posts GitMissing, a job reports a missing git as an
// ordinary failed GitDone carrying "git not found".
TEST(GitJob, MissingGitIsAFailedJobNotGitMissing) {
  ScratchDir empty;
  ScopedEnv path("PATH", empty.path());
  TestLoop loop;
  run_git_job(loop.sink(), GitJob{"/nowhere", {{"status"}}, 9});
  const auto done = only_done(loop.channel().drain());
  ASSERT_TRUE(done);
  EXPECT_EQ(done->outcome, (GitOutcome{false, "git not found"}));
}

TEST(GitJob, SpawnedJobsPostTheirOwnIds) {
  ScratchRepo repo;
  repo.commit_file("f", "1", "one");
  TestLoop loop;
  spawn_git_job(loop.sink(), GitJob{repo.path(), {{"tag", "spawned"}}, 1});
  spawn_git_job(loop.sink(), GitJob{repo.path(), {{"rev-parse", "--verify", "nope"}}, 2});
  // Each spawned job posts from its own thread, so wait_for(2) blocks until both wakes have been
  // counted. Their order is not fixed, so the results are keyed by job id: job 1 makes a tag and
  // succeeds, job 2 verifies a ref that does not exist and fails.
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

TEST(GitJob, EndedLoopDropsTheResult) {
  ScratchRepo repo;
  TestLoop loop;
  // The channel is closed before the job runs, so its post queues nothing and the drain comes back
  // empty.
  loop.channel().close();
  run_git_job(loop.sink(), GitJob{repo.path(), {{"tag", "x"}}, 1});
  EXPECT_TRUE(loop.channel().drain().empty());
}

TEST(GitJob, NoThreadIsTheJobsFailedResultAndRunsNothing) {
  ScratchRepo repo;
  repo.commit_file("f", "1", "one");
  TestLoop loop;
  // The spawn gets no thread. The job's failed GitDone is still posted, keeping its id 7, and
  // since nothing ran, the tag "never" does not exist.
  fail_next_thread_starts();
  spawn_git_job(loop.sink(), GitJob{repo.path(), {{"tag", "never"}}, 7});
  const auto done = only_done(loop.channel().drain());
  ASSERT_TRUE(done);
  EXPECT_EQ(*done,
            (GitEvent::GitDone{repo.path(), GitOutcome{false, "failed to spawn thread"}, 7}));
  EXPECT_FALSE(tag_exists(repo, "never"));
}

TEST(DiffJob, NoThreadIsTheDiffsMessage) {
  TestLoop loop;
  DiffRequest request;
  request.folder = "/nowhere";
  request.path = "f";
  // With no thread, the DiffLoaded event echoes the whole request, carries the spawn failure as
  // its message and has empty text.
  fail_next_thread_starts();
  spawn_diff_job(loop.sink(), request);
  std::deque<GitEvent> events = loop.channel().drain();
  ASSERT_EQ(events.size(), 1u);
  const auto* loaded = std::get_if<GitEvent::DiffLoaded>(&events.front().value);
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->request, request);
  EXPECT_EQ(loaded->outcome.message, "failed to spawn thread");
  EXPECT_EQ(loaded->outcome.text, "");
}

TEST(TopLevelJob, NoThreadComesBackAndPostsNothing) {
  TestLoop loop;
  fail_next_thread_starts();
  // The top-level spawn reports a failed thread start in its return value and, unlike the job and
  // diff spawns, posts no event.
  const std::expected<void, std::string> started =
      spawn_toplevel_job(loop.sink(), TopLevelRequest{"/nowhere", 3});
  ASSERT_FALSE(started);
  EXPECT_EQ(started.error(), "failed to spawn thread");
  EXPECT_TRUE(loop.channel().drain().empty());
}

}  // namespace
}  // namespace tolvan
