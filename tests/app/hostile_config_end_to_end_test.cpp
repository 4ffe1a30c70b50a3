// The real program started with configuration files that once stopped it: an
// init.lua that never ends, is stuck in one call or calls os.exit, and a stored
// window larger than the system allows. Each time the window appears, the
// problem is reported, and the system's close request still ends the program.
// An init.lua stuck in one call while the program runs (saved in the editor,
// written on disk) never holds the window, and loads one at a time.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "app/end_to_end.h"
#include "app/layout/main_layout.h"
#include "app/paper_window.h"
#include "config_test_env.h"
#include "support/processes.h"
#include "support/scoped_env.h"
#include "support/scratch_repo.h"

namespace tolvan {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

using testing::read_file;

struct Case {
  std::string init_lua;
  std::string session;
  std::string stderr_has;  // empty: nothing to look for
};

// Starts the program on a scratch repository with `c`'s files, waits for its
// window, checks that the window lies on the 1600 by 1200 screen, closes it
// and checks standard error.
void start_show_and_close(const Case& c) {
  testing::ScratchRepo repo;
  repo.commit_file("readme.txt", "hello\n", "first");
  testing::ConfigFolder config;
  if (!c.init_lua.empty()) config.write("init.lua", c.init_lua);
  if (!c.session.empty()) config.write("session.json", c.session);
  const fs::path err = config.root() / "stderr.txt";

  testing::RunningProgram program;
  ASSERT_TRUE(
      program.start({.args = {repo.path()}, .config_home = config.root(), .stderr_file = err}));
  ASSERT_TRUE(program.wait_for_window("^tolvan - ", 15s)) << "no window within 15 s";
  ASSERT_FALSE(program.ended()) << "the program ended on its own: " << read_file(err);
  const testing::WindowGeometry g = program.geometry();
  EXPECT_GE(g.x, 0);
  EXPECT_GE(g.y, 0);
  EXPECT_GT(g.width, 1);
  EXPECT_GT(g.height, 1);
  EXPECT_LE(g.x + g.width, 1600);
  EXPECT_LE(g.y + g.height, 1200);

  program.close();
  EXPECT_EQ(program.wait_exit(5s), 0) << "a close request did not end the program";
  const std::string text = read_file(err);
  if (!c.stderr_has.empty()) {
    EXPECT_NE(text.find("tolvan: config error in "), std::string::npos) << text;
    EXPECT_NE(text.find(c.stderr_has), std::string::npos) << text;
  }
}

TEST(HostileConfigEndToEnd, AnInitLuaThatNeverEnds) {
  testing::EndToEnd e2e;
  if (const auto& why = e2e.skip_reason()) GTEST_SKIP() << *why;
  start_show_and_close({"while true do end", "", "init.lua ran longer than 2 s"});
}

TEST(HostileConfigEndToEnd, AnInitLuaThatCallsOsExit) {
  testing::EndToEnd e2e;
  if (const auto& why = e2e.skip_reason()) GTEST_SKIP() << *why;
  start_show_and_close({"os.exit(3)", "", "os.exit is not allowed"});
}

TEST(HostileConfigEndToEnd, AStoredWindowWiderThanTheSystemAllows) {
  testing::EndToEnd e2e;
  if (const auto& why = e2e.skip_reason()) GTEST_SKIP() << *why;
  start_show_and_close(
      {"", R"({"git_window": {"x": 0, "y": 0, "w": 20000, "h": 4294967295}})", ""});
}

// The program's threads that run an init.lua load.
std::size_t loading_threads(pid_t pid) { return testing::threads_named(pid, "init.lua load"); }

// init.lua stuck inside one call that its time limit cannot stop: the window
// still comes up within a few seconds, with the defaults and the message that
// says why, and a later start hands its folder over to it.
TEST(HostileConfigEndToEnd, AnInitLuaStuckInACallStillShowsTheWindowAndTakesAHandOff) {
  testing::EndToEnd e2e;
  if (const auto& why = e2e.skip_reason()) GTEST_SKIP() << *why;
  struct Case {
    const char* name;
    std::string init_lua;
    const char* shot;
  };
  const Case cases[] = {
      {"a backtracking pattern search",
       "local found = string.find(('a'):rep(200), ('a*'):rep(25) .. 'b')\n"
       "return { theme = 'mars' }\n",
       "stuck-init-lua-pattern-search"},
      {"os.execute", "os.execute('sleep 30')\nreturn { theme = 'mars' }\n",
       "stuck-init-lua-os-execute"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::ScratchRepo repo, other;
    repo.commit_file("readme.txt", "hello\n", "first");
    other.commit_file("other.txt", "other\n", "first");
    testing::ConfigFolder config;
    config.write("init.lua", c.init_lua);
    const fs::path err = config.root() / "stderr.txt";

    testing::RunningProgram program;
    ASSERT_TRUE(
        program.start({.args = {repo.path()}, .config_home = config.root(), .stderr_file = err}));
    const std::string title = "^tolvan - " + fs::path(repo.path()).filename().string() + "$";
    ASSERT_TRUE(program.wait_for_window(title, 15s)) << "no window within 15 s";
    ASSERT_FALSE(program.ended()) << read_file(err);
    // init.lua is waited for at most 2 s: the window is drawn while the call
    // still runs (the 30 s sleep, the search that never ends) on its thread.
    ASSERT_TRUE(program.wait_for_mark("first_frame")) << "the window was never drawn";
    EXPECT_EQ(loading_threads(program.pid()), 1u) << "the window waited for init.lua's load";

    // The status message and the default theme's page, for a person to look at.
    EXPECT_TRUE(program.wait_for_mark("history_frame")) << "the first refresh was never drawn";
    const fs::path shot = testing::RunningProgram::shot_path(c.shot);
    const auto image = testing::RunningProgram::screenshot(shot);
    ASSERT_TRUE(image.has_value());
    std::printf("saved %s\n", shot.c_str());
    // The empty part of History shows the default theme's light page, not the
    // dark one init.lua asked for.
    const testing::WindowGeometry g = program.geometry();
    const std::uint8_t* page = image->at(static_cast<std::uint32_t>(g.x + g.width * 3 / 5),
                                         static_cast<std::uint32_t>(g.y + g.height * 4 / 5));
    EXPECT_GT(page[0] + page[1] + page[2], 3 * 200);
    EXPECT_NE(read_file(err).find("tolvan: config error in "), std::string::npos) << read_file(err);
    EXPECT_NE(read_file(err).find(": took longer than 2 s; using defaults\n"), std::string::npos)
        << read_file(err);

    // A later start beside it hands its folder over and ends at once.
    const std::size_t marks = program.marks().size();
    testing::RunningProgram later;
    const fs::path later_err = config.root() / "later-stderr.txt";
    ASSERT_TRUE(later.start({.args = {other.path()},
                             .config_home = config.root(),
                             .stderr_file = later_err,
                             .network_of = program.pid()}));
    EXPECT_EQ(later.wait_exit(10s), 0);
    EXPECT_EQ(read_file(later_err), "");
    const std::string other_title = "^tolvan - " + fs::path(other.path()).filename().string() + "$";
    EXPECT_TRUE(program.wait_for_window(other_title, 10s)) << "the handed folder did not open";
    EXPECT_TRUE(program.wait_for_refresh(marks)) << "the handed folder was never refreshed";
    const fs::path handed =
        testing::RunningProgram::shot_path(std::string(c.shot) + "-handed-over");
    EXPECT_TRUE(testing::RunningProgram::screenshot(handed).has_value());
    std::printf("saved %s\n", handed.c_str());

    // Well short of the 30 s the abandoned command sleeps: the exit does not wait
    // for it. (A sanitizer build's leak check at exit, beside other test
    // programs, has taken over 5 s.)
    program.close();
    EXPECT_EQ(program.wait_exit(10s), 0) << "a close request did not end the program";
    // The user's command of the abandoned load would sleep on; not this test's.
    kill(-program.pid(), SIGKILL);
  }
}

// The listener serves from the moment the port is bound: a later start while
// the first still waits for a stuck init.lua is greeted and answered before the
// first has its event loop, and its folder opens once the window is up.
TEST(HostileConfigEndToEnd, ALaterStartWhileInitLuaIsStuckIsAnsweredBeforeTheWindowExists) {
  testing::EndToEnd e2e;
  if (const auto& why = e2e.skip_reason()) GTEST_SKIP() << *why;
  testing::ScratchRepo repo, other;
  repo.commit_file("readme.txt", "hello\n", "first");
  other.commit_file("other.txt", "other\n", "first");
  testing::ConfigFolder config;
  config.write("init.lua",
               "local found = string.find(('a'):rep(200), ('a*'):rep(25) .. 'b')\n"
               "return { theme = 'mars' }\n");
  testing::RunningProgram program;
  ASSERT_TRUE(program.start({.args = {repo.path()},
                             .config_home = config.root(),
                             .stderr_file = config.root() / "stderr.txt"}));
  ASSERT_TRUE(program.wait_for_mark("listening")) << "the listener never started";

  testing::RunningProgram later;
  const fs::path later_err = config.root() / "later-stderr.txt";
  ASSERT_TRUE(later.start({.args = {other.path()},
                           .config_home = config.root(),
                           .stderr_file = later_err,
                           .network_of = program.pid()}));
  EXPECT_EQ(later.wait_exit(10s), 0);
  EXPECT_EQ(read_file(later_err), "");
  // Answered while the first was still in its wait for init.lua.
  EXPECT_FALSE(program.mark_time("event_loop").has_value())
      << "the later start was answered only once the first had its event loop";

  const std::string other_title = "^tolvan - " + fs::path(other.path()).filename().string() + "$";
  EXPECT_TRUE(program.wait_for_window(other_title, 15s)) << "the handed folder did not open";
  program.close();
  EXPECT_EQ(program.wait_exit(10s), 0);
}

// What the program's marks say of its init.lua loads since the mark `skip`.
struct LoadMarks {
  std::vector<testing::RunningProgram::Mark> marks;

  std::size_t count(std::string_view name) const {
    return static_cast<std::size_t>(
        std::count_if(marks.begin(), marks.end(), [&](const auto& m) { return m.name == name; }));
  }
  // The index of the `nth` (from 0) mark `name`, or marks.size().
  std::size_t index(std::string_view name, std::size_t nth = 0) const {
    for (std::size_t i = 0; i < marks.size(); ++i)
      if (marks[i].name == name && nth-- == 0) return i;
    return marks.size();
  }
  // Whether a configuration was applied at or after `since` and before the first
  // frame of the Git window that began at or after `pressed`: a window that
  // waited for the load in the notice's handler applies before it draws again.
  bool applied_before_frame(std::chrono::nanoseconds since,
                            std::chrono::nanoseconds pressed) const {
    for (const auto& m : marks) {
      if (m.at < since) continue;
      if (m.name == "frame_begin" && m.at >= pressed) return false;
      if (m.name == "config_applied") return true;
    }
    return false;
  }
};

LoadMarks load_marks(const testing::RunningProgram& program, std::size_t skip = 0) {
  std::vector<testing::RunningProgram::Mark> all = program.mark_lines();
  all.erase(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(std::min(skip, all.size())));
  return {std::move(all)};
}

std::chrono::nanoseconds monotonic_now() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
      std::chrono::steady_clock::now().time_since_epoch());
}

std::uint32_t colour_at(const RgbaImage& shot, const testing::WindowGeometry& g, int x, int y) {
  const std::uint8_t* p =
      shot.at(static_cast<std::uint32_t>(g.x + x), static_cast<std::uint32_t>(g.y + y));
  return (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2];
}

// The rightmost pixel of the editor's status line (its bottom 24 px) in a red
// like the theme's conflict colour, which an error or a notice is drawn in; -1
// without one. Long messages reach farther right than short ones.
int red_status_extent(const RgbaImage& shot, const testing::WindowGeometry& g) {
  int extent = -1;
  for (int y = g.height - 22; y < g.height - 2; ++y) {
    for (int x = 4; x < g.width - 4; ++x) {
      const int sx = g.x + x, sy = g.y + y;
      if (sx < 0 || sy < 0 || sx >= static_cast<int>(shot.width) ||
          sy >= static_cast<int>(shot.height))
        continue;
      const std::uint8_t* px =
          shot.at(static_cast<std::uint32_t>(sx), static_cast<std::uint32_t>(sy));
      if (px[0] > px[1] + 50 && px[0] > px[2] + 50) extent = std::max(extent, x);
    }
  }
  return extent;
}

// init.lua stuck in one call for good, saved in the editor, then five other
// texts written to it by another program: the window takes every notice and
// draws the press that follows it without waiting for the load, one thread
// loads in all, and both status lines say that the newer text waits.
TEST(HostileConfigEndToEnd, AStuckInitLuaNeverHoldsTheWindowAndLoadsOneAtATime) {
  testing::EndToEnd e2e;
  if (const auto& why = e2e.skip_reason()) GTEST_SKIP() << *why;
  testing::ScratchRepo repo;
  repo.commit_file("readme.txt", "hello\n", "first");
  testing::ConfigFolder config;
  config.write("init.lua", "return { theme = 'eink' }\n");
  const fs::path err = config.root() / "stderr.txt";
  testing::RunningProgram program;
  ASSERT_TRUE(program.start_git_window({.args = {repo.path()},
                                        .config_home = config.root(),
                                        .env = {{"TOLVAN_SCALE", "1"}},
                                        .stderr_file = err}));
  const std::string git_title = "^tolvan - " + fs::path(repo.path()).filename().string() + "$";
  ASSERT_TRUE(program.wait_for_mark("history_frame")) << "the first refresh was never drawn";
  const testing::WindowGeometry g = program.geometry();
  testing::PaperWindow paper(g, repo.path());
  const MainLayout main = main_layout_rects(paper.w);
  const auto selector_colour = [&](const RgbaImage& shot, const LayoutRect& selector) {
    return colour_at(shot, g, static_cast<int>(selector.x + selector.w - 12),
                     testing::centre(selector.y, selector.h));
  };
  std::optional<RgbaImage> shot =
      testing::RunningProgram::screenshot(testing::RunningProgram::shot_path("stuck-reload-start"));
  ASSERT_TRUE(shot);
  const std::uint32_t active = selector_colour(*shot, main.history_selector);
  ASSERT_NE(selector_colour(*shot, main.file_status_selector), active);

  // The stuck text, saved in the editor.
  program.press(g.width - 3 * 44 - 17, 15);  // the configuration button
  ASSERT_TRUE(program.wait_for_window("^tolvan - init.lua$", 10s)) << "no editor window";
  program.activate();
  ASSERT_TRUE(testing::poll_until(
      [&] { return testing::shell_output("xdotool getactivewindow") == program.window() + "\n"; },
      5s));
  // Shift alone does nothing in the editor: once it is handled, so is the focus.
  ASSERT_TRUE(program.key_drawn("shift"));
  testing::RunningProgram::type(
      "local found = string.find(string.rep(\"a\", 4000), "
      "\"a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*b\")");
  testing::RunningProgram::key("Return");
  const std::size_t before_save = program.marks().size();
  testing::RunningProgram::key("ctrl+s");
  // The save's request, then the watcher's notice of the same write: the
  // window takes the notice while the save's load is stuck, before its 2 s are
  // up and anything is applied.
  ASSERT_TRUE(program.wait_for_marks({"config_request", "config_request", "config_applied"},
                                     before_save, 15s))
      << "the save was never applied";
  {
    const LoadMarks m = load_marks(program, before_save);
    EXPECT_LT(m.index("config_request", 1), m.index("config_applied"))
        << "the window waited for the save's load before it took the next event";
    EXPECT_EQ(m.count("config_load_begin"), 1u);
    EXPECT_LT(m.index("config_load_expired"), m.index("config_applied"))
        << "not the defaults of a load given up on";
  }
  EXPECT_TRUE(testing::poll_until([&] { return loading_threads(program.pid()) == 1; }, 5s));

  // Five other texts written in a row, each followed by a press on the other
  // view's selector, which is drawn before anything is applied.
  ASSERT_TRUE(program.wait_for_window(git_title));
  program.activate();
  for (int k = 1; k <= 5; ++k) {
    SCOPED_TRACE("text " + std::to_string(k));
    const std::size_t requests = load_marks(program).count("config_request");
    config.write("init.lua",
                 "return { theme = 'mars', cursor_blink_ms = " + std::to_string(400 + k) + " }\n");
    ASSERT_TRUE(testing::poll_until(
        [&] { return load_marks(program).count("config_request") > requests; }, 10s))
        << "the change was never noticed";
    const std::chrono::nanoseconds noticed = *program.mark_time("config_request");
    const LayoutRect& selector = k % 2 == 1 ? main.file_status_selector : main.history_selector;
    const std::chrono::nanoseconds pressed = monotonic_now();
    testing::press_centre(program, selector);
    EXPECT_TRUE(testing::poll_until(
        [&] {
          shot = testing::RunningProgram::screenshot(
              testing::RunningProgram::shot_path("stuck-reload-press"));
          return shot && selector_colour(*shot, selector) == active;
        },
        10s, 100ms))
        << "the press was never drawn";
    const LoadMarks m = load_marks(program);
    EXPECT_FALSE(m.applied_before_frame(noticed, pressed))
        << "a configuration was applied before the press was drawn";
  }
  const LoadMarks after = load_marks(program, before_save);
  EXPECT_EQ(after.count("config_load_begin"), 1u) << "a second load began beside the stuck one";
  EXPECT_GE(after.count("config_still_running"), 5u) << "a text waited without a word";
  EXPECT_EQ(loading_threads(program.pid()), 1u);

  // The editor's status line says that the newer text waits: in red, and
  // longer than the notice that the save took too long.
  ASSERT_TRUE(program.wait_for_window("^tolvan - init.lua$"));
  program.activate();
  int extent = -1;
  EXPECT_TRUE(testing::poll_until(
      [&] {
        shot = testing::RunningProgram::screenshot(
            testing::RunningProgram::shot_path("stuck-reload-editor"));
        extent = shot ? red_status_extent(*shot, program.geometry()) : -1;
        return extent > 500;
      },
      5s, 250ms))
      << "the editor's status line does not say that a newer text waits (extent " << extent
      << ", see stuck-reload-editor.png)";

  // Closing ends the program at once, the stuck load with it.
  program.close();
  ASSERT_TRUE(program.wait_for_window(git_title));
  program.close();
  EXPECT_EQ(program.wait_exit(10s), 0) << "a close request did not end the program";
  EXPECT_NE(read_file(err).find(": took longer than 2 s; using defaults\n"), std::string::npos)
      << read_file(err);
}

// A load stuck for a few seconds with a newer text behind it: the defaults
// apply at 2 s, and once the stuck call returns its own result is dropped and
// the newest text is loaded and applied.
TEST(HostileConfigEndToEnd, WhenAStuckLoadEndsTheNewestTextIsApplied) {
  testing::EndToEnd e2e;
  if (const auto& why = e2e.skip_reason()) GTEST_SKIP() << *why;
  testing::ScratchRepo repo;
  repo.commit_file("readme.txt", "hello\n", "first");
  testing::ConfigFolder config;
  config.write("init.lua", "return {}\n");
  testing::RunningProgram program;
  ASSERT_TRUE(program.start_git_window({.args = {repo.path()}, .config_home = config.root()}));
  ASSERT_TRUE(program.wait_for_mark("history_frame")) << "the first refresh was never drawn";
  const std::size_t skip = program.marks().size();

  // Some seconds of backtracking here, far more than 2 s on any machine.
  config.write("init.lua",
               "local found = string.find(string.rep('a', 60), string.rep('a*', 6) .. 'b')\n"
               "return { theme = 'space' }\n");
  ASSERT_TRUE(program.wait_for_marks({"config_load_begin"}, skip, 10s));
  config.write("init.lua", "return { theme = 'forest' }\n");
  config.write("init.lua", "return { theme = 'mars' }\n");
  ASSERT_TRUE(program.wait_for_marks(
      {"config_load_begin", "config_load_expired", "config_applied", "config_still_running"}, skip,
      15s))
      << "the stuck load was not given up on with the newer text waiting";
  ASSERT_TRUE(program.wait_for_marks({"config_load_expired", "config_load_end", "config_load_begin",
                                      "config_load_end", "config_applied"},
                                     skip, 120s))
      << "the newest text was not loaded after the stuck one";
  const LoadMarks m = load_marks(program, skip);
  EXPECT_EQ(m.count("config_load_begin"), 2u) << "forest, never the newest, was loaded";
  EXPECT_EQ(m.count("config_applied"), 2u) << "the stuck load's own result was applied";

  // The newest text's dark page, not the defaults' light one.
  const std::vector<std::string> names = program.marks();
  const std::size_t applied =
      names.rend() - std::find(names.rbegin(), names.rend(), "config_applied");
  ASSERT_TRUE(program.wait_for_marks({"frame_begin", "about_to_wait"}, applied, 10s));
  const testing::WindowGeometry g = program.geometry();
  std::optional<RgbaImage> image;
  EXPECT_TRUE(testing::poll_until(
      [&] {
        image = testing::RunningProgram::screenshot(
            testing::RunningProgram::shot_path("stuck-reload-newest"));
        if (!image) return false;
        const std::uint8_t* page = image->at(static_cast<std::uint32_t>(g.x + g.width * 3 / 5),
                                             static_cast<std::uint32_t>(g.y + g.height * 4 / 5));
        return page[0] + page[1] + page[2] < 3 * 100;
      },
      5s, 250ms))
      << "the newest theme is not drawn (see stuck-reload-newest.png)";
  EXPECT_TRUE(testing::poll_until([&] { return loading_threads(program.pid()) == 0; }, 5s));

  program.close();
  EXPECT_EQ(program.wait_exit(10s), 0) << "a close request did not end the program";
}

// Without a display the program ends with a message and status 1, instead of
// running where nobody can see it while it holds the single-instance port.
TEST(HostileConfigEndToEnd, WithoutADisplayTheProgramEnds) {
  if (!testing::can_use_private_network())
    GTEST_SKIP() << "needs a private network namespace for the single-instance port";
  testing::ConfigFolder config;
  const fs::path err = config.root() / "stderr.txt";
  testing::RunningProgram program;
  {
    testing::ScopedEnv display("DISPLAY", nullptr);
    testing::ScopedEnv wayland("WAYLAND_DISPLAY", nullptr);
    testing::ScopedEnv driver("SDL_VIDEODRIVER", nullptr);
    ASSERT_TRUE(program.start({.config_home = config.root(), .stderr_file = err}));
  }
  EXPECT_EQ(program.wait_exit(10s), 1) << "still running, or ended otherwise";
  EXPECT_NE(read_file(err).find("no display"), std::string::npos) << read_file(err);
}

}  // namespace
}  // namespace tolvan
