// The real program with a git that never returns on one subcommand, or a commit
// whose hook hangs: the window still ends on a close request, and no hung git,
// hook or child of a hook outlives it; while a file's diff hangs, the next presses
// are drawn at once (screenshots hung-diff-*.png in the build folder); while git
// does not name the repository of a folder being opened, the window says so,
// draws its presses and ends on a close request, and the tab comes with git's
// answer (screenshots hung-open-*.png).
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/end_to_end.h"
#include "app/layout/file_status_layout.h"
#include "app/layout/main_layout.h"
#include "app/layout/toolbar_buttons.h"
#include "app/paper_window.h"
#include "app/session/session.h"
#include "config_test_env.h"
#include "platform/unicode.h"
#include "support/processes.h"
#include "support/scratch_repo.h"
#include "support/stub_git.h"
#include "text/label_text.h"

namespace tolvan {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The hung gits of one test: the wrapper sleeps as "sleep <seconds>", with a
// number no other test uses at the same time.
int unique_seconds() {
  static int next = 0;
  return 200000 + static_cast<int>(::getpid() % 50000) * 2 + next++ % 2;
}

std::size_t hung_gits(int seconds) {
  const std::string wanted = "sleep" + std::string(1, '\0') + std::to_string(seconds);
  std::size_t found = 0;
  for (const testing::ProcessInfo& p : testing::all_processes())
    if (p.running() && testing::command_line(p.pid).starts_with(wanted)) ++found;
  return found;
}

struct HungGitProgram {
  testing::ScratchRepo repo;
  testing::ScratchDir bin;
  testing::ConfigFolder config;
  testing::RunningProgram program;
  int seconds = unique_seconds();

  bool start(const std::vector<std::string>& hang_on) {
    repo.commit_file("notes.txt", "one\n", "first");
    repo.write("notes.txt", "one\ntwo\n");
    const std::string wrapper = testing::make_hanging_git(bin, hang_on, seconds);
    return program.start(
        {.args = {repo.path()}, .config_home = config.root(), .path_prefix = wrapper});
  }

  std::size_t hung_gits_now() const { return hung_gits(seconds); }
};

TEST(HungGitEndToEnd, ACloseRequestEndsTheProgramWhileTheHistoryNeverLoads) {
  testing::EndToEnd e2e;
  if (const auto& why = e2e.skip_reason()) GTEST_SKIP() << *why;
  HungGitProgram p;
  ASSERT_TRUE(p.start({"log"}));
  ASSERT_TRUE(p.program.wait_for_window("^tolvan - "));
  ASSERT_FALSE(p.program.ended());
  // The history preview's query hangs too and is given up after its limit; the
  // refresh's own log query follows it.
  ASSERT_TRUE(p.program.wait_for_mark("log_query", 15s));
  EXPECT_TRUE(testing::poll_until([&] { return p.hung_gits_now() == 1; }, 10s))
      << "the refresh's log query never started";
  // Focus changes ask for refreshes; the tab still runs only the one.
  const std::size_t before = p.program.marks().size();
  for (int i = 0; i < 3; ++i) {
    const std::size_t marks = p.program.marks().size();
    testing::RunningProgram::run("xdotool windowminimize --sync " + p.program.window());
    p.program.activate();
    EXPECT_TRUE(p.program.wait_for_marks({"focus_gained", "about_to_wait"}, marks))
        << "the window never took the focus back";
  }
  const std::vector<std::string> names = p.program.marks();
  EXPECT_EQ(
      std::count(names.begin() + static_cast<std::ptrdiff_t>(before), names.end(), "refresh_begin"),
      0)
      << "a second refresh began beside the hung one";
  EXPECT_EQ(p.hung_gits_now(), 1u);

  p.program.close();
  EXPECT_EQ(p.program.wait_exit(5s), 0) << "the close request did not end the program";
  EXPECT_TRUE(testing::poll_until([&] { return p.hung_gits_now() == 0; }, 3s))
      << "a hung git outlived the program";
}

TEST(HungGitEndToEnd, ACloseRequestEndsTheProgramAfterADiffThatNeverReturns) {
  testing::EndToEnd e2e;
  if (const auto& why = e2e.skip_reason()) GTEST_SKIP() << *why;
  HungGitProgram p;
  ASSERT_TRUE(p.start({"diff"}));
  ASSERT_TRUE(p.program.wait_for_window("^tolvan - "));
  ASSERT_FALSE(p.program.ended());
  ASSERT_TRUE(p.program.wait_for_mark("history_frame")) << "the first refresh never came";
  ASSERT_TRUE(p.program.press_drawn(56, 100));  // "File Status" in the side panel
  p.program.press(259, 420);                    // the changed file, first row of Unstaged
  EXPECT_TRUE(testing::poll_until([&] { return p.hung_gits_now() == 1; }, 3s))
      << "the diff never started";

  // The window does not wait for the diff: it handles the close at once.
  p.program.close();
  EXPECT_EQ(p.program.wait_exit(5s), 0) << "the close request did not end the program";
  EXPECT_TRUE(testing::poll_until([&] { return p.hung_gits_now() == 0; }, 3s))
      << "the hung diff outlived the program";
}

using testing::centre;
using testing::press_centre;
using testing::press_centre_drawn;

// A commit whose pre-commit hook hangs, with a child of its own: closing the
// window ends git, the hook and its child, and the commit never lands later.
TEST(HungGitEndToEnd, ClosingTheWindowEndsAHungCommitWithItsHook) {
  testing::EndToEnd e2e;
  if (const auto& why = e2e.skip_reason()) GTEST_SKIP() << *why;
  testing::ScratchRepo repo;
  repo.commit_file("notes.txt", "one\n", "first");
  repo.write("notes.txt", "one\ntwo\n");
  repo.git({"add", "notes.txt"});
  const std::string head_before = repo.git({"rev-parse", "HEAD"}).out;
  testing::ScratchDir marks;
  const fs::path pid_file = fs::path(marks.path()) / "hook.pid";
  const fs::path marker = fs::path(marks.path()) / "hook-done";
  const fs::path child_marker = fs::path(marks.path()) / "hook-child-done";
  const fs::path hook = fs::path(repo.path()) / ".git/hooks/pre-commit";
  std::ofstream(hook) << "#!/bin/sh\n"
                      << "(sleep 6; touch '" << child_marker.string() << "') &\n"
                      << "echo $$ > '" << pid_file.string() << "'\n"
                      << "sleep 6\n"
                      << "touch '" << marker.string() << "'\n";
  fs::permissions(hook, fs::perms::owner_all);
  testing::ConfigFolder config;
  testing::RunningProgram program;
  ASSERT_TRUE(program.start_git_window(
      {.args = {repo.path()}, .config_home = config.root(), .env = {{"TOLVAN_SCALE", "1"}}}));
  const testing::WindowGeometry g = program.geometry();

  // Where to press, from the window's own layout for this size.
  testing::PaperWindow paper(g, repo.path());
  paper.w.view.view_mode = ViewMode::FileStatus;
  const MainLayout main = main_layout_rects(paper.w);
  const FileStatusLayout files = layout_file_status(paper.w);

  ASSERT_TRUE(program.wait_for_mark("history_frame")) << "the first refresh never came";
  ASSERT_TRUE(press_centre_drawn(program, main.file_status_selector));
  ASSERT_TRUE(press_centre_drawn(program, files.commit_field));
  ASSERT_TRUE(program.type_drawn("second"));
  press_centre(program, files.commit_button);
  ASSERT_TRUE(testing::poll_until([&] { return fs::exists(pid_file); }, 5s))
      << "the commit's hook never started";
  const auto hook_started = std::chrono::steady_clock::now();
  pid_t hook_pid = 0;
  ASSERT_TRUE(testing::poll_until(
      [&] { return (hook_pid = std::atoi(testing::read_file(pid_file).c_str())) > 0; }, 2s));
  const pid_t group = testing::group_of(hook_pid);
  ASSERT_GT(group, 0);
  EXPECT_GE(testing::running_in_group(group), 3u) << "git, the hook and its sleeps";

  program.close();
  EXPECT_EQ(program.wait_exit(5s), 0) << "the close request did not end the program";
  // git and the hook end at SIGTERM, so the exit does not wait the 2 s a group
  // that ignores it would get. Timed between the program's own marks, so what a
  // busy machine adds around them (delivering the close, a sanitizer's leak
  // check at exit) does not count.
  const std::optional<std::chrono::nanoseconds> stopping = program.mark_time("processes_stopping");
  const std::optional<std::chrono::nanoseconds> ended = program.mark_time("processes_ended");
  ASSERT_TRUE(stopping && ended) << "the exit wrote no marks around its wait";
  EXPECT_LT(*ended - *stopping, 2s);
  EXPECT_TRUE(testing::poll_until([&] { return testing::running_in_group(group) == 0; }, 3s))
      << testing::running_in_group(group) << " processes of the commit outlived the program";
  // Past the time the hook would have finished: nothing of it ran on.
  std::this_thread::sleep_until(hook_started + 8s);
  EXPECT_FALSE(fs::exists(marker)) << "the hook ran to its end";
  EXPECT_FALSE(fs::exists(child_marker)) << "the hook's child ran to its end";
  EXPECT_EQ(repo.git({"rev-parse", "HEAD"}).out, head_before) << "the commit landed";
  EXPECT_FALSE(fs::exists(fs::path(repo.path()) / ".git/index.lock")) << "git left its lock";
}

// The pixel of the window at (x, y), as 0xRRGGBB.
std::uint32_t colour_at(const RgbaImage& shot, const testing::WindowGeometry& g, int x, int y) {
  const std::uint8_t* p =
      shot.at(static_cast<std::uint32_t>(g.x + x), static_cast<std::uint32_t>(g.y + y));
  return (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2];
}

// A press on a file whose diff git never delivers: the press is drawn, the next
// press on another row moves the highlight and a press on History changes the
// view, each within a fraction of a second, while that git still runs.
TEST(HungGitEndToEnd, PressesAfterADiffThatNeverReturnsAreDrawnAtOnce) {
  testing::EndToEnd e2e;
  if (const auto& why = e2e.skip_reason()) GTEST_SKIP() << *why;
  testing::ScratchRepo repo;
  repo.commit_file("a.txt", "one\n", "first");
  repo.commit_file("b.txt", "one\n", "second");
  repo.write("a.txt", "one\ntwo\n");
  repo.write("b.txt", "one\ntwo\n");
  testing::ScratchDir bin;
  testing::ConfigFolder config;
  const int seconds = unique_seconds();
  const std::string wrapper = testing::make_hanging_git(bin, {"diff"}, seconds);
  testing::RunningProgram program;
  ASSERT_TRUE(program.start_git_window({.args = {repo.path()},
                                        .config_home = config.root(),
                                        .env = {{"TOLVAN_SCALE", "1"}},
                                        .path_prefix = wrapper}));
  const testing::WindowGeometry g = program.geometry();

  // The same window on paper, for where its rows and selectors are.
  testing::PaperWindow paper(g, repo.path());
  paper.w.view.status = {StatusEntry{"a.txt", U' ', U'M'}, StatusEntry{"b.txt", U' ', U'M'}};
  paper.w.view.view_mode = ViewMode::FileStatus;
  const MainLayout main = main_layout_rects(paper.w);
  const LayoutRect list = layout_file_status(paper.w).unstaged_list;
  const int row_x = static_cast<int>(list.x + 40);
  const auto row_y = [&](int row) { return static_cast<int>(list.y + 22.0f * row + 11); };
  // A point of a row right of its name and left of its stage box: the selection's
  // colour, or the list's background.
  const int blank_x = static_cast<int>(list.x + list.w - 60);
  const auto shoot = [&](const std::string& name) {
    const fs::path path = testing::RunningProgram::shot_path(name);
    std::optional<RgbaImage> shot = testing::RunningProgram::screenshot(path);
    std::printf("saved %s\n", path.c_str());
    return shot;
  };

  ASSERT_TRUE(program.wait_for_mark("history_frame")) << "the first refresh never came";
  ASSERT_TRUE(press_centre_drawn(program, main.file_status_selector));
  const std::optional<RgbaImage> file_status = shoot("hung-diff-file-status");
  ASSERT_TRUE(file_status);
  const std::uint32_t active_selector =
      colour_at(*file_status, g,
                static_cast<int>(main.file_status_selector.x + main.file_status_selector.w - 12),
                centre(main.file_status_selector.y, main.file_status_selector.h));
  program.press(row_x, row_y(0));
  ASSERT_TRUE(testing::poll_until([&] { return hung_gits(seconds) == 1; }, 3s))
      << "the diff of a.txt never started";

  // The second row, pressed while a.txt's diff hangs, is drawn selected. The
  // diff hangs for days, and it still hangs after the picture: a window that
  // waited for it could not have drawn the selection, however slowly the
  // machine took the picture.
  ASSERT_TRUE(program.press_drawn(row_x, row_y(1)));
  std::optional<RgbaImage> shot = shoot("hung-diff-second-row");
  ASSERT_TRUE(shot);
  const std::uint32_t background = colour_at(*shot, g, blank_x, row_y(3));
  EXPECT_NE(colour_at(*shot, g, blank_x, row_y(1)), background) << "b.txt is not drawn selected";
  EXPECT_EQ(colour_at(*shot, g, blank_x, row_y(0)), background) << "a.txt is still drawn selected";
  EXPECT_EQ(hung_gits(seconds), 1u) << "the second file's diff waits for the first";

  // The History view, pressed too, is drawn while git still hangs.
  ASSERT_TRUE(press_centre_drawn(program, main.history_selector));
  shot = shoot("hung-diff-history");
  ASSERT_TRUE(shot);
  // The active selector's colour moved from File Status to History.
  const auto selector_colour = [&](const RgbaImage& image, const LayoutRect& selector) {
    return colour_at(image, g, static_cast<int>(selector.x + selector.w - 12),
                     centre(selector.y, selector.h));
  };
  EXPECT_EQ(selector_colour(*shot, main.history_selector), active_selector)
      << "the History selector is not drawn active";
  EXPECT_NE(selector_colour(*shot, main.file_status_selector), active_selector);
  EXPECT_EQ(hung_gits(seconds), 1u);

  program.close();
  EXPECT_EQ(program.wait_exit(5s), 0);
  EXPECT_TRUE(testing::poll_until([&] { return hung_gits(seconds) == 0; }, 3s))
      << "a hung diff outlived the program";
}

// The columns from the first to the last pixel of the rectangle [x0, x1) × [y0,
// y1) of the window whose colour is not the rectangle's most common one: the
// width of a line of text drawn there, or 0.
int ink_width(const RgbaImage& shot, const testing::WindowGeometry& g, int x0, int y0, int x1,
              int y1) {
  std::map<std::uint32_t, int> counts;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) ++counts[colour_at(shot, g, x, y)];
  std::uint32_t background = 0;
  int most = -1;
  for (const auto& [c, n] : counts)
    if (n > most) most = n, background = c;
  int first = x1, last = x0 - 1;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x)
      if (colour_at(shot, g, x, y) != background)
        first = std::min(first, x), last = std::max(last, x);
  return last >= first ? last - first + 1 : 0;
}

// A window on repository `a` whose git holds the question which repository
// folder `b` belongs to ("rev-parse" in `b`) while the gate file exists.
struct HeldOpen {
  testing::ScratchRepo a;
  testing::ScratchRepo b_repo;
  std::string b = b_repo.path();
  testing::ScratchDir scratch;
  fs::path gate = scratch.path() / "gate";
  testing::ScratchDir bin;
  testing::ConfigFolder config;
  testing::RunningProgram program;
  testing::WindowGeometry g;
  std::optional<testing::PaperWindow> paper;

  HeldOpen() {
    a.commit_file("a.txt", "a\n", "first in a");
    b_repo.commit_file("b.txt", "b\n", "first in b");
    std::ofstream(gate) << "closed\n";
  }

  // The program on `a`, its PATH holding the gated git and a folder picker that
  // picks `b`.
  bool start() {
    const std::string stubs = testing::make_gated_git(bin, "rev-parse", b, gate.string());
    std::ofstream(bin.path() / "zenity") << "#!/bin/sh\necho '" << b << "'\n";
    fs::permissions(bin.path() / "zenity", fs::perms::owner_all);
    if (!program.start_git_window({.args = {a.path()},
                                   .config_home = config.root(),
                                   .env = {{"TOLVAN_SCALE", "1"}},
                                   .path_prefix = stubs}) ||
        !program.wait_for_mark("history_frame"))
      return false;
    g = program.geometry();
    paper.emplace(g, a.path());
    return true;
  }

  // The gated git's processes that wait now.
  std::size_t held_gits() const {
    std::size_t found = 0;
    for (const testing::ProcessInfo& p : testing::all_processes()) {
      const std::string line = testing::command_line(p.pid);
      if (p.running() && line.find(b) != std::string::npos &&
          line.find("rev-parse") != std::string::npos)
        ++found;
    }
    return found;
  }

  // The status line's text as the window draws it: right-aligned 16 px from the
  // window's right edge, in the toolbar's band, cut to the room the toolbar
  // leaves it.
  std::string status_text(const std::string& text) const {
    const float toolbar_end = toolbar_slot_rect(paper->w, kToolbarButtons.size() - 1).right();
    const double room = (g.width - toolbar_end - 48.0) / 7.8;
    return truncate_with_ellipsis(text, static_cast<std::size_t>(std::max(8.0, room)));
  }
  int status_ink(const RgbaImage& shot, const std::string& text) const {
    const int right = g.width - 16;
    const int left = right - static_cast<int>(7.8 * count_chars(status_text(text))) - 3;
    return ink_width(shot, g, left, 30 + 14, g.width - 8, 30 + 38);
  }

  std::optional<RgbaImage> shoot(const std::string& name) const {
    const fs::path path = testing::RunningProgram::shot_path(name);
    std::optional<RgbaImage> shot = testing::RunningProgram::screenshot(path);
    std::printf("saved %s\n", path.c_str());
    return shot;
  }

  std::string title() const {
    std::string t = testing::shell_output("xdotool getwindowname " + program.window());
    while (!t.empty() && t.back() == '\n') t.pop_back();
    return t;
  }
};

// A folder picked with the picker while git does not say which repository it
// belongs to: the window says "Opening <folder>…", a press on File Status is
// drawn at once, and when git answers the folder's tab opens and is refreshed.
TEST(HungGitEndToEnd, AFolderOpenedWhileGitHoldsItsAnswerOpensWhenGitAnswers) {
  testing::EndToEnd e2e;
  if (const auto& why = e2e.skip_reason()) GTEST_SKIP() << *why;
  HeldOpen h;
  ASSERT_TRUE(h.start()) << "the window on the first repository never came";
  const std::string opening = "Opening " + h.b + "…";
  const MainLayout main = main_layout_rects(h.paper->w);
  const auto selector_colour = [&](const RgbaImage& image, const LayoutRect& selector) {
    return colour_at(image, h.g, static_cast<int>(selector.x + selector.w - 12),
                     centre(selector.y, selector.h));
  };
  std::optional<RgbaImage> shot = h.shoot("hung-open-before");
  ASSERT_TRUE(shot);
  EXPECT_EQ(h.status_ink(*shot, opening), 0) << "a status line before anything was asked";
  const std::uint32_t active_selector = selector_colour(*shot, main.history_selector);

  h.program.press(180 + 16, 15);  // "+" right of the one tab: the folder picker
  ASSERT_TRUE(testing::poll_until([&] { return h.held_gits() == 1; }, 5s))
      << "git was never asked about the picked folder";
  ASSERT_TRUE(press_centre_drawn(h.program, main.file_status_selector));
  shot = h.shoot("hung-open-waiting");
  ASSERT_TRUE(shot);
  // The press is drawn and the window says what it waits for, while git still
  // holds its answer: a window that waited for git could have drawn neither.
  EXPECT_EQ(selector_colour(*shot, main.file_status_selector), active_selector)
      << "the press on File Status is not drawn";
  const float expected = 7.8f * static_cast<float>(count_chars(h.status_text(opening)));
  const int width = h.status_ink(*shot, opening);
  EXPECT_GT(width, 0.85f * expected) << "\"" << opening << "\" is not on the status line";
  EXPECT_LT(width, 1.05f * expected + 4) << "more than \"" << opening << "\" on the status line";
  EXPECT_EQ(h.held_gits(), 1u);
  EXPECT_EQ(h.title(), "tolvan - " + fs::path(h.a.path()).filename().string());

  // git answers: the folder's tab opens, is refreshed and the status line clears.
  const std::size_t marks = h.program.marks().size();
  fs::remove(h.gate);
  const std::string b_title = "tolvan - " + fs::path(h.b).filename().string();
  EXPECT_TRUE(testing::poll_until([&] { return h.title() == b_title; })) << "title: " << h.title();
  EXPECT_TRUE(h.program.wait_for_refresh(marks)) << "the new tab was never refreshed";
  shot = h.shoot("hung-open-answered");
  ASSERT_TRUE(shot);
  EXPECT_EQ(h.status_ink(*shot, opening), 0) << "the status line still says something";

  h.program.close();
  EXPECT_EQ(h.program.wait_exit(5s), 0);
  const Session session = load_session(h.config.root() / "tolvan" / "session.json");
  EXPECT_EQ(session.tabs, (std::vector<std::string>{h.a.path(), h.b}));
  EXPECT_EQ(session.active_tab, 1u);
}

// A folder handed over by a second start while git does not answer: the window
// says "Opening <folder>…", and a close request ends the program at once with
// the waiting git, which gets no tab.
TEST(HungGitEndToEnd, ACloseRequestEndsTheProgramWhileAHandedOverFolderWaitsForGit) {
  testing::EndToEnd e2e;
  if (const auto& why = e2e.skip_reason()) GTEST_SKIP() << *why;
  HeldOpen h;
  ASSERT_TRUE(h.start()) << "the window on the first repository never came";
  const std::string opening = "Opening " + h.b + "…";

  testing::RunningProgram second;
  ASSERT_TRUE(second.start({.args = {h.b},
                            .config_home = h.config.root(),
                            .env = {{"TOLVAN_SCALE", "1"}},
                            .network_of = h.program.pid()}));
  EXPECT_EQ(second.wait_exit(10s), 0) << "the second start did not hand its folder over";
  ASSERT_TRUE(testing::poll_until([&] { return h.held_gits() == 1; }, 5s))
      << "git was never asked about the handed-over folder";
  // The wake that brought the folder came before its git; what it changed is
  // drawn by the end of the loop's next pass.
  ASSERT_TRUE(h.program.wait_for_pass_after_last("user_wake"));
  const std::optional<RgbaImage> shot = h.shoot("hung-open-handed-over");
  ASSERT_TRUE(shot);
  const float expected = 7.8f * static_cast<float>(count_chars(h.status_text(opening)));
  EXPECT_GT(h.status_ink(*shot, opening), 0.85f * expected)
      << "\"" << opening << "\" is not on the status line";

  h.program.close();
  EXPECT_EQ(h.program.wait_exit(5s), 0) << "the close request did not end the program";
  const std::optional<std::chrono::nanoseconds> stopping =
      h.program.mark_time("processes_stopping");
  const std::optional<std::chrono::nanoseconds> ended = h.program.mark_time("processes_ended");
  ASSERT_TRUE(stopping && ended) << "the exit wrote no marks around its wait";
  EXPECT_LT(*ended - *stopping, 2s) << "the exit waited for the held git";
  EXPECT_TRUE(testing::poll_until([&] { return h.held_gits() == 0; }, 3s))
      << "the held git outlived the program";
  const Session session = load_session(h.config.root() / "tolvan" / "session.json");
  EXPECT_EQ(session.tabs, std::vector<std::string>{h.a.path()});
}

}  // namespace
}  // namespace tolvan
