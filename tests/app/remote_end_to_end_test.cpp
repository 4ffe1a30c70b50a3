// The real program on repositories with real bare servers: the side panel's
// remote-branch rows act on the remote and the server branch their remote's fetch
// refspecs say they stand for, and refuse (acting on no server) when that is not
// one branch of one remote; a checkout never moves to a local branch that tracks
// something else; a path .gitmodules names is a submodule only when the index
// says so. A right press on the row, the menu's item and the confirmation's OK,
// as a user does them; the servers' refs and the files are read back afterwards.
// Screenshots are saved as remote-*.png in the build folder.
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
#include "app/layout/context_menu_layout.h"
#include "app/layout/dialog_layout.h"
#include "app/layout/git_window_metrics.h"
#include "app/layout/main_layout.h"
#include "app/layout/side_panel_rows.h"
#include "app/paper_window.h"
#include "app/worker_results.h"
#include "config_test_env.h"
#include "git/refresh.h"
#include "support/files.h"
#include "support/scratch_repo.h"

namespace tolvan {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::ScratchRepo;

bool has_ref(const ScratchRepo& repo, const std::string& ref) {
  return repo.try_git({"rev-parse", "--verify", "--quiet", ref}).exit_code == 0;
}

std::string commit_of(const ScratchRepo& repo, const std::string& ref) {
  return repo.try_git({"rev-parse", "--verify", "--quiet", ref}).out;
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

  // A real press, and the frame the window draws after it.
  void press(int x, int y, int button = 1) {
    const std::size_t marks = program.marks().size();
    program.press(x, y, button);
    EXPECT_TRUE(program.wait_for_marks({"frame_begin"}, marks)) << "no frame after the press";
  }

  // The y of the middle of the side panel's row `row`.
  int row_y(std::size_t row) {
    const MainLayout main = main_layout_rects(paper.w);
    return static_cast<int>(main.side_list.y +
                            (static_cast<float>(row) + 0.5f) * kGitMetrics.row_height);
  }

  // A right press on the row that `selection` names in the paper's side panel,
  // then a press on item `item` of a menu of `items` items at that place.
  // False when the paper has no such row.
  bool menu_item(const SideSelection& selection, int item, std::size_t items = 2) {
    const std::optional<std::size_t> row =
        selected_side_row(build_side_panel_rows(paper.w), selection);
    if (!row) return false;
    const int x = 40;
    const int y = row_y(*row);
    press(x, y, 3);
    const auto origin = context_menu_origin(static_cast<float>(x), static_cast<float>(y),
                                            static_cast<float>(g.width),
                                            static_cast<float>(g.height), items, paper.w.scale);
    press(static_cast<int>(origin[0] + 20),
          static_cast<int>(origin[1] + (static_cast<float>(item) + 0.5f) * kMenuRowHeight));
    return true;
  }

  bool remote_item(const std::string& ref, int item) {
    return menu_item({SideKind::RemoteBranch, ref}, item);
  }

  // The OK of the confirmation that `menu` item `item` opens, found on paper.
  bool confirm(const std::vector<ContextMenuItem>& menu, std::size_t item) {
    if (menu.size() <= item) return false;
    const auto* confirm = std::get_if<MenuAction::Confirm>(&menu[item].action.value);
    if (confirm == nullptr || confirm->refusal) return false;
    open_confirm_dialog(paper.w, confirm->message, confirm->commands, confirm->title,
                        confirm->ok_label);
    const std::optional<DialogLayout> dialog = layout_dialog(paper.w);
    paper.w.view.dialog.reset();
    if (!dialog) return false;
    const std::size_t marks = program.marks().size();
    testing::press_centre(program, dialog->ok_button);
    EXPECT_TRUE(program.wait_for_marks({"frame_begin"}, marks)) << "no frame after OK";
    return true;
  }

  bool confirm_remote_delete(const std::string& ref) {
    return confirm(side_panel_menu_items(SideSelection{SideKind::RemoteBranch, ref},
                                         paper.w.view.current_branch, paper.w.view.fetch_refspecs),
                   1);
  }

  void shot(const std::string& name) {
    const fs::path path = testing::RunningProgram::shot_path(name);
    EXPECT_TRUE(testing::RunningProgram::screenshot(path).has_value());
    std::printf("saved %s\n", path.c_str());
  }

  // Waits for the refresh that follows a job started after `marks`, and its frame.
  void wait_for_job(std::size_t marks) {
    EXPECT_TRUE(program.wait_for_refresh(marks)) << "no refresh after the job";
  }
};

// Server A holds foo/bar and keep; server B holds bar with a commit found nowhere
// else. A clone of A also has a remote "origin/foo" for B, never fetched. The row
// origin/foo/bar is A's foo/bar, but B's refspecs would store B's bar under the
// same name: which server it stands for cannot be told (git refuses it too), so
// Delete and Checkout say so and touch no server. origin/keep is A's alone.
TEST(RemoteEndToEnd, ARefTwoRemotesProduceIsRefusedAndTouchesNoServer) {
  testing::EndToEnd e2e;
  if (const auto& why = e2e.skip_reason()) GTEST_SKIP() << *why;

  ScratchRepo a(true);
  ScratchRepo b(true);
  {
    ScratchRepo seed;
    seed.commit_file("a.txt", "a\n", "base");
    seed.git({"push", "-q", a.path(), "main", "main:refs/heads/foo/bar", "main:refs/heads/keep"});
    seed.commit_file("b.txt", "only on b\n", "only on b");
    seed.git({"push", "-q", b.path(), "main:refs/heads/bar"});
  }
  const std::string bar_on_b = commit_of(b, "refs/heads/bar");
  ScratchRepo repo = ScratchRepo::clone_of(a.path());
  repo.git({"remote", "add", "origin/foo", b.path()});

  RemoteWindow win(repo);
  ASSERT_TRUE(win.start()) << "no window or no first refresh within 20 s";

  ASSERT_TRUE(win.remote_item("origin/foo/bar", 1));  // Delete: refused, no dialog
  win.shot("remote-ambiguous-delete-refused");
  ASSERT_TRUE(win.remote_item("origin/foo/bar", 0));  // Checkout: refused
  // What follows runs after both refusals: its end shows they have been handled.
  std::size_t marks = win.program.marks().size();
  ASSERT_TRUE(win.remote_item("origin/keep", 1));
  ASSERT_TRUE(win.confirm_remote_delete("origin/keep"));
  EXPECT_TRUE(testing::poll_until([&] { return !has_ref(a, "refs/heads/keep"); }, 10s))
      << "keep is still on origin's server";
  win.wait_for_job(marks);
  win.shot("remote-unique-delete-done");

  EXPECT_EQ(commit_of(b, "refs/heads/bar"), bar_on_b) << "B's bar was touched";
  EXPECT_TRUE(has_ref(a, "refs/heads/foo/bar"));
  EXPECT_TRUE(has_ref(a, "refs/heads/main"));
  EXPECT_FALSE(has_ref(repo, "refs/heads/bar"));
  EXPECT_FALSE(has_ref(repo, "refs/heads/foo/bar"));
  EXPECT_EQ(repo.git({"symbolic-ref", "HEAD"}).out, "refs/heads/main\n");

  win.program.close();
  EXPECT_EQ(win.program.wait_exit(5s), 0);
}

// origin's refspec stores the server's feature/* as origin/*: the row origin/x is
// the server's feature/x. Checkout tracks it under that name; Delete deletes it,
// and the server's own x, another commit, stays.
TEST(RemoteEndToEnd, ACustomRefspecsRowActsOnItsSourceBranch) {
  testing::EndToEnd e2e;
  if (const auto& why = e2e.skip_reason()) GTEST_SKIP() << *why;

  ScratchRepo server(true);
  {
    ScratchRepo seed;
    seed.commit_file("a.txt", "a\n", "base");
    seed.git({"push", "-q", server.path(), "main", "main:refs/heads/feature/x"});
    seed.commit_file("x.txt", "x\n", "the server's x");
    seed.git({"push", "-q", server.path(), "main:refs/heads/x"});
  }
  const std::string x_on_server = commit_of(server, "refs/heads/x");
  ScratchRepo repo = ScratchRepo::clone_of(server.path());
  repo.git({"config", "remote.origin.fetch", "+refs/heads/feature/*:refs/remotes/origin/*"});
  for (const char* ref : {"refs/remotes/origin/HEAD", "refs/remotes/origin/main",
                          "refs/remotes/origin/feature/x", "refs/remotes/origin/x"})
    repo.git({"update-ref", "-d", ref});
  repo.git({"fetch", "-q", "origin"});
  ASSERT_EQ(repo.git({"for-each-ref", "--format=%(refname)", "refs/remotes"}).out,
            "refs/remotes/origin/x\n");

  RemoteWindow win(repo);
  ASSERT_TRUE(win.start()) << "no window or no first refresh within 20 s";

  std::size_t marks = win.program.marks().size();
  ASSERT_TRUE(win.remote_item("origin/x", 0));  // Checkout
  const auto head = [&] { return repo.try_git({"symbolic-ref", "-q", "HEAD"}).out; };
  EXPECT_TRUE(testing::poll_until([&] { return head() == "refs/heads/feature/x\n"; }, 10s))
      << "HEAD is " << head();
  win.wait_for_job(marks);
  EXPECT_EQ(repo.git({"rev-parse", "--abbrev-ref", "@{upstream}"}).out, "origin/x\n");

  win.paper.load(false);
  marks = win.program.marks().size();
  ASSERT_TRUE(win.remote_item("origin/x", 1));  // Delete
  win.shot("remote-custom-refspec-confirmation");
  ASSERT_TRUE(win.confirm_remote_delete("origin/x"));
  EXPECT_TRUE(testing::poll_until([&] { return !has_ref(server, "refs/heads/feature/x"); }, 10s))
      << "feature/x is still on the server";
  win.wait_for_job(marks);
  EXPECT_EQ(commit_of(server, "refs/heads/x"), x_on_server) << "the server's x was touched";
  win.shot("remote-custom-refspec-deleted");

  win.program.close();
  EXPECT_EQ(win.program.wait_exit(5s), 0);
}

// Local main tracks up/stream/main; up/main is another commit. Checkout on the
// row up/main must not switch to main: nothing switches, and the status line
// says what main tracks. A checkout that follows (up/topic) shows the first was
// handled: HEAD's only move is from work to topic.
TEST(RemoteEndToEnd, CheckoutNeverSwitchesToALocalBranchTrackingSomethingElse) {
  testing::EndToEnd e2e;
  if (const auto& why = e2e.skip_reason()) GTEST_SKIP() << *why;

  ScratchRepo up(true);
  ScratchRepo stream(true);
  ScratchRepo repo;
  repo.commit_file("a.txt", "a\n", "base");
  repo.git({"push", "-q", up.path(), "main", "main:refs/heads/topic"});
  repo.commit_file("b.txt", "b\n", "main moves on");
  repo.git({"push", "-q", stream.path(), "main"});
  repo.git({"remote", "add", "up", up.path()});
  repo.git({"remote", "add", "up/stream", stream.path()});
  repo.git({"fetch", "-q", "up"});
  repo.git({"fetch", "-q", "up/stream"});
  // git's "branch -u" refuses up/stream/main (up's refspec stores a branch
  // stream/main there too); the tracking it would set is written directly.
  repo.git({"config", "branch.main.remote", "up/stream"});
  repo.git({"config", "branch.main.merge", "refs/heads/main"});
  repo.git({"checkout", "-q", "-b", "work"});
  ASSERT_NE(commit_of(repo, "refs/remotes/up/main"), commit_of(repo, "refs/heads/main"));

  RemoteWindow win(repo);
  ASSERT_TRUE(win.start()) << "no window or no first refresh within 20 s";

  ASSERT_TRUE(win.remote_item("up/main", 0));  // Checkout: refused
  win.shot("remote-checkout-tracks-another");
  std::size_t marks = win.program.marks().size();
  ASSERT_TRUE(win.remote_item("up/topic", 0));
  const auto head = [&] { return repo.try_git({"symbolic-ref", "-q", "HEAD"}).out; };
  EXPECT_TRUE(testing::poll_until([&] { return head() == "refs/heads/topic\n"; }, 10s))
      << "HEAD is " << head();
  win.wait_for_job(marks);
  EXPECT_EQ(repo.git({"reflog", "--format=%gs", "-n", "2"}).out,
            "checkout: moving from work to topic\ncheckout: moving from main to work\n");
  EXPECT_EQ(repo.git({"rev-parse", "--abbrev-ref", "topic@{upstream}"}).out, "up/topic\n");

  win.program.close();
  EXPECT_EQ(win.program.wait_exit(5s), 0);
}

// A committed .gitmodules names the tracked file src/main.c as a submodule path.
// The side panel lists only the real submodule: where the file's row would stand
// there is none, and the presses that would have deleted it (its menu's Delete
// and the confirmation's OK) do nothing; the file keeps its uncommitted edit.
TEST(RemoteEndToEnd, AGitmodulesPathThatIsAFileIsNoSubmodule) {
  testing::EndToEnd e2e;
  if (const auto& why = e2e.skip_reason()) GTEST_SKIP() << *why;

  ScratchRepo lib;
  lib.commit_file("lib.txt", "lib\n", "lib");
  ScratchRepo repo;
  repo.commit_file("src/main.c", "int main;\n", "base");
  repo.git({"submodule", "add", "-q", lib.path(), "lib"});
  testing::write_file(repo.sub(".gitmodules"),
                      testing::read_file(repo.sub(".gitmodules")) +
                          "[submodule \"evil\"]\n\tpath = src/main.c\n\turl = ./evil\n");
  repo.git({"add", ".gitmodules"});
  repo.git({"commit", "-q", "-m", "submodules"});
  repo.write("src/main.c", "int main;\n// not yet committed\n");

  RemoteWindow win(repo);
  ASSERT_TRUE(win.start()) << "no window or no first refresh within 20 s";
  EXPECT_EQ(win.paper.w.view.submodules, std::vector<std::string>{"lib"});
  win.shot("remote-gitmodules-file");

  // Where the row would be, had .gitmodules been believed.
  testing::PaperWindow believed(win.g, repo.path());
  believed.load(false);
  believed.w.view.submodules.push_back("src/main.c");
  const SideSelection file{SideKind::Submodule, "src/main.c"};
  const std::optional<std::size_t> row = selected_side_row(build_side_panel_rows(believed.w), file);
  ASSERT_TRUE(row);
  const int x = 40;
  const int y = win.row_y(*row);
  win.press(x, y, 3);
  const auto origin = context_menu_origin(static_cast<float>(x), static_cast<float>(y),
                                          static_cast<float>(win.g.width),
                                          static_cast<float>(win.g.height), 2, believed.w.scale);
  win.press(static_cast<int>(origin[0] + 20), static_cast<int>(origin[1] + 1.5f * kMenuRowHeight));
  const std::vector<ContextMenuItem> items =
      side_panel_menu_items(file, believed.w.view.current_branch, believed.w.view.fetch_refspecs);
  ASSERT_TRUE(win.confirm(items, 1));
  win.shot("remote-gitmodules-file-after-presses");

  // A job that follows runs after whatever those presses started: the real
  // submodule's Delete, confirmed, ends with lib gone from the index.
  const std::size_t marks = win.program.marks().size();
  ASSERT_TRUE(win.menu_item({SideKind::Submodule, "lib"}, 1));
  ASSERT_TRUE(win.confirm(
      side_panel_menu_items({SideKind::Submodule, "lib"}, win.paper.w.view.current_branch,
                            win.paper.w.view.fetch_refspecs),
      1));
  EXPECT_TRUE(testing::poll_until(
      [&] {
        return repo.git({"ls-files", "--", "lib"}).out.empty();
      },
      10s))
      << "the real submodule's Delete did not run";
  win.wait_for_job(marks);

  EXPECT_EQ(testing::read_file(repo.sub("src/main.c")), "int main;\n// not yet committed\n");
  EXPECT_EQ(repo.git({"ls-files", "--", "src/main.c"}).out, "src/main.c\n");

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
  ASSERT_TRUE(win.remote_item("origin/v1", 1));
  ASSERT_TRUE(win.confirm_remote_delete("origin/v1"));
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
