// The real program on a repository whose folder's name is not UTF-8 (a 0xFF
// byte): opened from the command line, handed over by a later start, and
// restored from session.json, it gets its tab each time, and a press on the
// stage box of its changed file stages that file, which proves git ran in that
// very folder. The name is drawn with U+FFFD; the folder keeps its bytes. The
// screens are saved as folder-bytes-*.png in the build folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/end_to_end.h"
#include "app/layout/file_status_layout.h"
#include "app/layout/main_layout.h"
#include "app/paper_window.h"
#include "app/session/session.h"
#include "config_test_env.h"
#include "platform/process.h"
#include "support/scratch_repo.h"

namespace tolvan {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

using testing::press_centre;
using testing::read_file;

// The window's title for the folder: its name with the byte drawn as U+FFFD.
constexpr char kTitle[] = "tolvan - bad\xEF\xBF\xBDname\n";

// Runs git in `folder`; a failure fails the test.
std::string git_in(const std::string& folder, std::vector<std::string> args) {
  args.insert(args.begin(), {"-C", folder});
  const ProcessResult r = run_process({"git", args, {}});
  EXPECT_TRUE(r.started && r.exit_code == 0) << r.error << r.err;
  return r.out;
}

// A repository in <scratch>/bad\xFFname with one committed file changed in the
// working tree.
struct BadNameRepo {
  testing::ScratchDir scratch;
  std::string folder = scratch.str() + "/bad\xFFname";

  BadNameRepo() {
    fs::create_directories(folder);
    git_in(folder, {"init", "-q", "-b", "main"});
    std::ofstream(folder + "/readme.txt") << "one\n";
    git_in(folder, {"add", "readme.txt"});
    git_in(folder, {"commit", "-q", "-m", "first"});
    std::ofstream(folder + "/readme.txt") << "two\n";
  }

  std::string staged() const { return git_in(folder, {"diff", "--cached", "--name-only"}); }
};

std::string title_of(const testing::RunningProgram& program) {
  return testing::shell_output("xdotool getwindowname " + program.window());
}

// With the folder's tab active and its first refresh drawn: File Status, then
// the stage box of the one changed file. Where to press comes from the window's
// own layout for this size and this repository.
void stage_through_the_window(testing::RunningProgram& program, const BadNameRepo& repo,
                              const std::string& shot_name) {
  EXPECT_EQ(title_of(program), kTitle);
  program.activate();
  const testing::WindowGeometry g = program.geometry();
  testing::PaperWindow paper(g, repo.folder);
  paper.load(false);
  paper.w.view.view_mode = ViewMode::FileStatus;
  const MainLayout main = main_layout_rects(paper.w);
  const FileStatusLayout files = layout_file_status(paper.w);

  std::size_t marks = program.marks().size();
  press_centre(program, main.file_status_selector);
  EXPECT_TRUE(program.wait_for_marks({"frame_begin"}, marks)) << "File Status was never drawn";
  marks = program.marks().size();
  press_centre(program, file_row_box(files.unstaged_list, 0, 0, paper.w.scale));
  EXPECT_TRUE(testing::poll_until([&] { return repo.staged() == "readme.txt\n"; }, 10s))
      << "staged: " << repo.staged();
  EXPECT_TRUE(program.wait_for_refresh(marks)) << "no refresh after the job";

  const fs::path shot = testing::RunningProgram::shot_path(shot_name);
  EXPECT_TRUE(testing::RunningProgram::screenshot(shot).has_value());
  std::printf("saved %s\n", shot.c_str());
}

// After the program has ended, session.json still names the folder by its bytes.
void expect_stored(const testing::ConfigFolder& config, const BadNameRepo& repo) {
  const Session session = load_session(config.root() / "tolvan" / "session.json");
  EXPECT_NE(std::find(session.tabs.begin(), session.tabs.end(), repo.folder), session.tabs.end())
      << read_file(config.root() / "tolvan" / "session.json");
}

TEST(FolderBytesEndToEnd, FromTheCommandLine) {
  testing::EndToEnd e2e;
  if (const auto& why = e2e.skip_reason()) GTEST_SKIP() << *why;
  BadNameRepo repo;
  testing::ConfigFolder config;
  const fs::path err = config.root() / "stderr.txt";

  testing::RunningProgram program;
  ASSERT_TRUE(program.start({.args = {repo.folder},
                             .config_home = config.root(),
                             .env = {{"TOLVAN_SCALE", "1"}},
                             .stderr_file = err}));
  ASSERT_TRUE(program.wait_for_window("^tolvan - bad"))
      << "no tab for the folder: " << read_file(err);
  ASSERT_TRUE(program.wait_for_mark("history_frame")) << "the first refresh was never drawn";
  stage_through_the_window(program, repo, "folder-bytes-command-line");

  program.close();
  EXPECT_EQ(program.wait_exit(5s), 0);
  expect_stored(config, repo);
  EXPECT_EQ(read_file(err), "");
}

TEST(FolderBytesEndToEnd, HandedOverByALaterStart) {
  testing::EndToEnd e2e;
  if (const auto& why = e2e.skip_reason()) GTEST_SKIP() << *why;
  BadNameRepo repo;
  testing::ScratchRepo plain;
  plain.commit_file("plain.txt", "plain\n", "plain");
  testing::ConfigFolder config;
  const fs::path err = config.root() / "stderr.txt";

  testing::RunningProgram first;
  ASSERT_TRUE(first.start({.args = {plain.path()},
                           .config_home = config.root(),
                           .env = {{"TOLVAN_SCALE", "1"}},
                           .stderr_file = err}));
  ASSERT_TRUE(first.wait_for_window("^tolvan - " + fs::path(plain.path()).filename().string()))
      << read_file(err);
  ASSERT_TRUE(first.wait_for_mark("history_frame")) << "the first refresh was never drawn";

  const std::size_t marks = first.marks().size();
  const fs::path second_err = config.root() / "second-stderr.txt";
  testing::RunningProgram second;
  ASSERT_TRUE(second.start({.args = {repo.folder},
                            .config_home = config.root(),
                            .stderr_file = second_err,
                            .network_of = first.pid()}));
  EXPECT_EQ(second.wait_exit(10s), 0) << read_file(second_err);
  EXPECT_TRUE(testing::poll_until([&] { return title_of(first) == kTitle; }))
      << "no tab for the folder; title: " << title_of(first);
  ASSERT_TRUE(first.wait_for_refresh(marks)) << "the new tab was never refreshed";
  stage_through_the_window(first, repo, "folder-bytes-hand-off");

  first.close();
  EXPECT_EQ(first.wait_exit(5s), 0);
  expect_stored(config, repo);
  EXPECT_EQ(read_file(err) + read_file(second_err), "");
}

TEST(FolderBytesEndToEnd, RestoredFromTheSession) {
  testing::EndToEnd e2e;
  if (const auto& why = e2e.skip_reason()) GTEST_SKIP() << *why;
  BadNameRepo repo;
  testing::ConfigFolder config;
  // The folder as session.json stores a name that is not UTF-8: its bytes in hex.
  std::string hex;
  for (const unsigned char c : repo.folder) {
    static constexpr char kDigits[] = "0123456789abcdef";
    hex += kDigits[c >> 4];
    hex += kDigits[c & 0xF];
  }
  config.write("session.json", R"({"tabs": [{"hex": ")" + hex + R"("}], "active_tab": 0})");
  const fs::path err = config.root() / "stderr.txt";

  testing::RunningProgram program;
  ASSERT_TRUE(program.start(
      {.config_home = config.root(), .env = {{"TOLVAN_SCALE", "1"}}, .stderr_file = err}));
  ASSERT_TRUE(program.wait_for_window("^tolvan - bad"))
      << "no tab for the folder: " << read_file(err);
  ASSERT_TRUE(program.wait_for_mark("history_frame")) << "the first refresh was never drawn";
  stage_through_the_window(program, repo, "folder-bytes-restored");

  program.close();
  EXPECT_EQ(program.wait_exit(5s), 0);
  expect_stored(config, repo);
  EXPECT_EQ(read_file(err), "");
}

}  // namespace
}  // namespace tolvan
