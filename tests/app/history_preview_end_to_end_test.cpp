// The real program on a repository whose log query git holds: History shows its
// rows before that query ends (screenshot history-preview-held.png in the build
// folder), and the refresh ends when the held query is let go. (That the other
// queries wait for the drawn rows is shown without a window, in the git and
// worker tests: here a slow start may outlast the wait's limit.)
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/end_to_end.h"
#include "config_test_env.h"
#include "support/scratch_repo.h"
#include "support/stub_git.h"

namespace tolvan {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::RunningProgram;

TEST(HistoryPreviewEndToEnd, RowsAreDrawnWhileTheLogQueryIsHeld) {
  testing::EndToEnd e2e;
  if (const auto& why = e2e.skip_reason()) GTEST_SKIP() << *why;
  testing::ScratchRepo repo;
  for (const char* subject : {"first", "second", "third"})
    repo.commit_file("notes.txt", std::string(subject) + "\n", subject);
  testing::ScratchDir bin;
  testing::ConfigFolder config;
  // A git that holds the date-ordered log query while the gate file exists, as
  // git's whole-history walk does on a large repository.
  const std::string gate = bin.str() + "/hold-log";
  std::ofstream(gate).close();
  const std::string wrapper =
      testing::make_stub_git(bin, {{"log",
                                    "    case \" $* \" in *' --date-order '*)\n"
                                    "      while [ -e '" +
                                        gate +
                                        "' ]; do sleep 0.05; done ;;\n"
                                        "    esac\n"
                                        "    exec '" +
                                        testing::real_git() + "' \"$@\""}});
  RunningProgram program;
  ASSERT_TRUE(
      program.start({.args = {repo.path()}, .config_home = config.root(), .path_prefix = wrapper}));
  ASSERT_TRUE(program.wait_for_window("^tolvan - "));
  EXPECT_TRUE(program.wait_for_mark("history_rows_frame", 15s))
      << "History drew no rows while the log query was held";
  const fs::path shot = RunningProgram::shot_path("history-preview-held");
  EXPECT_TRUE(RunningProgram::screenshot(shot));
  std::printf("saved %s\n", shot.c_str());
  std::vector<std::string> marks = program.marks();
  EXPECT_EQ(std::count(marks.begin(), marks.end(), "refresh_end"), 0);
  EXPECT_EQ(std::count(marks.begin(), marks.end(), "history_frame"), 0)
      << "a frame was marked as the finished refresh's while the log query was held";

  fs::remove(gate);
  EXPECT_TRUE(program.wait_for_mark("refresh_end", 15s));
  program.close();
  EXPECT_EQ(program.wait_exit(5s), 0);
}

}  // namespace
}  // namespace tolvan
