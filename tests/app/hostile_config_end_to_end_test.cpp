// The real program started with configuration files that once stopped it: an
// init.lua that never ends or calls os.exit, and a stored window larger than
// the system allows. Each time the window appears, the problem is reported,
// and the system's close request still ends the program.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/end_to_end.h"
#include "config_test_env.h"
#include "git/scratch_repo.h"
#include "scoped_env.h"

namespace tolvan {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

using testing::read_text;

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
  ASSERT_FALSE(program.ended()) << "the program ended on its own: " << read_text(err);
  const testing::WindowGeometry g = program.geometry();
  EXPECT_GE(g.x, 0);
  EXPECT_GE(g.y, 0);
  EXPECT_GT(g.width, 1);
  EXPECT_GT(g.height, 1);
  EXPECT_LE(g.x + g.width, 1600);
  EXPECT_LE(g.y + g.height, 1200);

  program.close();
  EXPECT_EQ(program.wait_exit(5s), 0) << "a close request did not end the program";
  const std::string text = read_text(err);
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
  EXPECT_NE(read_text(err).find("no display"), std::string::npos) << read_text(err);
}

}  // namespace
}  // namespace tolvan
