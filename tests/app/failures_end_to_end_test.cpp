// The real program on repositories git cannot show as usual: a history with a
// missing commit object, a bare repository, and a git that crashes. Each says
// what it is, in words of its own, where the data would be; never an empty,
// clean-looking view or "Not a git repository". The screens are saved as
// failure-*.png in the build folder for a person to look at.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/end_to_end.h"
#include "app/layout/main_layout.h"
#include "app/paper_window.h"
#include "config_test_env.h"
#include "git/refresh.h"
#include "platform/unicode.h"
#include "support/scratch_repo.h"
#include "support/stub_git.h"

namespace tolvan {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::RunningProgram;
using testing::WindowGeometry;

// The columns from the first to the last pixel of the rectangle [x0, x1) × [y0,
// y1) of the window whose colour is not the rectangle's most common one: the
// width of a line of text drawn there, or 0.
int ink_width(const RgbaImage& shot, const WindowGeometry& g, int x0, int y0, int x1, int y1) {
  std::map<std::uint32_t, int> counts;
  const auto colour = [&](int x, int y) {
    const std::uint8_t* p =
        shot.at(static_cast<std::uint32_t>(g.x + x), static_cast<std::uint32_t>(g.y + y));
    return (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2];
  };
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) ++counts[colour(x, y)];
  std::uint32_t background = 0;
  int most = -1;
  for (const auto& [c, n] : counts)
    if (n > most) most = n, background = c;
  int first = x1, last = x0 - 1;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x)
      if (colour(x, y) != background) first = std::min(first, x), last = std::max(last, x);
  return last >= first ? last - first + 1 : 0;
}

struct FailureCase {
  const char* name;
  // Makes the folder to open from a repository with one commit.
  std::function<std::string(testing::ScratchRepo&,
                            std::vector<std::unique_ptr<testing::ScratchRepo>>&)>
      setup;
  std::vector<std::pair<std::string, std::string>> stub;  // git's subcommands replaced
  // What the main area says; none: git's own words for the history, as the
  // program's refresh reads them.
  std::optional<std::string> text;
};

TEST(FailuresEndToEnd, EachFailureIsSaidWhereTheDataWouldBe) {
  testing::EndToEnd e2e;
  if (const auto& why = e2e.skip_reason()) GTEST_SKIP() << *why;
  const FailureCase cases[] = {
      {"broken-history",
       [](testing::ScratchRepo& r, auto&) {
         r.commit_file("f", "2", "two");
         const std::string head = r.git({"rev-parse", "HEAD"}).out.substr(0, 40);
         fs::remove(r.sub(".git/objects/" + head.substr(0, 2) + "/" + head.substr(2)));
         return r.path();
       },
       {},
       std::nullopt},
      {"bare-repository",
       [](testing::ScratchRepo&, auto& others) {
         return others.emplace_back(std::make_unique<testing::ScratchRepo>(true))->path();
       },
       {},
       "bare repository: no working tree"},
      {"git-crashes",
       [](testing::ScratchRepo& r, auto&) { return r.path(); },
       {{"*", "kill -SEGV $$"}},
       "git was ended by signal 11"},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    testing::ScratchRepo repo;
    repo.commit_file("f", "1", "one");
    std::vector<std::unique_ptr<testing::ScratchRepo>> others;
    const std::string folder = c.setup(repo, others);
    testing::ScratchDir bin;
    std::string path_prefix;
    if (!c.stub.empty()) path_prefix = testing::make_stub_git(bin, c.stub);
    testing::ConfigFolder config;
    RunningProgram program;
    ASSERT_TRUE(program.start_git_window({.args = {folder},
                                          .config_home = config.root(),
                                          .env = {{"TOLVAN_SCALE", "1"}},
                                          .path_prefix = path_prefix}));
    const WindowGeometry g = program.geometry();

    // The same window on paper: where its main area is, and what git says.
    testing::PaperWindow paper(g, folder);
    std::string text;
    if (c.text) {
      text = *c.text;
    } else {
      const GitEvent event = run_repository_refresh(folder, paper.w.all_branches, 1);
      const auto* loaded = std::get_if<GitEvent::RepoLoaded>(&event.value);
      ASSERT_TRUE(loaded && loaded->snapshot && *loaded->snapshot &&
                  (*loaded->snapshot)->log_error);
      text = *(*loaded->snapshot)->log_error;
    }
    const LayoutRect main = main_layout_rects(paper.w).main_area;

    // The message is one line centred in the main area, 40% down, once the first
    // refresh has come back.
    const fs::path shot_path = RunningProgram::shot_path(std::string("failure-") + c.name);
    const int line_top = static_cast<int>(main.y + 0.4f * main.h);
    const float expected = 7.8f * static_cast<float>(count_chars(text));
    int width = 0;
    const auto measure = [&] {
      const std::optional<RgbaImage> shot = RunningProgram::screenshot(shot_path);
      if (!shot) return false;
      width = ink_width(*shot, g, static_cast<int>(main.x) + 2, line_top - 2,
                        static_cast<int>(main.x + main.w) - 12, line_top + 21);
      return width > 0.85f * expected;
    };
    // Pictures are taken only once a refresh has ended: each costs the machine
    // a screen's worth of encoding and decoding, which on a busy one held back
    // the very refresh they were waiting for.
    EXPECT_TRUE(program.wait_for_marks({"refresh_end", "frame_begin"}))
        << "no refresh ended and was followed by a frame within 20 s";
    testing::poll_until(measure, 10s, 250ms);
    std::printf("saved %s\n", shot_path.c_str());
    EXPECT_GT(width, 0.85f * expected) << "\"" << text << "\" is not in the main area";
    EXPECT_LT(width, 1.05f * expected + 4) << "more than \"" << text << "\" in the main area";
    program.close();
    EXPECT_EQ(program.wait_exit(5s), 0);
  }
}

}  // namespace
}  // namespace tolvan
