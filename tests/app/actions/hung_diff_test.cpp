// A git whose diff never returns, and a user pressing file rows: real diff
// threads and real git children, counted. Every press changes the selection at
// once, one git runs however many rows were pressed, and what the hung git
// finally gives for a file left behind is never shown.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <string>
#include <vector>

#include "app/actions/hung_children.h"
#include "app/actions/selected_diff.h"
#include "app/input/file_status_press.h"
#include "app/window_harness.h"
#include "app/worker_results.h"
#include "git/event_loop.h"
#include "git/refresh.h"
#include "support/scoped_env.h"
#include "support/stub_git.h"

namespace tolvan {
namespace {

using testing::ScopedEnv;
using testing::ScratchDir;
using testing::ScratchRepo;
using testing::settle_at;
using testing::TestLoop;
using testing::WindowHarness;

void apply_posted(WindowHarness& h, TestLoop& loop, std::size_t n) {
  for (GitEvent& e : loop.wait_for(n)) handle_git_event(h.w, std::move(e));
}

TEST(HungDiff, TheSelectionStaysLiveAndOneGitRunsWhileADiffHangs) {
  ScratchRepo repo;
  const std::vector<std::string> files = {"a.txt", "b.txt", "c.txt", "d.txt", "e.txt"};
  for (const std::string& f : files) repo.commit_file(f, "one\n", "base");
  for (const std::string& f : files) repo.write(f, "two\n");
  ScratchDir bin;
  ScopedEnv path("PATH", testing::path_with_first(testing::make_hanging_git(bin, {"diff"})));
  TestLoop loop;
  ThreadJobStarter threads;
  WindowHarness h;
  h.w.ports.jobs = &threads;
  h.w.git_events = loop.sink();
  h.w.folder = repo.path();
  h.w.tabs.push_back(RepoTab{repo.path(), std::nullopt});
  h.w.active_tab = 0;
  h.w.view.view_mode = ViewMode::FileStatus;
  h.w.view.status = parse_status(query_status(repo.path()).output);

  // Each press returns at once and selects its row, though git never answers.
  for (std::size_t row = 0; row < files.size(); ++row) {
    const auto start = std::chrono::steady_clock::now();
    select_status_entry(h.w, false, row);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500))
        << "the press on row " << row << " waited for git";
    EXPECT_EQ(h.w.view.file_selection->focus, files[row]);
  }
  std::vector<pid_t> hung = settle_at(1);
  EXPECT_EQ(hung.size(), 1u) << "hung diffs";
  EXPECT_TRUE(diff_loading(h.w.view));

  // The first file's git ends: its result is dropped and the last file's diff
  // starts, once.
  for (pid_t pid : hung) ::kill(pid, SIGKILL);
  apply_posted(h, loop, 1);
  EXPECT_EQ(h.w.view.diff_message, "");
  EXPECT_TRUE(diff_loading(h.w.view));
  hung = settle_at(1);
  EXPECT_EQ(hung.size(), 1u);

  // That one ends too, and is the file now selected: its outcome is shown.
  for (pid_t pid : hung) ::kill(pid, SIGKILL);
  apply_posted(h, loop, 2);
  EXPECT_FALSE(diff_loading(h.w.view));
  EXPECT_NE(h.w.view.diff_message, "") << "a killed git is a failure, not an empty diff";
  EXPECT_EQ(h.w.view.diff_shown_key, (DiffKey{false, "e.txt", {}}));
  EXPECT_TRUE(settle_at(0).empty());
}

}  // namespace
}  // namespace tolvan
