// The real program on repositories with real bare servers: the side panel's
// remote-branch rows act on the remote and the branch they stand for. A right
// press on the row, the menu's Delete and the confirmation's OK (or the menu's
// Checkout), as a user does them; the servers' refs are read back with git
// afterwards. Screenshots are saved as remote-*.png in the build folder.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "app/end_to_end.h"
#include "app/input/context_menu.h"
#include "app/input/dialogs.h"
#include "app/input/job_results.h"
#include "app/layout/dialog_layout.h"
#include "app/layout/git_window_metrics.h"
#include "app/layout/main_layout.h"
#include "app/layout/side_panel_rows.h"
#include "app/paper_window.h"
#include "config_test_env.h"
#include "git/refresh.h"
#include "support/scratch_repo.h"

namespace tolvan {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::ScratchRepo;

bool has_ref(const ScratchRepo& repo, const std::string& ref) {
  return repo.try_git({"rev-parse", "--verify", "--quiet", ref}).exit_code == 0;
}

// The program on `repo`, with the same window worked out on paper (its layout for
// this size and this repository) to find where to press.
struct RemoteWindow {
  const ScratchRepo& repo;
  testing::ConfigFolder config;
  testing::RunningProgram program;
  testing::PaperWindow paper{repo.path()};
  testing::WindowGeometry g;

  explicit RemoteWindow(const ScratchRepo& r) : repo(r) {}

  bool start() {
    if (!program.start_git_window(
            {.args = {repo.path()}, .config_home = config.root(), .env = {{"TOLVAN_SCALE", "1"}}}))
      return false;
    g = program.geometry();
    paper.open(g);
    paper.load(false);
    return program.wait_for_mark("history_frame");  // the program's first refresh
  }

  // A right press on the remote branch's row, then a press on menu item `item`
  // (0 "Checkout", 1 "Delete"). False when the row is not there.
  bool menu_item(const std::string& ref, int item) {
    const std::optional<std::size_t> row = selected_side_row(
        build_side_panel_rows(paper.w), SideSelection{SideKind::RemoteBranch, ref});
    if (!row) return false;
    const MainLayout main = main_layout_rects(paper.w);
    const int x = 40;
    const int y = static_cast<int>(main.side_list.y +
                                   (static_cast<float>(*row) + 0.5f) * kGitMetrics.row_height);
    program.press(x, y, 3);
    std::this_thread::sleep_for(200ms);
    const auto origin = context_menu_origin(static_cast<float>(x), static_cast<float>(y),
                                            static_cast<float>(g.width),
                                            static_cast<float>(g.height), 2, paper.w.scale);
    program.press(static_cast<int>(origin[0] + 20),
                  static_cast<int>(origin[1] + (static_cast<float>(item) + 0.5f) * kMenuRowHeight));
    std::this_thread::sleep_for(300ms);
    return true;
  }

  // The confirmation's OK, found from the dialog the menu's Delete opens for `ref`.
  bool confirm_delete(const std::string& ref) {
    const std::vector<ContextMenuItem> items =
        side_panel_menu_items(SideSelection{SideKind::RemoteBranch, ref},
                              paper.w.view.current_branch, paper.w.view.fetch_refspecs);
    if (items.size() != 2) return false;
    const auto* confirm = std::get_if<MenuAction::Confirm>(&items[1].action.value);
    if (confirm == nullptr) return false;
    open_confirm_dialog(paper.w, confirm->message, confirm->commands, confirm->title,
                        confirm->ok_label);
    const std::optional<DialogLayout> dialog = layout_dialog(paper.w);
    paper.w.view.dialog.reset();
    if (!dialog) return false;
    testing::press_centre(program, dialog->ok_button);
    return true;
  }

  void shot(const std::string& name) {
    std::this_thread::sleep_for(400ms);  // the job's result and its refresh are drawn
    const fs::path path = testing::RunningProgram::shot_path(name);
    EXPECT_TRUE(testing::RunningProgram::screenshot(path).has_value());
    std::printf("saved %s\n", path.c_str());
  }
};

// Remotes "up" and "up/stream", each its own bare server; "up" also holds a
// branch "stream/feature", which a ref cut at its first "/" would delete instead.
TEST(RemoteEndToEnd, ARemoteNamedWithASlashGetsItsOwnBranchDeletedAndCheckedOut) {
  testing::EndToEnd e2e;
  if (const auto& why = e2e.skip_reason()) GTEST_SKIP() << *why;

  ScratchRepo up(true);
  ScratchRepo stream(true);
  ScratchRepo repo;
  repo.commit_file("a.txt", "a\n", "base");
  repo.git({"push", "-q", up.path(), "main:refs/heads/main", "main:refs/heads/stream/feature"});
  repo.git({"push", "-q", stream.path(), "main:refs/heads/main", "main:refs/heads/feature",
            "main:refs/heads/topic/x"});
  repo.git({"remote", "add", "up", up.path()});
  repo.git({"remote", "add", "up/stream", stream.path()});
  repo.git({"fetch", "-q", "up"});
  repo.git({"fetch", "-q", "up/stream"});

  RemoteWindow win(repo);
  ASSERT_TRUE(win.start()) << "no window or no first refresh within 20 s";

  ASSERT_TRUE(win.menu_item("up/stream/feature", 1));
  win.shot("remote-delete-confirmation");
  ASSERT_TRUE(win.confirm_delete("up/stream/feature"));
  EXPECT_TRUE(testing::poll_until([&] { return !has_ref(stream, "refs/heads/feature"); }, 5s))
      << "feature is still on up/stream's server";
  EXPECT_TRUE(has_ref(up, "refs/heads/stream/feature"));
  EXPECT_TRUE(has_ref(stream, "refs/heads/topic/x"));
  win.shot("remote-delete-done");

  win.paper.load(false);
  ASSERT_TRUE(win.menu_item("up/stream/topic/x", 0));
  const auto head = [&] { return repo.try_git({"symbolic-ref", "-q", "HEAD"}).out; };
  EXPECT_TRUE(testing::poll_until([&] { return head() == "refs/heads/topic/x\n"; }, 5s))
      << "HEAD is " << head();
  EXPECT_EQ(repo.git({"rev-parse", "--abbrev-ref", "@{upstream}"}).out, "up/stream/topic/x\n");
  win.shot("remote-checkout-done");

  win.program.close();
  EXPECT_EQ(win.program.wait_exit(5s), 0);
}

// origin/v1 is still listed after v1 went from the server, where v1 is now a tag:
// Delete leaves the tag alone.
TEST(RemoteEndToEnd, DeleteOfAStaleRemoteBranchLeavesTheServersTag) {
  testing::EndToEnd e2e;
  if (const auto& why = e2e.skip_reason()) GTEST_SKIP() << *why;

  ScratchRepo origin(true);
  ScratchRepo repo;
  repo.commit_file("a.txt", "a\n", "base");
  repo.git({"remote", "add", "origin", origin.path()});
  repo.git({"push", "-q", "origin", "main", "main:refs/heads/v1"});
  repo.git({"fetch", "-q", "origin"});
  origin.git({"branch", "-D", "v1"});
  origin.git({"tag", "v1", "main"});

  RemoteWindow win(repo);
  ASSERT_TRUE(win.start()) << "no window or no first refresh within 20 s";
  ASSERT_TRUE(win.menu_item("origin/v1", 1));
  ASSERT_TRUE(win.confirm_delete("origin/v1"));
  // git removes the stale remote-tracking ref once the server has no branch v1.
  EXPECT_TRUE(testing::poll_until([&] { return !has_ref(repo, "refs/remotes/origin/v1"); }, 5s));
  EXPECT_TRUE(has_ref(origin, "refs/tags/v1"));
  EXPECT_TRUE(has_ref(origin, "refs/heads/main"));
  win.shot("remote-stale-branch-deleted");

  win.program.close();
  EXPECT_EQ(win.program.wait_exit(5s), 0);
}

}  // namespace
}  // namespace tolvan
