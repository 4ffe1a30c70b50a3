// The window as a user meets it, in the real program under Xvfb and openbox:
// the click that brings the window forward also acts, a message expires with no
// input coming, maximise and restore work after the window comes back from the
// taskbar, an init.lua error at start shows no message, a close while the update
// check sets up its library ends cleanly, and with no tab open the invisible
// History column separators take no press. Screenshots are saved in
// the build folder (window-*.png) for a person to look at.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>

#include "app/end_to_end.h"
#include "app/session/session.h"
#include "config_test_env.h"
#include "support/scratch_repo.h"

namespace tolvan {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::ink;
using testing::RunningProgram;
using testing::WindowGeometry;
using Clock = std::chrono::steady_clock;

// The Git window's default size with the default title band (30 px) and side
// panel (210 px) at scale 1.
constexpr int kTitle = 30;
constexpr int kTop = kTitle + 52;  // top of the side panel and the main area

using testing::read_file;

// Runs the program from a folder that is not in any repository, so a start
// without a folder opens no tab.
class WorkingFolder {
 public:
  explicit WorkingFolder(const fs::path& folder) : old_(fs::current_path()) {
    fs::current_path(folder);
  }
  ~WorkingFolder() {
    std::error_code ec;
    fs::current_path(old_, ec);
  }

 private:
  fs::path old_;
};

// Ink in the Git window's status line, at the right end of the toolbar; -1 when
// no screenshot could be taken.
int status_ink(const RunningProgram& program, const std::string& shot_name) {
  const std::optional<RgbaImage> shot =
      RunningProgram::screenshot(RunningProgram::shot_path(shot_name));
  if (!shot) return -1;
  const WindowGeometry g = program.geometry();
  return ink(*shot, g, g.width - 420, kTitle + 10, g.width - 16, kTitle + 42);
}

// The window manager's state atoms of the program's current window.
std::string wm_state(const RunningProgram& program) {
  return testing::shell_output("xprop -id " + program.window() + " _NET_WM_STATE");
}

bool geometry_is(const RunningProgram& program, int width, int height) {
  const WindowGeometry g = program.geometry();
  return g.width == width && g.height == height;
}

// Coming back from the configuration editor, one click on the Git window's close
// box acts: the editor, holding unsaved text, asks whether to save, and its
// "Don't save" ends the program. Were the activating click dropped, the close
// box would only bring the Git window forward and nothing would ask.
TEST(WindowEndToEnd, TheClickThatActivatesTheWindowActs) {
  testing::EndToEnd e2e;
  if (const auto& why = e2e.skip_reason()) GTEST_SKIP() << *why;
  testing::ScratchRepo repo;
  repo.commit_file("readme.txt", "hello\n", "first");
  testing::ConfigFolder config;

  RunningProgram program;
  ASSERT_TRUE(program.start({.args = {repo.path()}, .config_home = config.root()}));
  const std::string git_title = "^tolvan - " + fs::path(repo.path()).filename().string() + "$";
  ASSERT_TRUE(program.wait_for_window(git_title));
  ASSERT_FALSE(program.ended());
  const int width = program.geometry().width;
  program.press(width - 3 * 44 - 17, 15);  // the configuration button
  ASSERT_TRUE(program.wait_for_window("^tolvan - init.lua$", 10s)) << "no editor window";
  program.activate();
  RunningProgram::type("x");  // unsaved text
  ASSERT_TRUE(testing::poll_until(
      [&] { return testing::shell_output("xdotool getactivewindow") == program.window() + "\n"; },
      5s))
      << "the editor does not have the focus";

  const WindowGeometry editor_at = program.geometry();
  ASSERT_TRUE(program.wait_for_window(git_title));
  const WindowGeometry git = program.geometry();
  const int close_x = git.x + git.width - 22, close_y = git.y + 15;
  ASSERT_FALSE(editor_at.x <= close_x && close_x < editor_at.x + editor_at.width &&
               editor_at.y <= close_y && close_y < editor_at.y + editor_at.height)
      << "the editor covers the Git window's close box";
  // The close box, once: the editor's save prompt opens and is drawn.
  ASSERT_TRUE(program.press_drawn(git.width - 22, 15));

  ASSERT_TRUE(program.wait_for_window("^tolvan - init.lua$"));
  const WindowGeometry editor = program.geometry();
  // The prompt box, 380 by 116, in the middle of the editor; "Don't save" is the
  // middle of its three buttons.
  const int box_x = std::max((editor.width - 380) / 2, 0);
  const int box_y = std::max((editor.height - 116) / 2, 0);
  RunningProgram::screenshot(RunningProgram::shot_path("window-save-prompt"));
  program.press(box_x + 380 - 16 - 100 - 8 - 50, box_y + 116 - 16 - 14);
  EXPECT_EQ(program.wait_exit(5s), 0)
      << "one click on the close box did not ask to save (see window-save-prompt.png)";
}

// A status message expires 8 s after it was shown and leaves the screen then,
// with no input coming.
TEST(WindowEndToEnd, AMessageLeavesTheScreenWithNoInput) {
  testing::EndToEnd e2e;
  if (const auto& why = e2e.skip_reason()) GTEST_SKIP() << *why;
  testing::ConfigFolder config;
  WorkingFolder cwd(config.root());

  RunningProgram program;
  ASSERT_TRUE(program.start({.config_home = config.root()}));
  ASSERT_TRUE(program.wait_for_window("^tolvan$"));
  ASSERT_FALSE(program.ended());
  ASSERT_TRUE(program.wait_for_mark("first_frame"));
  ASSERT_EQ(status_ink(program, "window-message-before"), 0) << "a status line before the press";

  program.press(92 + 31, kTitle + 26);  // Fetch, with no tab: "open a folder first"
  const Clock::time_point pressed = Clock::now();
  ASSERT_TRUE(
      testing::poll_until([&] { return status_ink(program, "window-message-shown") > 20; }, 3s))
      << "no status message after the press (see window-message-shown.png)";

  // Nothing more reaches the program: the message must still go at 8 s.
  const bool gone = testing::poll_until(
      [&] { return status_ink(program, "window-message-after") == 0; }, 11s, 250ms);
  const auto after = Clock::now() - pressed;
  EXPECT_TRUE(gone) << "the message stayed on screen (see window-message-after.png)";
  EXPECT_GE(after, 7500ms) << "the message went before its 8 s";
  program.close();
  EXPECT_EQ(program.wait_exit(5s), 0);
}

// Maximise, minimise with the window's own button, bring the window back, and
// the maximise button restores it; pressed again, it maximises.
TEST(WindowEndToEnd, MaximiseAndRestoreAfterComingBackFromTheTaskbar) {
  testing::EndToEnd e2e;
  if (const auto& why = e2e.skip_reason()) GTEST_SKIP() << *why;
  testing::ScratchRepo repo;
  repo.commit_file("readme.txt", "hello\n", "first");
  testing::ConfigFolder config;

  RunningProgram program;
  ASSERT_TRUE(program.start({.args = {repo.path()}, .config_home = config.root()}));
  ASSERT_TRUE(program.wait_for_window("^tolvan - "));
  ASSERT_FALSE(program.ended());
  const WindowGeometry normal = program.geometry();
  const std::string screen = testing::shell_output("xdotool getdisplaygeometry");
  int screen_w = 0, screen_h = 0;
  ASSERT_EQ(std::sscanf(screen.c_str(), "%d %d", &screen_w, &screen_h), 2) << screen;
  ASSERT_LT(normal.width, screen_w);

  auto maximise_button = [&] { return program.geometry().width - 66; };
  program.press(maximise_button(), 15);
  ASSERT_TRUE(testing::poll_until([&] { return geometry_is(program, screen_w, screen_h); }, 5s))
      << "not maximised";

  program.press(program.geometry().width - 110, 15);  // minimise
  ASSERT_TRUE(testing::poll_until(
      [&] { return wm_state(program).find("_NET_WM_STATE_HIDDEN") != std::string::npos; }, 5s))
      << "not minimised: " << wm_state(program);

  const std::size_t marks = program.marks().size();
  RunningProgram::run("wmctrl -i -a " + program.window());  // back, as from the taskbar
  ASSERT_TRUE(testing::poll_until(
      [&] { return wm_state(program).find("_NET_WM_STATE_HIDDEN") == std::string::npos; }, 5s));
  ASSERT_TRUE(geometry_is(program, screen_w, screen_h)) << "no longer maximised when back";
  ASSERT_TRUE(program.wait_for_marks({"focus_gained", "about_to_wait"}, marks))
      << "the window never took the focus back";

  program.press(maximise_button(), 15);
  EXPECT_TRUE(
      testing::poll_until([&] { return geometry_is(program, normal.width, normal.height); }, 5s))
      << "the restore button left the window maximised: " << wm_state(program);
  program.press(maximise_button(), 15);
  EXPECT_TRUE(testing::poll_until([&] { return geometry_is(program, screen_w, screen_h); }, 5s))
      << "pressed again, it did not maximise";
  program.close();
  EXPECT_EQ(program.wait_exit(5s), 0);
}

// An init.lua with a Lua error: the start reports it on standard error only and
// the status line stays empty; a later change of the file still shows it there.
TEST(WindowEndToEnd, AnInitLuaErrorAtStartShowsNoMessage) {
  testing::EndToEnd e2e;
  if (const auto& why = e2e.skip_reason()) GTEST_SKIP() << *why;
  testing::ScratchRepo repo;
  repo.commit_file("readme.txt", "hello\n", "first");
  testing::ConfigFolder config;
  config.write("init.lua", "return {\n");
  const fs::path errors = config.root() / "stderr.txt";

  RunningProgram program;
  ASSERT_TRUE(
      program.start({.args = {repo.path()}, .config_home = config.root(), .stderr_file = errors}));
  ASSERT_TRUE(program.wait_for_window("^tolvan - "));
  ASSERT_FALSE(program.ended());
  EXPECT_TRUE(testing::poll_until(
      [&] { return read_file(errors).find("tolvan: config error in ") != std::string::npos; }, 5s))
      << read_file(errors);
  // Once the first refresh's "Loading…" has gone, the line is empty.
  EXPECT_TRUE(
      testing::poll_until([&] { return status_ink(program, "window-init-error-start") == 0; }, 4s))
      << "a status message at start (see window-init-error-start.png)";

  config.write("init.lua", "return { theme = }\n");
  EXPECT_TRUE(
      testing::poll_until([&] { return status_ink(program, "window-init-error-later") > 20; }, 5s))
      << "a later load did not report its error (see window-init-error-later.png)";
  program.close();
  EXPECT_EQ(program.wait_exit(5s), 0);
}

// A close while the update check is inside its HTTPS library's set-up (a
// libcurl stand-in whose set-up never ends and whose unloading frees what it
// reads): the program ends with status 0. Ending through the libraries' exit
// handlers crashed it.
TEST(WindowEndToEnd, ACloseWhileTheUpdateCheckSetsUpItsLibraryEndsCleanly) {
  testing::EndToEnd e2e;
  if (const auto& why = e2e.skip_reason()) GTEST_SKIP() << *why;
  testing::ScratchRepo repo;
  repo.commit_file("readme.txt", "hello\n", "first");
  testing::ConfigFolder config;
  const fs::path mark = config.root() / "curl-set-up";
  RunningProgram program;
  ASSERT_TRUE(program.start({.args = {repo.path()},
                             .config_home = config.root(),
                             .env = {{"LD_LIBRARY_PATH", TOLVAN_FAKE_CURL_DIR},
                                     {"TOLVAN_FAKE_CURL_MARK", mark.string()}}}));
  ASSERT_TRUE(program.wait_for_window("^tolvan - "));
  ASSERT_TRUE(testing::poll_until([&] { return fs::exists(mark); }, 15s))
      << "the update check never reached its library's set-up";
  program.close();
  EXPECT_EQ(program.wait_exit(5s), 0) << "the exit did not end cleanly";
}

// With no tab open the main area shows only the empty state: a press where a
// History column separator would be opens the folder picker like any other
// press there, and a drag from such a place leaves the stored widths alone.
TEST(WindowEndToEnd, WithoutATabTheColumnSeparatorsTakeNoPress) {
  testing::EndToEnd e2e;
  if (const auto& why = e2e.skip_reason()) GTEST_SKIP() << *why;
  testing::ConfigFolder config;
  WorkingFolder cwd(config.root());
  // A folder picker that logs each call and is cancelled.
  const fs::path stubs = config.root() / "stubs";
  const fs::path log = config.root() / "picker.log";
  fs::create_directories(stubs);
  std::ofstream(stubs / "zenity") << "#!/bin/sh\necho zenity >> '" << log.string() << "'\nexit 1\n";
  fs::permissions(stubs / "zenity", fs::perms::owner_all);
  auto picker_calls = [&] {
    const std::string text = read_file(log);
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
  };

  RunningProgram program;
  ASSERT_TRUE(program.start({.config_home = config.root(), .path_prefix = stubs.string()}));
  ASSERT_TRUE(program.wait_for_window("^tolvan$"));
  ASSERT_FALSE(program.ended());
  ASSERT_TRUE(program.press_drawn(56, kTop + 45));  // the History selector
  RunningProgram::screenshot(RunningProgram::shot_path("window-no-tab"));
  ASSERT_EQ(picker_calls(), 0);

  // The first separator of the default widths (150, 360, 120, 140) would lie at
  // x = 210 + 150, in the header band.
  program.press(210 + 150, kTop + 10);
  EXPECT_TRUE(testing::poll_until([&] { return picker_calls() == 1; }, 5s))
      << "the press on the invisible separator did not open the folder picker";

  // A drag from the second separator's place.
  const WindowGeometry g = program.geometry();
  RunningProgram::move_to(g.x + 210 + 150 + 360, g.y + kTop + 10);
  RunningProgram::run("xdotool mousedown 1");
  std::this_thread::sleep_for(80ms);
  RunningProgram::move_to(g.x + 210 + 150 + 360 + 150, g.y + kTop + 10);
  std::this_thread::sleep_for(80ms);
  RunningProgram::run("xdotool mouseup 1");
  EXPECT_TRUE(testing::poll_until([&] { return picker_calls() == 2; }, 5s));

  program.close();
  ASSERT_EQ(program.wait_exit(5s), 0);
  const Session session = load_session(config.root() / "tolvan" / "session.json");
  ASSERT_TRUE(session.git_cols);
  EXPECT_EQ(*session.git_cols, (std::array<float, 4>{150, 360, 120, 140}));
}

}  // namespace
}  // namespace tolvan
