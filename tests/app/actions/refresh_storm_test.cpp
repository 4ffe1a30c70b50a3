// A git whose log never returns, and a window asked to refresh again and again
// (every focus change asks): real refresh threads and real git children, counted.
#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/input/job_results.h"
#include "app/window_harness.h"
#include "app/actions/worker_jobs.h"
#include "git/event_loop.h"

namespace tolvan {
namespace {

using std::chrono::milliseconds;
using testing::ScopedPath;
using testing::ScratchDir;
using testing::ScratchRepo;
using testing::TestLoop;
using testing::WindowHarness;

// This process's children that are hung log queries: the wrapper execs sleep,
// so they show as "sleep".
std::vector<pid_t> hung_children() {
  std::vector<pid_t> found;
  DIR* proc = ::opendir("/proc");
  if (!proc) return found;
  while (const dirent* e = ::readdir(proc)) {
    const pid_t pid = static_cast<pid_t>(std::atoi(e->d_name));
    if (pid <= 0) continue;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) continue;
    // pid (comm) state ppid ...; comm may hold blanks, so read after the last ')'.
    const auto close = line.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream rest(line.substr(close + 2));
    char state = 0;
    pid_t ppid = 0;
    rest >> state >> ppid;
    if (ppid == ::getpid() && state != 'Z' && line.find("(sleep)") != std::string::npos)
      found.push_back(pid);
  }
  ::closedir(proc);
  return found;
}

// Waits until `n` hung queries run, then a little longer to see that no more come.
std::vector<pid_t> settle_at(std::size_t n) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (hung_children().size() < n && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(milliseconds(20));
  std::this_thread::sleep_for(milliseconds(500));
  return hung_children();
}

int thread_count() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("Threads:", 0) == 0) return std::atoi(line.c_str() + 8);
  }
  return -1;
}

TEST(RefreshStorm, AHungLogLeavesOneRefreshRunningAndOneWaitingPerTab) {
  ScratchRepo repo;
  repo.commit_file("f", "x\n", "first");
  ScratchDir bin;
  ScopedPath path(testing::path_with_first(testing::make_hanging_git(bin, {"log"})));
  TestLoop loop;
  ThreadJobStarter threads;
  WindowHarness h;
  h.w.ports.jobs = &threads;
  h.w.proxy = loop.proxy();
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
  for (const UserEvent& e : loop.wait_for(1)) {
    if (auto g = testing::git_event(e)) handle_git_event(h.w, std::move(*g));
  }
  EXPECT_FALSE(h.w.view.refresh_pending);
  hung = settle_at(1);
  EXPECT_EQ(hung.size(), 1u);
  for (pid_t pid : hung) ::kill(pid, SIGKILL);
  for (const UserEvent& e : loop.wait_for(2)) {
    if (auto g = testing::git_event(e)) handle_git_event(h.w, std::move(*g));
  }
  EXPECT_FALSE(h.w.view.refreshing);
  EXPECT_TRUE(settle_at(0).empty());
}

}  // namespace
}  // namespace tolvan
