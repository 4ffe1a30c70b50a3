// The real program on a repository holding a name with a line feed, a name that
// is not UTF-8 and a branch and a tag of the same name: a press on the stage box,
// a Discard from the context menu with its OK, and a double press on the tag each
// act on exactly what was pressed, checked through git's state. Where to press
// comes from the window's own layout functions, fed the same repository and size;
// the last screen is saved as names-end-to-end.png in the build folder. A remote
// branch named like a tag is checked out as the branch, and a subject holding a
// carriage return stays on its own History row.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/end_to_end.h"
#include "app/input/context_menu.h"
#include "app/input/dialogs.h"
#include "app/layout/dialog_layout.h"
#include "app/layout/file_status_layout.h"
#include "app/layout/git_window_metrics.h"
#include "app/layout/history_table_layout.h"
#include "app/layout/main_layout.h"
#include "app/layout/side_panel_rows.h"
#include "app/paper_window.h"
#include "app/worker_results.h"
#include "config_test_env.h"
#include "git/refresh.h"
#include "support/scratch_repo.h"

namespace tolvan {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

using testing::centre;
using testing::press_centre;

TEST(NamesEndToEnd, StageDiscardAndCheckoutActOnWhatWasPressed) {
  testing::EndToEnd e2e;
  if (const auto& why = e2e.skip_reason()) GTEST_SKIP() << *why;

  const std::string line_feed = "a\nb";
  const std::string not_utf8 = "bad\xFF.txt";
  testing::ScratchRepo repo;
  repo.write(line_feed, "one\n");
  repo.write(not_utf8, "one\n");
  repo.write("zz", "one\n");
  repo.git({"add", "--", line_feed, not_utf8, "zz"});
  repo.git({"commit", "-q", "-m", "base"});
  repo.git({"branch", "release"});
  repo.git({"checkout", "-q", "release"});
  repo.commit_file("b.txt", "branch\n", "on the branch");
  repo.git({"checkout", "-q", "-b", "tagged", "main"});
  const std::string tag_commit = repo.commit_file("t.txt", "tag\n", "tagged commit");
  repo.git({"tag", "release"});
  repo.git({"checkout", "-q", "main"});
  repo.git({"branch", "-D", "tagged"});
  repo.write(line_feed, "two\n");
  repo.write(not_utf8, "two\n");
  repo.write("zz", "two\n");
  testing::ConfigFolder config;

  testing::RunningProgram program;
  ASSERT_TRUE(program.start_git_window(
      {.args = {repo.path()}, .config_home = config.root(), .env = {{"TOLVAN_SCALE", "1"}}}))
      << "no window within 20 s";
  const testing::WindowGeometry g = program.geometry();

  // The same window, on paper: its layout for this size and this repository.
  testing::PaperWindow paper(g, repo.path());
  const auto load = [&] {
    paper.load(false);
    paper.w.view.view_mode = ViewMode::FileStatus;
  };
  load();
  const std::vector<std::string> unstaged = status_list_paths(paper.w.view.status, false);
  ASSERT_EQ(unstaged, (std::vector<std::string>{line_feed, not_utf8, "zz"}));
  const MainLayout main = main_layout_rects(paper.w);
  const FileStatusLayout files = layout_file_status(paper.w);
  const LayoutRect& list = files.unstaged_list;

  // Let the first refresh arrive, then show File Status.
  ASSERT_TRUE(program.wait_for_mark("history_frame")) << "the first refresh never came";
  ASSERT_TRUE(testing::press_centre_drawn(program, main.file_status_selector));

  // "+" on the row of the name that is not UTF-8 stages that file.
  const std::size_t marks = program.marks().size();
  press_centre(program, file_row_box(list, 0, 1, paper.w.scale));
  const auto staged = [&] { return repo.git({"diff", "--cached", "--name-only", "-z"}).out; };
  EXPECT_TRUE(testing::poll_until([&] { return staged() == not_utf8 + '\0'; }, 5s))
      << "staged: " << staged();
  EXPECT_TRUE(program.wait_for_refresh(marks)) << "no refresh after the job";

  // Discard on the row drawn for "a\nb" (now the first of two) restores that file.
  load();
  ASSERT_EQ(status_list_paths(paper.w.view.status, false),
            (std::vector<std::string>{line_feed, "zz"}));
  const int row_x = static_cast<int>(list.x + 40);
  const int row_y = centre(list.y, 22);
  ASSERT_TRUE(program.press_drawn(row_x, row_y));
  // Never twice at one point: xdotool's synchronous move waits long for a move
  // that does not happen.
  ASSERT_TRUE(program.press_drawn(row_x + 3, row_y, 3));
  const auto origin = context_menu_origin(static_cast<float>(row_x + 3), static_cast<float>(row_y),
                                          static_cast<float>(g.width), static_cast<float>(g.height),
                                          5, paper.w.scale);
  ASSERT_TRUE(program.press_drawn(static_cast<int>(origin[0] + 20),
                                  static_cast<int>(origin[1] + 1.5f * kMenuRowHeight)));
  // "Discard changes" opened its dialog.
  open_discard_files_dialog(paper.w, {line_feed}, false);
  const std::optional<DialogLayout> dialog = layout_dialog(paper.w);
  ASSERT_TRUE(dialog);
  press_centre(program, dialog->ok_button);
  EXPECT_TRUE(
      testing::poll_until([&] { return testing::read_file(repo.sub(line_feed)) == "one\n"; }, 5s));
  EXPECT_EQ(testing::read_file(repo.sub("zz")), "two\n");
  EXPECT_EQ(testing::read_file(repo.sub(not_utf8)), "two\n");
  EXPECT_EQ(staged(), not_utf8 + '\0');

  // A double press on the tag checks out the tag, not the branch of its name.
  paper.w.view.dialog.reset();
  const std::vector<SidePanelRow> rows = build_side_panel_rows(paper.w);
  const std::optional<std::size_t> tag_row =
      selected_side_row(rows, SideSelection{SideKind::Tag, "release"});
  ASSERT_TRUE(tag_row);
  const int tag_y = static_cast<int>(main.side_list.y + (static_cast<float>(*tag_row) + 0.5f) *
                                                            kGitMetrics.row_height);
  const std::size_t checkout_marks = program.marks().size();
  program.double_press(40, tag_y, 43);  // within the double-press distance, not at the same point
  const auto head = [&] { return repo.git({"rev-parse", "--short", "HEAD"}).out; };
  EXPECT_TRUE(testing::poll_until([&] { return head() == tag_commit + "\n"; }, 5s))
      << "HEAD is " << head();
  EXPECT_NE(repo.try_git({"symbolic-ref", "-q", "HEAD"}).exit_code, 0);  // detached
  EXPECT_TRUE(program.wait_for_refresh(checkout_marks)) << "no refresh after the checkout";
  const fs::path shot = testing::RunningProgram::shot_path("names-end-to-end");
  EXPECT_TRUE(testing::RunningProgram::screenshot(shot).has_value());
  std::printf("saved %s\n", shot.c_str());
  program.close();
  EXPECT_EQ(program.wait_exit(5s), 0);
}

// The context menu's Checkout on a remote branch whose name is also a tag's
// makes the local branch that tracks it; git alone would check out the tag.
TEST(NamesEndToEnd, CheckoutOfARemoteBranchNamedLikeATagTakesTheBranch) {
  testing::EndToEnd e2e;
  if (const auto& why = e2e.skip_reason()) GTEST_SKIP() << *why;

  testing::ScratchRepo repo;
  repo.commit_file("a.txt", "a\n", "base");
  repo.git({"checkout", "-q", "-b", "upstream"});
  const std::string remote_commit = repo.commit_file("b.txt", "remote\n", "on the remote");
  repo.git({"checkout", "-q", "-b", "tagged", "main"});
  repo.commit_file("t.txt", "tag\n", "tagged commit");
  repo.git({"tag", "release"});
  repo.git({"checkout", "-q", "main"});
  repo.git({"branch", "-q", "-D", "upstream", "tagged"});
  // A remote of this repository itself, whose "release" is the commit above.
  repo.git({"remote", "add", "origin", repo.path()});
  repo.git({"update-ref", "refs/remotes/origin/release", remote_commit});
  testing::ConfigFolder config;

  testing::RunningProgram program;
  ASSERT_TRUE(program.start_git_window(
      {.args = {repo.path()}, .config_home = config.root(), .env = {{"TOLVAN_SCALE", "1"}}}))
      << "no window within 20 s";
  const testing::WindowGeometry g = program.geometry();

  // Where the remote branch's row is, from the window's own layout.
  testing::PaperWindow paper(g, repo.path());
  paper.load(false);
  const std::optional<std::size_t> row = selected_side_row(
      build_side_panel_rows(paper.w), SideSelection{SideKind::RemoteBranch, "origin/release"});
  ASSERT_TRUE(row);
  const MainLayout main = main_layout_rects(paper.w);
  const int x = 40;
  const int y = static_cast<int>(main.side_list.y +
                                 (static_cast<float>(*row) + 0.5f) * kGitMetrics.row_height);

  ASSERT_TRUE(program.wait_for_mark("history_frame")) << "the first refresh never came";
  ASSERT_TRUE(program.press_drawn(x, y, 3));
  const auto origin =
      context_menu_origin(static_cast<float>(x), static_cast<float>(y), static_cast<float>(g.width),
                          static_cast<float>(g.height), 2, paper.w.scale);
  program.press(static_cast<int>(origin[0] + 20),
                static_cast<int>(origin[1] + 0.5f * kMenuRowHeight));  // "Checkout"
  const auto branch = [&] { return repo.try_git({"symbolic-ref", "-q", "HEAD"}).out; };
  EXPECT_TRUE(testing::poll_until([&] { return branch() == "refs/heads/release\n"; }, 5s))
      << "HEAD is " << branch() << repo.git({"rev-parse", "--short", "HEAD"}).out;
  EXPECT_EQ(repo.git({"rev-parse", "--short", "HEAD"}).out, remote_commit + "\n");
  EXPECT_EQ(repo.git({"config", "branch.release.remote"}).out, "origin\n");

  program.close();
  EXPECT_EQ(program.wait_exit(5s), 0);
}

// A commit subject holding a carriage return (git keeps it in %s) takes one row
// in History like every other: each row band that has an id in the Commit
// column has a subject in the Description column, and none has more.
TEST(NamesEndToEnd, ACarriageReturnInASubjectKeepsEverySubjectOnItsRow) {
  testing::EndToEnd e2e;
  if (const auto& why = e2e.skip_reason()) GTEST_SKIP() << *why;

  testing::ScratchRepo repo;
  repo.commit_file("a.txt", "1\n", "commit 1");
  repo.commit_file("a.txt", "2\n", "commit 2");
  repo.commit_file("a.txt", "3\n", "has\rreturn");
  repo.commit_file("a.txt", "4\n", "top");
  testing::ConfigFolder config;

  testing::RunningProgram program;
  ASSERT_TRUE(program.start_git_window(
      {.args = {repo.path()}, .config_home = config.root(), .env = {{"TOLVAN_SCALE", "1"}}}))
      << "no window within 20 s";
  const testing::WindowGeometry g = program.geometry();

  // The History table's rows and columns, from the window's own layout.
  testing::PaperWindow paper(g, repo.path());
  paper.load(false);
  paper.w.view.view_mode = ViewMode::History;
  const std::optional<HistoryTableLayout> table = history_table_geometry(paper.w);
  ASSERT_TRUE(table);
  const std::array<ColumnRange, 5> columns = history_column_ranges(*table, paper.w.scale);
  const float top = history_rows_top(*table, paper.w.scale);
  const float row = kGitMetrics.row_height * paper.w.scale;

  ASSERT_TRUE(program.wait_for_mark("history_frame")) << "the first refresh never came";
  const fs::path shot_path = testing::RunningProgram::shot_path("names-carriage-return");
  const std::optional<RgbaImage> shot = testing::RunningProgram::screenshot(shot_path);
  ASSERT_TRUE(shot);
  std::printf("saved %s\n", shot_path.c_str());
  const auto has_text = [&](const ColumnRange& column, int band) {
    const int y0 = static_cast<int>(top + static_cast<float>(band) * row) + 3;
    const int x0 = static_cast<int>(column.x) + 4;
    return testing::ink(*shot, g, x0, y0, static_cast<int>(column.x + column.width) - 4,
                        y0 + static_cast<int>(row) - 6) > 0;
  };
  // The four commits and two bands below them.
  for (int band = 0; band < 6; ++band) {
    SCOPED_TRACE("row " + std::to_string(band));
    EXPECT_EQ(has_text(columns[4], band), band < 4);
    EXPECT_EQ(has_text(columns[1], band), band < 4);
  }
  program.close();
  EXPECT_EQ(program.wait_exit(5s), 0);
}

}  // namespace
}  // namespace tolvan
