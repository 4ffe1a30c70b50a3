// The real program started with configuration files that once stopped it: an
// init.lua that never ends, is stuck in one call or calls os.exit, and a stored
// window larger than the system allows. Each time the window appears, the
// problem is reported, and the system's close request still ends the program.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "app/end_to_end.h"
#include "config_test_env.h"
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
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(
        program.start({.args = {repo.path()}, .config_home = config.root(), .stderr_file = err}));
    const std::string title = "^tolvan - " + fs::path(repo.path()).filename().string() + "$";
    ASSERT_TRUE(program.wait_for_window(title, 15s)) << "no window within 15 s";
    ASSERT_FALSE(program.ended()) << read_file(err);
    const auto shown = std::chrono::steady_clock::now() - start;
    std::printf("the window showed after %lld ms\n",
                static_cast<long long>(
                    std::chrono::duration_cast<std::chrono::milliseconds>(shown).count()));
    // init.lua is waited for at most 2 s: from its start to its event loop (that
    // wait, then SDL's start-up) the program takes a few seconds, not the 30 s or
    // more the call would. Timed by the program's own marks, so what a busy
    // machine adds in starting a process and mapping a window does not count.
    const std::optional<std::chrono::nanoseconds> began = program.mark_time("main");
    const std::optional<std::chrono::nanoseconds> looping = program.mark_time("event_loop");
    ASSERT_TRUE(began && looping) << "the program wrote no start-up marks";
    std::printf(
        "init.lua and SDL took %lld ms\n",
        static_cast<long long>(
            std::chrono::duration_cast<std::chrono::milliseconds>(*looping - *began).count()));
    EXPECT_LT(*looping - *began, 4s);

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
