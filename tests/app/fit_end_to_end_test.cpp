// The real program's text and buttons staying inside their boxes: the window
// cannot be made so small that the File Status header buttons leave their pane
// (a press on "Stage All" stages, and no longer folds BRANCHES beneath it), and
// the remote-branch Delete confirmation shows its whole warning on two lines with
// its OK below them. Where to press and where to look comes from the window's own
// layout functions, fed the same repository and size. Screenshots are saved in
// the build folder (fit-*.png) for a person to look at.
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
#include "app/layout/dialog_layout.h"
#include "app/layout/file_status_layout.h"
#include "app/layout/git_window_metrics.h"
#include "app/layout/main_layout.h"
#include "app/layout/side_panel_rows.h"
#include "app/paper_window.h"
#include "app/session/session.h"
#include "app/worker_results.h"
#include "config_test_env.h"
#include "git/refresh.h"
#include "support/scratch_repo.h"

namespace tolvan {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::RunningProgram;
using testing::WindowGeometry;

// Asked for 520 × 360, the window stops at its minimum width, where "Stage All"
// lies in the Unstaged header right of its title: a press on it stages the
// untracked file, and the BRANCHES section, under where the button lay in a
// 520 px window, stays unfolded. Asked for 520 × 150, it stops at its minimum
// height too.
TEST(FitEndToEnd, TheWindowStopsAtItsMinimumAndStageAllStages) {
  testing::EndToEnd e2e;
  if (const auto& why = e2e.skip_reason()) GTEST_SKIP() << *why;
  testing::ScratchRepo repo;
  repo.commit_file("a.txt", "a\n", "base");
  repo.git({"branch", "topic"});
  repo.write("new.txt", "new\n");
  testing::ConfigFolder config;

  RunningProgram program;
  ASSERT_TRUE(program.start_git_window(
      {.args = {repo.path()}, .config_home = config.root(), .env = {{"TOLVAN_SCALE", "1"}}}))
      << "no window within 20 s";
  ASSERT_TRUE(program.wait_for_mark("history_frame")) << "the first refresh never came";

  // The default title band at scale 1: 867 x 298, the side panel giving way.
  const WindowMinimum least = minimum_window_size(1, 30);
  const WindowGeometry g = program.resize_to(520, 360);
  EXPECT_EQ(g.width, static_cast<int>(least.width));
  EXPECT_EQ(g.height, 360);

  // The window as the program lays it out for this size and the repository.
  testing::PaperWindow paper(g, repo.path());
  paper.load(false);
  paper.w.view.view_mode = ViewMode::FileStatus;
  const MainLayout main = main_layout_rects(paper.w);
  ASSERT_TRUE(testing::press_centre_drawn(program, main.file_status_selector));
  const fs::path shot = RunningProgram::shot_path("fit-narrow");
  EXPECT_TRUE(RunningProgram::screenshot(shot).has_value());
  std::printf("saved %s (window %d x %d)\n", shot.c_str(), g.width, g.height);

  const FileStatusLayout files = layout_file_status(paper.w);
  ASSERT_TRUE(files.stage_all_button)
      << "no room for Stage All at " << g.width << " x " << g.height;
  testing::press_centre(program, *files.stage_all_button);
  const auto staged = [&] { return repo.git({"diff", "--cached", "--name-only"}).out; };
  EXPECT_TRUE(testing::poll_until([&] { return staged() == "new.txt\n"; }, 5s))
      << "staged: " << staged();

  const WindowGeometry low = program.resize_to(520, 150);
  EXPECT_EQ(low.width, static_cast<int>(least.width));
  EXPECT_EQ(low.height, static_cast<int>(least.height));
  const fs::path low_shot = RunningProgram::shot_path("fit-minimum-size");
  EXPECT_TRUE(RunningProgram::screenshot(low_shot).has_value());
  std::printf("saved %s (window %d x %d)\n", low_shot.c_str(), low.width, low.height);

  program.close();
  ASSERT_EQ(program.wait_exit(5s), 0);
  const Session session = load_session(config.root() / "tolvan" / "session.json");
  ASSERT_TRUE(session.git_collapsed);
  EXPECT_FALSE((*session.git_collapsed)[0]) << "the press folded BRANCHES";
}

// The remote-branch Delete confirmation, opened from the side panel's menu,
// draws its warning on a second line inside the box, and its OK (below that
// line) deletes the branch on the server.
TEST(FitEndToEnd, TheRemoteBranchDeleteWarningIsShownWhole) {
  testing::EndToEnd e2e;
  if (const auto& why = e2e.skip_reason()) GTEST_SKIP() << *why;
  testing::ScratchRepo server(/*bare=*/true);
  testing::ScratchRepo repo;
  repo.commit_file("a.txt", "a\n", "base");
  repo.git({"remote", "add", "origin", server.path()});
  repo.git({"push", "-q", "origin", "main", "main:feature/login-page"});
  repo.git({"fetch", "-q", "origin"});
  testing::ConfigFolder config;

  RunningProgram program;
  ASSERT_TRUE(program.start_git_window(
      {.args = {repo.path()}, .config_home = config.root(), .env = {{"TOLVAN_SCALE", "1"}}}))
      << "no window within 20 s";
  const WindowGeometry g = program.geometry();
  testing::PaperWindow paper(g, repo.path());
  paper.load(false);
  paper.w.view.view_mode = ViewMode::FileStatus;
  const SideSelection remote{SideKind::RemoteBranch, "origin/feature/login-page"};
  const std::optional<std::size_t> row = selected_side_row(build_side_panel_rows(paper.w), remote);
  ASSERT_TRUE(row);
  const MainLayout main = main_layout_rects(paper.w);
  const int x = 40;
  const int y = static_cast<int>(main.side_list.y +
                                 (static_cast<float>(*row) + 0.5f) * kGitMetrics.row_height);

  // The dialog the menu's Delete opens, on paper.
  const std::vector<ContextMenuItem> items =
      side_panel_menu_items(remote, std::string("main"), paper.w.view.fetch_refspecs);
  ASSERT_EQ(items.size(), 2u);
  const auto* confirm = std::get_if<MenuAction::Confirm>(&items[1].action.value);
  ASSERT_TRUE(confirm);
  open_confirm_dialog(paper.w, confirm->message, confirm->commands, confirm->title,
                      confirm->ok_label);
  const std::optional<DialogLayout> dialog = layout_dialog(paper.w);
  ASSERT_TRUE(dialog);
  ASSERT_EQ(dialog->message_lines.size(), 2u);

  ASSERT_TRUE(program.wait_for_mark("history_frame")) << "the first refresh never came";
  ASSERT_TRUE(program.press_drawn(x, y, 3));
  const auto origin =
      context_menu_origin(static_cast<float>(x), static_cast<float>(y), static_cast<float>(g.width),
                          static_cast<float>(g.height), 2, paper.w.scale);
  ASSERT_TRUE(
      program.press_drawn(static_cast<int>(origin[0] + 20),
                          static_cast<int>(origin[1] + 1.5f * kMenuRowHeight)));  // "Delete"

  const fs::path shot_path = RunningProgram::shot_path("fit-remote-delete");
  const std::optional<RgbaImage> shot = RunningProgram::screenshot(shot_path);
  ASSERT_TRUE(shot);
  std::printf("saved %s\n", shot_path.c_str());
  // Both message lines carry text, inside the box's padding.
  const LayoutRect& box = dialog->box;
  for (int line = 0; line < 2; ++line) {
    const int top = static_cast<int>(dialog->message_y) + 23 * line + 2;
    EXPECT_GT(testing::ink(*shot, g, static_cast<int>(box.x) + 16, top,
                           static_cast<int>(box.right()) - 16, top + 15),
              20)
        << "message line " << line << " (see fit-remote-delete.png)";
  }

  testing::press_centre(program, dialog->ok_button);
  const auto on_server = [&] {
    return server.try_git({"show-ref", "--verify", "-q", "refs/heads/feature/login-page"})
               .exit_code == 0;
  };
  EXPECT_TRUE(testing::poll_until([&] { return !on_server(); }, 10s))
      << "the branch is still on the server";
  EXPECT_TRUE(server.try_git({"show-ref", "--verify", "-q", "refs/heads/main"}).exit_code == 0);

  program.close();
  EXPECT_EQ(program.wait_exit(5s), 0);
}

}  // namespace
}  // namespace tolvan
