// The real program with a git that never returns on one subcommand: the window
// still ends on a close request, and no hung git outlives it.
#include <dirent.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/end_to_end.h"
#include "config_test_env.h"
#include "git/scratch_repo.h"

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
  DIR* proc = ::opendir("/proc");
  if (!proc) return 0;
  while (const dirent* e = ::readdir(proc)) {
    if (std::atoi(e->d_name) <= 0) continue;
    std::ifstream in(std::string("/proc/") + e->d_name + "/cmdline", std::ios::binary);
    const std::string cmdline((std::istreambuf_iterator<char>(in)),
                              std::istreambuf_iterator<char>());
    if (cmdline.rfind(wanted, 0) != 0) continue;
    std::ifstream stat(std::string("/proc/") + e->d_name + "/stat");
    std::string pid, name, state;
    stat >> pid >> name >> state;
    if (state != "Z") ++found;
  }
  ::closedir(proc);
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
  EXPECT_TRUE(testing::poll_until([&] { return p.hung_gits_now() == 1; }, 10s))
      << "the refresh's log query never started";
  // Focus changes ask for refreshes; the tab still runs only the one.
  for (int i = 0; i < 3; ++i) {
    testing::RunningProgram::run("xdotool windowminimize --sync " + p.program.window());
    p.program.activate();
  }
  std::this_thread::sleep_for(500ms);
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
  std::this_thread::sleep_for(1500ms);  // the first refresh lists the changed file
  p.program.press(56, 100);             // "File Status" in the side panel
  std::this_thread::sleep_for(500ms);
  p.program.press(259, 420);  // the changed file, first row of Unstaged
  EXPECT_TRUE(testing::poll_until([&] { return p.hung_gits_now() == 1; }, 3s))
      << "the diff never started";

  // The window waits for the diff up to its time limit, then handles the close.
  const auto asked = std::chrono::steady_clock::now();
  p.program.close();
  EXPECT_EQ(p.program.wait_exit(14s), 0) << "the close request did not end the program";
  EXPECT_LT(std::chrono::steady_clock::now() - asked, 14s);
  EXPECT_TRUE(testing::poll_until([&] { return p.hung_gits_now() == 0; }, 3s))
      << "the hung diff outlived the program";
}

}  // namespace
}  // namespace tolvan
