// The real program on a scratch repository: its window appears with the
// repository's name in the title, a screenshot of the screen is saved as
// app-end-to-end.png in the build folder for a person to look at, and after the
// program is told to end, session.json holds the tab. A second start hands its
// folder to the running program, whose name is taken to the last byte.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "app/end_to_end.h"
#include "app/session/session.h"
#include "config_test_env.h"
#include "platform/process.h"
#include "support/scratch_repo.h"

namespace tolvan {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

TEST(AppEndToEnd, ShowsTheRepositoryAndStoresItsTabOnExit) {
  testing::EndToEnd e2e;
  if (const auto& why = e2e.skip_reason()) GTEST_SKIP() << *why;

  testing::ScratchRepo repo;
  repo.commit_file("readme.txt", "hello\n", "first");
  repo.write("readme.txt", "hello again\n");
  testing::ConfigFolder config;

  testing::RunningProgram program;
  ASSERT_TRUE(program.start({.args = {repo.path()}, .config_home = config.root()}));
  const std::string title = "tolvan - " + fs::path(repo.path()).filename().string();
  ASSERT_TRUE(program.wait_for_window("^" + title + "$"))
      << "no window titled \"" << title << "\" within 20 s";
  ASSERT_FALSE(program.ended()) << "the program ended before its window showed";

  EXPECT_TRUE(program.wait_for_mark("history_frame")) << "the first refresh was never drawn";
  const fs::path shot = testing::RunningProgram::shot_path("app-end-to-end");
  EXPECT_TRUE(testing::RunningProgram::screenshot(shot).has_value());
  std::printf("saved %s\n", shot.c_str());

  ASSERT_EQ(kill(program.pid(), SIGTERM), 0);
  EXPECT_TRUE(testing::poll_until([&] { return program.ended(); }, 5s))
      << "the program outlived SIGTERM by 5 s";

  const Session session = load_session(config.root() / "tolvan" / "session.json");
  ASSERT_EQ(session.tabs.size(), 1u);
  EXPECT_EQ(fs::path(session.tabs[0]), fs::path(repo.path()));
  EXPECT_EQ(session.active_tab, 0u);
}

// The system's close request (as the window manager sends it) ends the program
// with status 0.
TEST(AppEndToEnd, CloseRequestEndsTheProgram) {
  testing::EndToEnd e2e;
  if (const auto& why = e2e.skip_reason()) GTEST_SKIP() << *why;

  testing::ScratchRepo repo;
  repo.commit_file("readme.txt", "hello\n", "first");
  testing::ConfigFolder config;

  testing::RunningProgram program;
  ASSERT_TRUE(program.start({.args = {repo.path()}, .config_home = config.root()}));
  ASSERT_TRUE(program.wait_for_window("^tolvan - "));
  ASSERT_FALSE(program.ended());
  program.close();
  EXPECT_EQ(program.wait_exit(5s), 0);
}

// init.lua runs once at start, even though the first refresh starts before the
// window: a warning it raises is written once.
TEST(AppEndToEnd, AnInitLuaWarningIsWrittenOnceAtStart) {
  testing::EndToEnd e2e;
  if (const auto& why = e2e.skip_reason()) GTEST_SKIP() << *why;

  testing::ScratchRepo repo;
  repo.commit_file("readme.txt", "hello\n", "first");
  testing::ConfigFolder config;
  config.write("init.lua", "return { theme = { bg = \"nope\" } }\n");
  const fs::path err = config.root() / "stderr.txt";

  testing::RunningProgram program;
  ASSERT_TRUE(
      program.start({.args = {repo.path()}, .config_home = config.root(), .stderr_file = err}));
  ASSERT_TRUE(program.wait_for_window("^tolvan - "));
  program.close();
  EXPECT_EQ(program.wait_exit(5s), 0);

  EXPECT_EQ(testing::read_file(err), "tolvan: bad color for 'bg': \"nope\"\n");
}

// Runs git in `folder` (which may end in blanks); a failure fails the test.
void git_in(const std::string& folder, std::vector<std::string> args) {
  args.insert(args.begin(), {"-C", folder});
  const ProcessResult r = run_process({"git", args, {}});
  EXPECT_TRUE(r.started && r.exit_code == 0) << r.error << r.err;
}

// Two repositories whose folders differ only in a trailing blank: a second start
// on "twin " while the program shows "twin" hands its folder over, and the
// program opens "twin " as a tab of its own. The screen is saved as
// hand-off-end-to-end.png in the build folder.
TEST(AppEndToEnd, ASecondStartOnAFolderEndingInABlankOpensThatFolder) {
  testing::EndToEnd e2e;
  if (const auto& why = e2e.skip_reason()) GTEST_SKIP() << *why;

  testing::ScratchDir scratch;
  const std::string twin = scratch.str() + "/twin";
  const std::string twin_blank = scratch.str() + "/twin ";
  for (const std::string& folder : {twin, twin_blank}) {
    fs::create_directories(folder);
    git_in(folder, {"init", "-q", "-b", "main"});
    std::ofstream(folder + "/readme.txt") << "in " << folder << "\n";
    git_in(folder, {"add", "readme.txt"});
    git_in(folder,
           {"commit", "-q", "-m", "first in '" + fs::path(folder).filename().string() + "'"});
  }
  testing::ConfigFolder config;

  testing::RunningProgram first;
  ASSERT_TRUE(
      first.start({.args = {twin}, .config_home = config.root(), .env = {{"TOLVAN_SCALE", "1"}}}));
  ASSERT_TRUE(first.wait_for_window("^tolvan - twin$")) << "no window within 20 s";
  ASSERT_FALSE(first.ended());
  ASSERT_TRUE(first.wait_for_mark("history_frame")) << "the first refresh was never drawn";

  // The second start meets the first on the single-instance port, hands over
  // and ends without a window of its own.
  const std::size_t marks = first.marks().size();
  testing::RunningProgram second;
  ASSERT_TRUE(second.start({.args = {twin_blank},
                            .config_home = config.root(),
                            .env = {{"TOLVAN_SCALE", "1"}},
                            .network_of = first.pid()}));
  EXPECT_EQ(second.wait_exit(10s), 0);

  EXPECT_TRUE(testing::poll_until([&] {
    return testing::shell_output("xdotool getwindowname " + first.window()) == "tolvan - twin \n";
  })) << "title: "
      << testing::shell_output("xdotool getwindowname " + first.window());
  EXPECT_TRUE(first.wait_for_refresh(marks)) << "the new tab was never refreshed";
  const fs::path shot = testing::RunningProgram::shot_path("hand-off-end-to-end");
  EXPECT_TRUE(testing::RunningProgram::screenshot(shot).has_value());
  std::printf("saved %s\n", shot.c_str());

  first.close();
  EXPECT_EQ(first.wait_exit(5s), 0);
  const Session session = load_session(config.root() / "tolvan" / "session.json");
  EXPECT_EQ(session.tabs, (std::vector<std::string>{twin, twin_blank}));
  EXPECT_EQ(session.active_tab, 1u);
}

// A stored session with a damaged number in the window's record and two
// repositories whose folders differ only in letter case: the program opens both
// tabs, the window on the screen, and keeps the editor's record. The screen is
// saved as restore-end-to-end.png in the build folder.
TEST(AppEndToEnd, RestoresTabsDifferingInCaseFromASessionWithADamagedNumber) {
  testing::EndToEnd e2e;
  if (const auto& why = e2e.skip_reason()) GTEST_SKIP() << *why;

  testing::ScratchDir scratch;
  const std::string upper = scratch.str() + "/Case";
  const std::string lower = scratch.str() + "/case";
  for (const std::string& folder : {upper, lower}) {
    fs::create_directories(folder);
    git_in(folder, {"init", "-q", "-b", "main"});
    std::ofstream(folder + "/readme.txt") << "in " << folder << "\n";
    git_in(folder, {"add", "readme.txt"});
    git_in(folder, {"commit", "-q", "-m", "first in " + fs::path(folder).filename().string()});
  }
  testing::ConfigFolder config;
  config.write("session.json", R"({"git_window": {"x": -1e308, "y": 0, "w": 1000, "h": 700},
      "config_window": {"x": 100, "y": 100, "w": 700, "h": 500},
      "tabs": [")" + upper + R"(", ")" +
                                   lower + R"("], "active_tab": 1})");

  testing::RunningProgram program;
  ASSERT_TRUE(program.start({.config_home = config.root(), .env = {{"TOLVAN_SCALE", "1"}}}));
  ASSERT_TRUE(program.wait_for_window("^tolvan - case$")) << "no window within 20 s";
  ASSERT_FALSE(program.ended());
  // xdotool's search ignores letter case; the name itself does not.
  EXPECT_EQ(testing::shell_output("xdotool getwindowname " + program.window()), "tolvan - case\n");
  const testing::WindowGeometry g = program.geometry();
  EXPECT_GE(g.x, 0);
  EXPECT_EQ(g.width, 1000);
  EXPECT_TRUE(program.wait_for_mark("history_frame")) << "the first refresh was never drawn";
  const fs::path shot = testing::RunningProgram::shot_path("restore-end-to-end");
  EXPECT_TRUE(testing::RunningProgram::screenshot(shot).has_value());
  std::printf("saved %s\n", shot.c_str());

  program.close();
  EXPECT_EQ(program.wait_exit(5s), 0);
  const Session session = load_session(config.root() / "tolvan" / "session.json");
  EXPECT_EQ(session.tabs, (std::vector<std::string>{upper, lower}));
  EXPECT_EQ(session.active_tab, 1u);
  EXPECT_EQ(session.config_window, (WindowState{100, 100, 700, 500}));
}

}  // namespace
}  // namespace tolvan
