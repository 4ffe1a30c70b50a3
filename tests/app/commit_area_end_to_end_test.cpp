// The real program driven as a user drives it: Amend then Commit makes two
// commits; unstaging before the first commit, by the row's box, "Unstage
// Selected" and the menu; Pull when the last fetch has not seen the server's new
// commit; and the History selection, which stays on its commit when a commit
// made outside lands above it. Where to press comes from the window's own layout
// functions, fed the same repository and size; what happened is read from git.
// Screenshots are saved in the build folder as commit-area-*.png.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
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
#include "app/layout/toolbar_buttons.h"
#include "app/paper_window.h"
#include "app/worker_results.h"
#include "config_test_env.h"
#include "field/text_field.h"
#include "git/refresh.h"
#include "support/fixed_fonts.h"
#include "support/scratch_repo.h"

namespace tolvan {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

using testing::centre;

// The program on `repo` at scale 1, and the same window on paper: its layout for
// this size and this repository's state.
struct Session {
  testing::ScratchRepo& repo;
  testing::ConfigFolder config;
  testing::RunningProgram program;
  testing::PaperWindow paper{repo.path()};
  testing::WindowGeometry g;

  explicit Session(testing::ScratchRepo& r) : repo(r) {}

  bool start() {
    if (!program.start_git_window(
            {.args = {repo.path()}, .config_home = config.root(), .env = {{"TOLVAN_SCALE", "1"}}}))
      return false;
    g = program.geometry();
    paper.open(g);
    load(ViewMode::History);
    // The first refresh has arrived once its History is drawn. A repository
    // without commits has none: its test looks for its files instead.
    const bool has_history = repo.try_git({"rev-parse", "-q", "--verify", "HEAD"}).exit_code == 0;
    return program.wait_for_mark(has_history ? "history_frame" : "first_frame");
  }

  // The paper window takes the repository as it is now, every branch listed as
  // the window lists them by default.
  void load(ViewMode mode) {
    paper.load(true);
    paper.w.view.view_mode = mode;
  }

  void press(const LayoutRect& r, int button = 1) { testing::press_centre(program, r, button); }

  void show_file_status() {
    EXPECT_TRUE(
        testing::press_centre_drawn(program, main_layout_rects(paper.w).file_status_selector));
    paper.w.view.view_mode = ViewMode::FileStatus;
  }

  // The window loses and regains the focus, which refreshes the tab.
  void refocus() {
    const std::size_t marks = program.marks().size();
    testing::RunningProgram::run("xdotool windowminimize --sync " + program.window());
    program.activate();
    EXPECT_TRUE(program.wait_for_refresh(marks)) << "the focus brought no refresh";
  }

  // The screen as it is now: a test first waits for what it shows to be drawn.
  std::optional<RgbaImage> shot(const std::string& name) {
    const fs::path path = testing::RunningProgram::shot_path("commit-area-" + name);
    std::optional<RgbaImage> image = testing::RunningProgram::screenshot(path);
    std::printf("saved %s\n", path.c_str());
    return image;
  }

  bool close() {
    program.close();
    return program.wait_exit(5s) == 0;
  }
};

std::string index_names(const testing::ScratchRepo& repo) {
  return repo.git({"diff", "--cached", "--name-only"}).out;
}

// "Amend last commit" ticked, Commit rewords the last commit; then a file staged
// with its box, a new message and Commit make a commit of their own.
TEST(CommitAreaEndToEnd, AmendThenCommitMakesTwoCommits) {
  testing::EndToEnd e2e;
  if (const auto& why = e2e.skip_reason()) GTEST_SKIP() << *why;
  testing::ScratchRepo repo;
  repo.write("b.txt", "1\n");
  repo.commit_file("a.txt", "1\n", "base");
  repo.commit_file("a.txt", "2\n", "tyop");
  repo.write("b.txt", "2\n");
  Session s(repo);
  ASSERT_TRUE(s.start()) << "no window or no first refresh within 20 s";
  s.show_file_status();
  const FileStatusLayout l = layout_file_status(s.paper.w);
  const auto subjects = [&] { return repo.git({"log", "--format=%s"}).out; };

  std::size_t marks = s.program.marks().size();
  s.press(l.amend_box);
  s.press(l.commit_field);
  testing::RunningProgram::type("typo fixed");
  s.press(l.commit_button);
  EXPECT_TRUE(testing::poll_until([&] { return subjects() == "typo fixed\nbase\n"; }, 5s))
      << subjects();
  EXPECT_TRUE(s.program.wait_for_refresh(marks)) << "no refresh after the commit";
  s.shot("amended");

  marks = s.program.marks().size();
  s.press(file_row_box(l.unstaged_list, 0, 0, s.paper.w.scale));
  EXPECT_TRUE(testing::poll_until([&] { return index_names(repo) == "b.txt\n"; }, 5s));
  EXPECT_TRUE(s.program.wait_for_refresh(marks)) << "no refresh after the job";
  marks = s.program.marks().size();
  s.press(l.commit_field);
  testing::RunningProgram::type("more work");
  s.press(l.commit_button);
  EXPECT_TRUE(
      testing::poll_until([&] { return subjects() == "more work\ntypo fixed\nbase\n"; }, 5s))
      << subjects();
  EXPECT_EQ(repo.git({"show", "HEAD~1:a.txt"}).out, "2\n");
  EXPECT_EQ(repo.git({"show", "HEAD:b.txt"}).out, "2\n");
  EXPECT_TRUE(s.program.wait_for_refresh(marks)) << "no refresh after the commit";
  s.shot("second-commit");
  EXPECT_TRUE(s.close());
}

// A repository with no commits: the row's "−" box, "Unstage Selected" and the
// menu's "Unstage" each take their file out of the index.
TEST(CommitAreaEndToEnd, UnstageBeforeTheFirstCommit) {
  testing::EndToEnd e2e;
  if (const auto& why = e2e.skip_reason()) GTEST_SKIP() << *why;
  testing::ScratchRepo repo;
  for (const char* name : {"a.txt", "b.txt", "c.txt"}) repo.write(name, "new\n");
  repo.git({"add", "--", "a.txt", "b.txt", "c.txt"});
  Session s(repo);
  ASSERT_TRUE(s.start()) << "no window or no first refresh within 20 s";
  s.show_file_status();
  const FileStatusLayout l = layout_file_status(s.paper.w);
  const float row_y = l.staged_list.y + 11;  // the first row: each press empties it
  // The first refresh has arrived once the staged files are drawn.
  ASSERT_TRUE(testing::poll_until(
      [&] {
        const auto shot = testing::RunningProgram::screenshot(
            testing::RunningProgram::shot_path("commit-area-unstage-start"));
        return shot && testing::ink(*shot, s.g, static_cast<int>(l.staged_list.x),
                                    static_cast<int>(l.staged_list.y),
                                    static_cast<int>(l.staged_list.right()),
                                    static_cast<int>(l.staged_list.y + 22)) > 20;
      },
      10s, 250ms))
      << "the staged files never showed (see commit-area-unstage-start.png)";

  std::size_t marks = s.program.marks().size();
  s.press(file_row_box(l.staged_list, 0, 0, s.paper.w.scale));
  EXPECT_TRUE(testing::poll_until([&] { return index_names(repo) == "b.txt\nc.txt\n"; }, 5s))
      << index_names(repo);
  EXPECT_TRUE(s.program.wait_for_refresh(marks)) << "no refresh after the job";

  ASSERT_TRUE(
      s.program.press_drawn(static_cast<int>(l.staged_list.x + 40), static_cast<int>(row_y)));
  marks = s.program.marks().size();
  s.press(*l.unstage_selected_button);
  EXPECT_TRUE(testing::poll_until([&] { return index_names(repo) == "c.txt\n"; }, 5s))
      << index_names(repo);
  EXPECT_TRUE(s.program.wait_for_refresh(marks)) << "no refresh after the job";

  const int x = static_cast<int>(l.staged_list.x + 43);
  ASSERT_TRUE(s.program.press_drawn(x, static_cast<int>(row_y), 3));
  const auto origin =
      context_menu_origin(static_cast<float>(x), row_y, static_cast<float>(s.g.width),
                          static_cast<float>(s.g.height), 5, s.paper.w.scale);
  marks = s.program.marks().size();
  s.program.press(static_cast<int>(origin[0] + 20),
                  static_cast<int>(origin[1] + 0.5f * kMenuRowHeight));  // "Unstage"
  EXPECT_TRUE(testing::poll_until([&] { return index_names(repo).empty(); }, 5s))
      << index_names(repo);
  EXPECT_EQ(repo.git({"status", "--porcelain"}).out, "?? a.txt\n?? b.txt\n?? c.txt\n");
  EXPECT_TRUE(s.program.wait_for_refresh(marks)) << "no refresh after the job";
  s.shot("unstaged");
  EXPECT_TRUE(s.close());
}

// The server got a commit after the clone's last fetch, so nothing shows as
// behind; Pull brings it in.
TEST(CommitAreaEndToEnd, PullBringsInACommitTheLastFetchDidNotSee) {
  testing::EndToEnd e2e;
  if (const auto& why = e2e.skip_reason()) GTEST_SKIP() << *why;
  testing::ScratchRepo server;
  server.commit_file("a.txt", "1\n", "base");
  testing::ScratchRepo repo = testing::ScratchRepo::clone_of(server.path());
  const std::string news = server.commit_file("a.txt", "2\n", "news on the server");
  Session s(repo);
  ASSERT_TRUE(s.start()) << "no window or no first refresh within 20 s";
  ASSERT_EQ(s.paper.w.view.behind, 0u);

  std::size_t pull = 0;
  while (kToolbarButtons[pull].action != ToolbarAction::Pull) ++pull;
  const std::size_t marks = s.program.marks().size();
  s.press(toolbar_slot_rect(s.paper.w, pull));
  EXPECT_TRUE(testing::poll_until([&] { return repo.head_short() == news; }, 10s))
      << repo.head_short();
  EXPECT_TRUE(s.program.wait_for_refresh(marks)) << "no refresh after the pull";
  s.shot("pulled");
  EXPECT_TRUE(s.close());
}

// The row band of the History table that carries the selection's colour: the
// one whose most common colour is not the plain rows' one. None when no row
// differs.
std::optional<std::size_t> highlighted_row(const RgbaImage& shot, const testing::WindowGeometry& g,
                                           const HistoryTableLayout& table, std::size_t rows) {
  const float top = history_rows_top(table, 1);
  const auto band_colour = [&](std::size_t row) {
    std::map<std::uint32_t, int> counts;
    const int y0 = static_cast<int>(top + static_cast<float>(row) * kGitMetrics.row_height) + 3;
    for (int y = y0; y < y0 + 16; ++y) {
      for (int x = static_cast<int>(table.rect.x) + 4; x < static_cast<int>(table.rect.right()) - 4;
           x += 3) {
        const std::uint8_t* p =
            shot.at(static_cast<std::uint32_t>(g.x + x), static_cast<std::uint32_t>(g.y + y));
        ++counts[(std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2]];
      }
    }
    return std::max_element(counts.begin(), counts.end(),
                            [](auto& a, auto& b) { return a.second < b.second; })
        ->first;
  };
  const std::uint32_t plain = band_colour(rows + 1);  // below the last commit
  std::optional<std::size_t> found;
  for (std::size_t row = 0; row < rows; ++row) {
    if (band_colour(row) != plain) found = row;
  }
  return found;
}

// A History row is selected; a commit made outside lands above it and the
// window's refresh on regaining the focus shows it. The highlight moves down with
// the selected commit, and a double press on the highlight checks out that
// commit, not the one now in its old row.
TEST(CommitAreaEndToEnd, TheHistorySelectionStaysOnItsCommit) {
  testing::EndToEnd e2e;
  if (const auto& why = e2e.skip_reason()) GTEST_SKIP() << *why;
  testing::ScratchRepo repo;
  repo.commit_file("a.txt", "1\n", "base");
  repo.git({"checkout", "-q", "-b", "topic"});
  const std::string topic = repo.commit_file("t.txt", "t\n", "on topic");
  repo.git({"checkout", "-q", "main"});
  repo.commit_file("m.txt", "1\n", "on main");
  Session s(repo);
  ASSERT_TRUE(s.start()) << "no window or no first refresh within 20 s";
  // Every branch is listed, newest first: main, topic, base.
  ASSERT_EQ(s.paper.w.view.commits.size(), 3u);
  ASSERT_EQ(s.paper.w.view.commits[1].hash, topic);
  const std::optional<HistoryTableLayout> table = history_table_geometry(s.paper.w);
  ASSERT_TRUE(table);
  const int x = static_cast<int>(history_column_ranges(*table, 1)[1].x + 40);
  const auto row_y = [&](std::size_t row) {
    return static_cast<int>(history_rows_top(*table, 1) +
                            (static_cast<float>(row) + 0.5f) * kGitMetrics.row_height);
  };

  ASSERT_TRUE(s.program.press_drawn(x, row_y(1)));
  std::optional<RgbaImage> before = s.shot("history-selected");
  ASSERT_TRUE(before);
  EXPECT_EQ(highlighted_row(*before, s.g, *table, 3), 1u);

  repo.commit_file("m.txt", "2\n", "made outside");
  s.refocus();
  std::optional<RgbaImage> after = s.shot("history-after-refresh");
  ASSERT_TRUE(after);
  const std::optional<std::size_t> row = highlighted_row(*after, s.g, *table, 4);
  EXPECT_EQ(row, 2u) << "the highlight stays where the commit was";
  ASSERT_TRUE(row);

  const std::size_t marks = s.program.marks().size();
  s.program.double_press(x, row_y(*row), x + 3);  // within the double-press distance
  const auto head = [&] { return repo.head_short(); };
  EXPECT_TRUE(testing::poll_until([&] { return head() == topic; }, 5s)) << "HEAD is " << head();
  EXPECT_TRUE(s.program.wait_for_refresh(marks)) << "no refresh after the checkout";
  s.shot("history-checked-out");
  EXPECT_TRUE(s.close());
}

// The Merge picker's pick is a commit too: picked, then a commit made outside
// and a refresh, OK merges the commit that was picked.
TEST(CommitAreaEndToEnd, TheMergePickerMergesThePickedCommitAfterARefresh) {
  testing::EndToEnd e2e;
  if (const auto& why = e2e.skip_reason()) GTEST_SKIP() << *why;
  testing::ScratchRepo repo;
  repo.commit_file("a.txt", "1\n", "base");
  repo.git({"checkout", "-q", "-b", "topic"});
  const std::string topic = repo.commit_file("t.txt", "t\n", "on topic");
  repo.git({"checkout", "-q", "main"});
  repo.commit_file("m.txt", "1\n", "on main");
  Session s(repo);
  ASSERT_TRUE(s.start()) << "no window or no first refresh within 20 s";

  std::size_t merge = 0;
  while (kToolbarButtons[merge].action != ToolbarAction::Merge) ++merge;
  ASSERT_TRUE(testing::press_centre_drawn(s.program, toolbar_slot_rect(s.paper.w, merge)));
  TextField input{testing::kMetrics, "JetBrains Mono"};
  open_toolbar_dialog(s.paper.w, ToolbarAction::Merge, {input, testing::fixed_fonts()});
  const std::optional<DialogLayout> dialog = layout_dialog(s.paper.w);
  ASSERT_TRUE(dialog && dialog->picker);
  const std::optional<HistoryTableLayout> picker = history_table_geometry(s.paper.w);
  ASSERT_TRUE(picker);
  ASSERT_TRUE(s.program.press_drawn(
      static_cast<int>(history_column_ranges(*picker, 1)[1].x + 40),
      static_cast<int>(history_rows_top(*picker, 1) + 1.5f * kGitMetrics.row_height)));
  s.shot("merge-picked");

  repo.commit_file("m.txt", "2\n", "made outside");
  s.refocus();
  s.shot("merge-after-refresh");
  const std::size_t marks = s.program.marks().size();
  s.press(dialog->ok_button);
  const auto second_parent = [&] { return repo.try_git({"rev-parse", "--short", "HEAD^2"}).out; };
  EXPECT_TRUE(testing::poll_until([&] { return second_parent() == topic + "\n"; }, 5s))
      << "merged " << second_parent() << "; log:\n"
      << repo.git({"log", "--format=%h %s"}).out;
  EXPECT_TRUE(s.program.wait_for_refresh(marks)) << "no refresh after the merge";
  s.shot("merged");
  EXPECT_TRUE(s.close());
}

}  // namespace
}  // namespace tolvan
