// The real program on a scratch repository: its window appears with the
// repository's name in the title, a screenshot of the screen is saved as
// app-end-to-end.png in the build folder for a person to look at, and after the
// program is told to end, session.json holds the tab.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "app/end_to_end.h"
#include "app/session/session.h"
#include "config_test_env.h"
#include "git/scratch_repo.h"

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

  // Give the first refresh time to arrive and be drawn.
  std::this_thread::sleep_for(1500ms);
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

  EXPECT_EQ(testing::read_text(err), "tolvan: bad color for 'bg': \"nope\"\n");
}

}  // namespace
}  // namespace tolvan
