// The real program on a scratch repository: its window appears with the
// repository's name in the title, a screenshot of the screen is saved as
// app-end-to-end.png in the build folder for a person to look at, and after the
// program is told to end, session.json holds the tab. Needs an X display with
// xdotool and ImageMagick's import (skipped without them).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "app/session.h"
#include "config_test_env.h"
#include "git/scratch_repo.h"

namespace tolvan {
namespace {

namespace fs = std::filesystem;

bool have(const char* program) {
  return std::system((std::string("command -v ") + program + " >/dev/null 2>&1").c_str()) == 0;
}

TEST(AppEndToEnd, ShowsTheRepositoryAndStoresItsTabOnExit) {
  if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "needs an X display (DISPLAY is unset)";
  if (!have("xdotool") || !have("import")) GTEST_SKIP() << "needs xdotool and import";
  const std::string binary = std::string(TOLVAN_BINARY_DIR) + "/src/main/tolvan";
  ASSERT_TRUE(fs::exists(binary)) << binary;

  testing::ScratchRepo repo;
  repo.commit_file("readme.txt", "hello\n", "first");
  repo.write("readme.txt", "hello again\n");
  testing::ConfigFolder config;

  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    setenv("XDG_CONFIG_HOME", config.root().c_str(), 1);
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    setenv("GIT_CONFIG_NOSYSTEM", "1", 1);
    setenv("GIT_CONFIG_GLOBAL", "/dev/null", 1);
    execl(binary.c_str(), binary.c_str(), repo.path().c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }

  const std::string title = "tolvan - " + fs::path(repo.path()).filename().string();
  const std::string search = "xdotool search --name '^" + title + "$' >/dev/null 2>&1";
  bool shown = false;
  int status = 0;
  bool ended = false;
  for (int i = 0; i < 200 && !shown; ++i) {
    if (waitpid(child, &status, WNOHANG) == child) {
      ended = true;
      break;
    }
    shown = std::system(search.c_str()) == 0;
    if (!shown) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  if (ended && WIFEXITED(status) && WEXITSTATUS(status) == 0)
    GTEST_SKIP() << "another tolvan holds the instance port; this start handed over and ended";
  ASSERT_FALSE(ended) << "the program ended before its window showed";
  if (!shown) {
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    FAIL() << "no window titled \"" << title << "\" within 20 s";
  }
  // Give the first refresh time to arrive and be drawn.
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  const std::string shot = std::string(TOLVAN_BINARY_DIR) + "/app-end-to-end.png";
  EXPECT_EQ(std::system(("import -window root '" + shot + "' >/dev/null 2>&1").c_str()), 0);
  std::printf("saved %s\n", shot.c_str());

  ASSERT_EQ(kill(child, SIGTERM), 0);
  bool exited = false;
  for (int i = 0; i < 100 && !exited; ++i) {
    exited = waitpid(child, &status, WNOHANG) == child;
    if (!exited) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  if (!exited) {
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
  }
  EXPECT_TRUE(exited) << "the program outlived SIGTERM by 5 s";

  const Session session = load_session(config.root() / "tolvan" / "session.json");
  ASSERT_EQ(session.tabs.size(), 1u);
  EXPECT_EQ(fs::path(session.tabs[0]), fs::path(repo.path()));
  EXPECT_EQ(session.active_tab, 0u);
}

}  // namespace
}  // namespace tolvan
