// The real program's handles, its size and its text: the side panel's thumb is
// dragged with real presses among 300 tags and the panel scrolls (the splitter
// stays); the splitter dragged to its widest no longer holds the window wide, the
// window manager shrinks the window below that width's old minimum and the panel
// gives way; a diff cut at 8 MiB scrolled to its end shows its note whole; and a
// repository folder named with a right-to-left override shows the override as an
// escape in the window's title. Where to press and where to look comes from the
// window's own layout functions, fed the same repository and size. Screenshots are
// saved in the build folder (display-*.png) for a person to look at.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include "app/end_to_end.h"
#include "app/layout/file_status_layout.h"
#include "app/layout/git_window_metrics.h"
#include "app/layout/main_layout.h"
#include "app/layout/scrollbars.h"
#include "app/paper_window.h"
#include "app/session/session.h"
#include "config_test_env.h"
#include "support/scratch_dir.h"
#include "support/scratch_repo.h"

namespace tolvan {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::RunningProgram;
using testing::WindowGeometry;

std::optional<RgbaImage> shoot(const std::string& name) {
  const fs::path path = RunningProgram::shot_path(name);
  std::optional<RgbaImage> shot = RunningProgram::screenshot(path);
  std::printf("saved %s\n", path.c_str());
  return shot;
}

// Pixels that differ between two screenshots inside the window's rectangle
// [x0, x1) × [y0, y1).
int changed(const RgbaImage& a, const RgbaImage& b, const WindowGeometry& g, int x0, int y0, int x1,
            int y1) {
  int n = 0;
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      const auto sx = static_cast<std::uint32_t>(g.x + x), sy = static_cast<std::uint32_t>(g.y + y);
      if (sx >= a.width || sy >= a.height || sx >= b.width || sy >= b.height) continue;
      const std::uint8_t* p = a.at(sx, sy);
      const std::uint8_t* q = b.at(sx, sy);
      if (p[0] != q[0] || p[1] != q[1] || p[2] != q[2]) ++n;
    }
  }
  return n;
}

// With 300 tags the side panel has a thumb. Pressed where it is drawn and dragged
// down, it scrolls the panel; the splitter beside it stays where it was.
TEST(DisplayEndToEnd, TheSidePanelThumbScrollsThePanel) {
  testing::EndToEnd e2e;
  if (const auto& why = e2e.skip_reason()) GTEST_SKIP() << *why;
  testing::ScratchRepo repo;
  repo.commit_file("a.txt", "a\n", "base");
  for (int i = 0; i < 300; ++i) repo.git({"tag", "v" + std::to_string(1000 + i)});
  testing::ConfigFolder config;

  RunningProgram program;
  ASSERT_TRUE(program.start_git_window(
      {.args = {repo.path()}, .config_home = config.root(), .env = {{"TOLVAN_SCALE", "1"}}}))
      << "no window within 20 s";
  ASSERT_TRUE(program.wait_for_mark("history_frame")) << "the first refresh never came";
  const WindowGeometry g = program.geometry();
  testing::PaperWindow paper(g, repo.path());
  paper.load(false);
  const std::optional<ScrollbarThumb> thumb = side_panel_scrollbar(paper.w);
  ASSERT_TRUE(thumb) << "300 tags and no thumb";
  const LayoutRect list = main_layout_rects(paper.w).side_list;

  const std::optional<RgbaImage> before = shoot("display-side-thumb-before");
  ASSERT_TRUE(before);
  // The middle of the thumb as drawn (4 px wide, ending at its right edge).
  const int x = static_cast<int>(side_panel_thumb_right(paper.w) - 2);
  const int y = testing::centre(thumb->start, thumb->length);
  ASSERT_TRUE(program.drag(x, y, x, y + static_cast<int>(list.h / 2)));
  const std::optional<RgbaImage> after = shoot("display-side-thumb-after");
  ASSERT_TRUE(after);
  // The rows under the selectors are others now: the panel scrolled.
  EXPECT_GT(changed(*before, *after, g, 0, static_cast<int>(list.y), 150,
                    static_cast<int>(list.y + 5 * kGitMetrics.row_height)),
            200)
      << "the side panel did not scroll (see display-side-thumb-*.png)";

  program.close();
  ASSERT_EQ(program.wait_exit(5s), 0);
  const Session session = load_session(config.root() / "tolvan" / "session.json");
  ASSERT_TRUE(session.git_side_w);
  EXPECT_FLOAT_EQ(*session.git_side_w, 210) << "the press moved the splitter";
}

// The splitter dragged to its widest, the window manager is asked for a window
// 520 px wide: the window stops at the minimum of the narrowest side panel, well
// below the 1157 px the widest panel used to hold it at, and the panel gives way
// so the lists keep their buttons: "Stage All" stages. session.json keeps the
// width the user dragged to.
TEST(DisplayEndToEnd, AWideSidePanelGivesWayWhenTheWindowNarrows) {
  testing::EndToEnd e2e;
  if (const auto& why = e2e.skip_reason()) GTEST_SKIP() << *why;
  testing::ScratchRepo repo;
  repo.commit_file("a.txt", "a\n", "base");
  repo.write("new.txt", "new\n");
  testing::ConfigFolder config;

  RunningProgram program;
  ASSERT_TRUE(program.start_git_window(
      {.args = {repo.path()}, .config_home = config.root(), .env = {{"TOLVAN_SCALE", "1"}}}))
      << "no window within 20 s";
  ASSERT_TRUE(program.wait_for_mark("history_frame")) << "the first refresh never came";
  const WindowGeometry start = program.resize_to(1300, 700);
  ASSERT_EQ(start.width, 1300);

  // The splitter, below the side panel's rows, to the window's right part.
  ASSERT_TRUE(program.drag(210, start.height - 40, 900, start.height - 40));

  const WindowGeometry g = program.resize_to(520, 700);
  const WindowMinimum least = minimum_window_size(1, 30);
  EXPECT_EQ(g.width, static_cast<int>(least.width));
  EXPECT_LT(g.width, 1157) << "the wide side panel still holds the window wide";

  testing::PaperWindow paper(g, repo.path());
  paper.load(false);
  paper.w.side_panel_width = kMaxSidePanelWidth;
  paper.w.view.view_mode = ViewMode::FileStatus;
  EXPECT_LT(drawn_side_panel_width(paper.w), kMaxSidePanelWidth);
  ASSERT_TRUE(
      testing::press_centre_drawn(program, main_layout_rects(paper.w).file_status_selector));
  EXPECT_TRUE(shoot("display-narrow-after-wide-panel"));

  const FileStatusLayout files = layout_file_status(paper.w);
  ASSERT_TRUE(files.stage_all_button) << "no room for Stage All at " << g.width;
  testing::press_centre(program, *files.stage_all_button);
  const auto staged = [&] { return repo.git({"diff", "--cached", "--name-only"}).out; };
  EXPECT_TRUE(testing::poll_until([&] { return staged() == "new.txt\n"; }, 5s))
      << "staged: " << staged() << " (see display-narrow-after-wide-panel.png)";

  program.close();
  ASSERT_EQ(program.wait_exit(5s), 0);
  const Session session = load_session(config.root() / "tolvan" / "session.json");
  ASSERT_TRUE(session.git_side_w);
  EXPECT_FLOAT_EQ(*session.git_side_w, kMaxSidePanelWidth);
}

// A diff longer than the pane reads ends in its "cut" note. Its thumb dragged to
// the bottom, the note is the pane's last line and lies wholly inside the pane,
// with the pane's own margin under it.
TEST(DisplayEndToEnd, ADiffScrolledToItsEndShowsItsCutNoteWhole) {
  testing::EndToEnd e2e;
  if (const auto& why = e2e.skip_reason()) GTEST_SKIP() << *why;
  testing::ScratchRepo repo;
  repo.commit_file("big.txt", "", "base");
  {
    std::ofstream out(fs::path(repo.path()) / "big.txt", std::ios::binary);
    const std::string line(79, 'x');
    for (int i = 0; i < 9 * 1024 * 1024 / 80 + 100; ++i) out << line << '\n';
  }
  testing::ConfigFolder config;

  RunningProgram program;
  ASSERT_TRUE(program.start_git_window(
      {.args = {repo.path()}, .config_home = config.root(), .env = {{"TOLVAN_SCALE", "1"}}}))
      << "no window within 20 s";
  ASSERT_TRUE(program.wait_for_mark("history_frame")) << "the first refresh never came";
  const WindowGeometry g = program.geometry();
  testing::PaperWindow paper(g, repo.path());
  paper.load(false);
  paper.w.view.view_mode = ViewMode::FileStatus;
  testing::press_centre(program, main_layout_rects(paper.w).file_status_selector);
  const FileStatusLayout files = layout_file_status(paper.w);
  const LayoutRect& row = files.unstaged_list;
  program.press(static_cast<int>(row.x + 40), static_cast<int>(row.y + 11));
  const LayoutRect& pane = files.diff_area;
  // The diff has come when its first lines are drawn in the pane.
  ASSERT_TRUE(testing::poll_until(
      [&] {
        const std::optional<RgbaImage> shot =
            RunningProgram::screenshot(RunningProgram::shot_path("display-diff-loading"));
        return shot &&
               testing::ink(*shot, g, static_cast<int>(pane.x + 8), static_cast<int>(pane.y + 6),
                            static_cast<int>(pane.x + 300), static_cast<int>(pane.y + 100)) > 300;
      },
      20s, 300ms))
      << "the diff never came";
  // The thumb is at the top of its track; dragged far below, it goes to the end.
  const int bar_x = static_cast<int>(pane.right() - 2);
  ASSERT_TRUE(program.drag(bar_x, static_cast<int>(pane.y + 10), bar_x, g.height + 100));
  const std::optional<RgbaImage> shot = shoot("display-diff-cut-note");
  ASSERT_TRUE(shot);

  // The last line's row: the pane's margin under it, its glyphs inside it.
  const int left = static_cast<int>(pane.x + 8);
  const int right = left + 200;  // "… diff cut at 8 MiB", clear of the thumb
  const int bottom = static_cast<int>(pane.bottom());
  const int margin = static_cast<int>(kDiffTextInset);
  const int row_top = bottom - margin - static_cast<int>(kGitMetrics.row_height);
  EXPECT_GT(testing::ink(*shot, g, left, row_top, right, bottom - margin), 40)
      << "no note on the last row (see display-diff-cut-note.png)";
  EXPECT_EQ(testing::ink(*shot, g, left, bottom - margin + 1, right, bottom), 0)
      << "text runs into the pane's bottom edge: the last line is cut";

  program.close();
  EXPECT_EQ(program.wait_exit(5s), 0);
}

// A repository folder named "cod", a right-to-left override and "exe.doc" reads
// "codcod.exe" when drawn with the override working; the title shows the
// override as an escape instead.
TEST(DisplayEndToEnd, ARightToLeftOverrideInTheFolderShowsAsAnEscapeInTheTitle) {
  testing::EndToEnd e2e;
  if (const auto& why = e2e.skip_reason()) GTEST_SKIP() << *why;
  testing::ScratchDir dir;
  const fs::path folder = dir.path() / "cod\u202eexe.doc";
  fs::create_directories(folder);
  ASSERT_EQ(RunningProgram::run("git -C '" + folder.string() + "' init -q -b main && git -C '" +
                                folder.string() + "' commit -q --allow-empty -m base"),
            0);
  testing::ConfigFolder config;

  RunningProgram program;
  ASSERT_TRUE(program.start_git_window(
      {.args = {folder.string()}, .config_home = config.root(), .env = {{"TOLVAN_SCALE", "1"}}}))
      << "no window within 20 s";
  ASSERT_TRUE(program.wait_for_mark("history_frame")) << "the first refresh never came";
  const std::string title = testing::shell_output("xdotool getwindowname " + program.window());
  EXPECT_EQ(title, "tolvan - cod\\u202eexe.doc\n");
  EXPECT_TRUE(shoot("display-override-title"));

  program.close();
  EXPECT_EQ(program.wait_exit(5s), 0);
}

}  // namespace
}  // namespace tolvan
