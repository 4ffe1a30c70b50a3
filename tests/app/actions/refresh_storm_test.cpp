// A git whose log never returns, and a window asked to refresh again and again
// (every focus change asks): real refresh threads and real git children, counted.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "app/actions/hung_children.h"
#include "app/actions/worker_jobs.h"
#include "app/window_harness.h"
#include "app/worker_results.h"
#include "git/event_loop.h"
#include "support/processes.h"
#include "support/scoped_env.h"
#include "support/stub_git.h"

namespace tolvan {
namespace {

using std::chrono::milliseconds;
using testing::ScopedEnv;
using testing::ScratchDir;
using testing::ScratchRepo;
using testing::settle_at;
using testing::TestLoop;
using testing::thread_count;
using testing::WindowHarness;

TEST(RefreshStorm, AHungLogLeavesOneRefreshRunningAndOneWaitingPerTab) {
  ScratchRepo repo;
  repo.commit_file("f", "x\n", "first");
  ScratchDir bin;
  ScopedEnv path("PATH", testing::path_with_first(testing::make_hanging_git(bin, {"log"})));
  TestLoop loop;
  ThreadJobStarter threads;
  WindowHarness h;
  h.w.ports.jobs = &threads;
  h.w.git_events = loop.sink();
  // A sanitizer starts a thread of its own with the process's second thread:
  // it is there before counting.
  std::thread([] {}).join();
  const int threads_before = thread_count();

  h.add_tabs({repo.path()});
  for (int i = 0; i < 5; ++i) refresh_repository_async(h.w);  // five focus changes
  std::vector<pid_t> hung = settle_at(1);
  EXPECT_EQ(hung.size(), 1u) << "hung log queries";
  // The refresh thread waiting for its query thread, which waits for git.
  EXPECT_LE(thread_count() - threads_before, 2);
  EXPECT_TRUE(h.w.view.refresh_pending);

  // The hung query ends: its refresh reports, and the waiting one starts, once.
  for (pid_t pid : hung) ::kill(pid, SIGKILL);
  for (GitEvent& e : loop.wait_for(1)) handle_git_event(h.w, std::move(e));
  EXPECT_FALSE(h.w.view.refresh_pending);
  hung = settle_at(1);
  EXPECT_EQ(hung.size(), 1u);
  for (pid_t pid : hung) ::kill(pid, SIGKILL);
  for (GitEvent& e : loop.wait_for(2)) handle_git_event(h.w, std::move(e));
  EXPECT_FALSE(h.w.view.refreshing);
  EXPECT_TRUE(settle_at(0).empty());
}

}  // namespace
}  // namespace tolvan
