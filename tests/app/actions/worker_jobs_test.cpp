// Starting worker traffic from the Git window: busy labels, jobs for the active
// tab, refreshes that keep or clear the view, and the status message.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "app/actions/worker_jobs.h"
#include "app/window_harness.h"
#include "app/worker_results.h"

namespace tolvan {
namespace {

using testing::StartedJob;
using testing::StartedRefresh;
using testing::WindowHarness;

// busy_label chooses by the subcommand and sometimes its second word: stash's next word "apply"
// gives "Applying stash…" but "apply" as a -m message does not, "-b" anywhere after checkout means
// a new branch, and anything unmatched, including an empty line, falls back to "Working…".
TEST(BusyLabel, NamesTheRunningCommandBySubcommand) {
  struct Case {
    CommandLine line;
    std::string label;
  };
  const Case cases[] = {
      {{"tag", "v1"}, "Tagging…"},
      {{"pull"}, "Pulling…"},
      {{"push", "-u", "origin", "main"}, "Pushing…"},
      {{"fetch", "--all"}, "Fetching…"},
      {{"stash", "apply", "stash@{0}"}, "Applying stash…"},
      {{"stash", "push", "-m", "apply"}, "Stashing…"},
      {{"stash"}, "Stashing…"},
      {{"merge", "abc123"}, "Merging…"},
      {{"reset", "-q", "--", "a"}, "Discarding…"},
      {{"clean", "-fq", "--", "a"}, "Discarding…"},
      {{"checkout", "-b", "topic"}, "Creating branch…"},
      {{"checkout", "main", "-b"}, "Creating branch…"},  // anywhere after checkout
      {{"checkout", "HEAD", "--", "file"}, "Switching branch…"},
      {{"commit", "-m", "x"}, "Working…"},
      {{}, "Working…"},
  };
  // Several cases share a label, so a failure's trace may fit more than one row.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(busy_label(c.line), c.label);
  }
}

// With no tab open there is no folder to run in: jobs return nothing, and no busy label or
// refreshing flag is left behind.
TEST(RunGitCommand, WithoutATabDropsTheCommandLine) {
  WindowHarness h;
  EXPECT_FALSE(start_git_job(h.w, {{"fetch"}}));
  EXPECT_FALSE(start_git_job(h.w, {{"add", "--", "a"}}));
  refresh_repository_async(h.w);
  EXPECT_TRUE(h.jobs.jobs.empty());
  EXPECT_TRUE(h.jobs.refreshes.empty());
  EXPECT_FALSE(h.w.view.busy_label);
  EXPECT_FALSE(h.w.view.refreshing);
}

TEST(RunGitCommand, StartsJobsForTheActiveFolderAndTheLatestLabelShows) {
  WindowHarness h;
  h.add_tabs({"/r/a"});
  // Drawing a frame ends the redraw coalescing, so the job's own request is counted apart from the
  // one the tab change made.
  h.draw_frame();
  const auto first = start_git_job(h.w, {{"fetch"}});
  EXPECT_EQ(h.w.view.busy_label, "Fetching…");
  EXPECT_EQ(h.window.redraw_requests, 2);  // after_tab_change's, then the job's
  const auto second = start_git_job(h.w, {{"stash", "apply", "stash@{1}"}, {"status"}});
  EXPECT_EQ(h.w.view.busy_label, "Applying stash…");
  EXPECT_FALSE(start_git_job(h.w, {}));  // an empty list starts nothing
  ASSERT_TRUE(first && second);
  // Each started job gets its own id, recorded with the tab's folder and the whole list of command
  // lines.
  EXPECT_NE(*first, *second);
  EXPECT_EQ(h.jobs.jobs, (std::vector<StartedJob>{
                             {{{"fetch"}}, "/r/a", *first},
                             {{{"stash", "apply", "stash@{1}"}, {"status"}}, "/r/a", *second},
                         }));
}

TEST(RefreshRepositoryAsync, SameFolderKeepsTheListsAnotherFolderClearsThem) {
  WindowHarness h;
  h.add_tabs({"/r/a"});
  // Opening the tab already started refresh 1; the test then fakes a loaded view on top of it.
  ASSERT_EQ(h.jobs.refreshes, (std::vector<StartedRefresh>{{"/r/a", true, 1}}));
  RepoView& v = h.w.view;
  v.commits.resize(1);
  v.tags = {"v1"};
  v.first_load = false;
  v.refreshing = false;
  v.history_scroll = 40;
  v.busy_label = "Fetching…";
  v.dialog = DialogState{};

  // Setting all_branches to false shows up in the next refresh's second field.
  h.w.all_branches = false;
  // Same folder as last refreshed: lists, tags and scroll survive, only refreshing turns on, and
  // the sequence goes from 1 to 2.
  refresh_repository_async(h.w);  // the folder already shown
  EXPECT_TRUE(v.refreshing);
  EXPECT_FALSE(v.first_load);
  EXPECT_EQ(v.tags, std::vector<std::string>{"v1"});
  EXPECT_EQ(v.history_scroll, 40);
  EXPECT_EQ(h.jobs.refreshes.back(), (StartedRefresh{"/r/a", false, 2}));

  // The same view now showing another folder (its key differs).
  h.w.folder = "/r/other";
  // The folder no longer matches last_refreshed_folder, so the view is reset to a first load and
  // refresh_started records sequence 3.
  refresh_repository_async(h.w);
  EXPECT_TRUE(v.first_load);
  EXPECT_TRUE(v.commits.empty());
  EXPECT_TRUE(v.tags.empty());
  EXPECT_EQ(v.history_scroll, 0);
  EXPECT_EQ(v.last_refreshed_folder, "/r/other");
  EXPECT_EQ(v.busy_label, "Fetching…");  // a reset leaves the job and dialog alone
  EXPECT_TRUE(v.dialog);
  EXPECT_EQ(h.jobs.refreshes.back(), (StartedRefresh{"/r/other", false, 3}));
  EXPECT_EQ(v.refresh_started, 3u);
}

// git_missing stops refreshes only; the tab's opening refresh never starts.
TEST(RefreshRepositoryAsync, NothingStartsWhileGitIsMissing) {
  WindowHarness h;
  h.w.git_missing = true;
  h.add_tabs({"/r/a"});
  EXPECT_TRUE(h.jobs.refreshes.empty());
  EXPECT_FALSE(h.w.view.refreshing);
  // Jobs still start, and report git's absence themselves.
  EXPECT_TRUE(start_git_job(h.w, {{"fetch"}}));
}

TEST(RefreshRepositoryAsync, OneRunsAndOneWaitsHoweverOftenItIsAskedFor) {
  WindowHarness h;
  h.add_tabs({"/r/a"});
  ASSERT_EQ(h.jobs.refreshes.size(), 1u);
  // Five requests while sequence 1 runs fold into one pending flag, not a queue of five.
  for (int i = 0; i < 5; ++i) refresh_repository_async(h.w);  // focus changes, say
  EXPECT_EQ(h.jobs.refreshes.size(), 1u);
  EXPECT_TRUE(h.w.view.refresh_pending);

  // The running one reports: the waiting one starts, and only it.
  apply_job_result(h.w, GitEvent{GitEvent::RepoLoaded{"/r/a", RepoSnapshot{}, 1}});
  // The result for sequence 1 starts the waiting refresh as sequence 2.
  ASSERT_EQ(h.jobs.refreshes.size(), 2u);
  EXPECT_EQ(h.jobs.refreshes.back().sequence, 2u);
  EXPECT_TRUE(h.w.view.refreshing);
  EXPECT_FALSE(h.w.view.refresh_pending);

  // A finished job asks for a refresh while that one runs: it waits too.
  apply_job_result(h.w, GitEvent{GitEvent::GitDone{"/r/a", GitOutcome{true, "ok"}, 7}});
  // The job's finish during refresh 2 only marks a refresh as pending.
  EXPECT_EQ(h.jobs.refreshes.size(), 2u);
  // A refresh with no snapshot still counts as finished, so the pending one starts as 3.
  apply_job_result(h.w, GitEvent{GitEvent::RepoLoaded{"/r/a", std::nullopt, 2}});
  EXPECT_EQ(h.jobs.refreshes.size(), 3u);
  apply_job_result(h.w, GitEvent{GitEvent::RepoLoaded{"/r/a", RepoSnapshot{}, 3}});
  EXPECT_EQ(h.jobs.refreshes.size(), 3u) << "nothing was waiting";
  EXPECT_FALSE(h.w.view.refreshing);
}

TEST(RefreshRepositoryAsync, GitGoingMissingDropsTheWaitingRefresh) {
  WindowHarness h;
  h.add_tabs({"/r/a"});
  refresh_repository_async(h.w);
  ASSERT_TRUE(h.w.view.refresh_pending);
  // Losing git clears both the waiting and the running state, and nothing new starts.
  handle_git_event(h.w, GitEvent{GitEvent::GitMissing{}});
  EXPECT_FALSE(h.w.view.refresh_pending);
  EXPECT_FALSE(h.w.view.refreshing);
  EXPECT_EQ(h.jobs.refreshes.size(), 1u);
}

// Each message is stamped with the clock at its call, and redraw requests merge until a frame is
// drawn: two messages before a draw cost one request.
TEST(ShowMessage, ReplacesTheMessageWithTheCurrentTimeAndRedrawsOnce) {
  WindowHarness h;
  h.draw_frame();
  show_message(h.w, "first");
  h.clock.t += std::chrono::seconds(3);
  show_message(h.w, "second");
  EXPECT_EQ(h.w.status_message, "second");
  EXPECT_EQ(h.w.status_message_at, h.clock.t);
  EXPECT_EQ(h.window.redraw_requests, 1);  // coalesced until a frame is drawn
  h.draw_frame();
  show_message(h.w, "third");
  EXPECT_EQ(h.window.redraw_requests, 2);
}

}  // namespace
}  // namespace tolvan
