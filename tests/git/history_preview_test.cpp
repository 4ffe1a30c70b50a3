// The history's first rows come before the log query's: git's default order,
// which matches the log query's rows unless commit dates are skewed, and which
// the refresh's snapshot replaces either way. The refresh's other queries wait
// until the preview has been taken.
#include "git/history_preview.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <string>
#include <vector>

#include "git/event_loop.h"
#include "git/refresh.h"
#include "support/poll_until.h"
#include "support/scoped_env.h"
#include "support/scratch_repo.h"
#include "support/stub_git.h"

namespace tolvan {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::ScopedEnv;
using testing::ScratchRepo;
using testing::TestLoop;

std::vector<std::string> subjects(const std::vector<CommitEntry>& commits) {
  std::vector<std::string> out;
  for (const CommitEntry& c : commits) out.push_back(c.subject);
  return out;
}

// A root R, a side branch's B, main's A, and M merging the side branch; each
// committed at its own time (seconds after a fixed epoch).
struct MergeTimes {
  int r, b, a, m;
};
void commit_merge_history(const ScratchRepo& repo, const MergeTimes& t) {
  const auto commit_at = [&](int seconds, const std::string& subject) {
    const std::string date = std::to_string(1600000000 + seconds) + " +0000";
    repo.write(subject, subject + "\n");
    repo.git({"add", "--", subject});
    repo.git_at(date, {"commit", "-q", "-m", subject});
  };
  commit_at(t.r, "R");
  repo.git({"checkout", "-q", "-b", "side"});
  commit_at(t.b, "B");
  repo.git({"checkout", "-q", "-"});
  commit_at(t.a, "A");
  repo.git_at(std::to_string(1600000000 + t.m) + " +0000",
              {"merge", "-q", "--no-ff", "-m", "M", "side"});
}

TEST(HistoryPreview, RowsComeFirstAndTheLogQuerysRowsReplaceThem) {
  struct Case {
    const char* name;
    MergeTimes times;
    std::vector<std::string> preview;
    std::vector<std::string> final_rows;
  };
  const Case cases[] = {
      {"dates in order: the same rows",
       {1000, 2000, 5000, 6000},
       {"M", "A", "B", "R"},
       {"M", "A", "B", "R"}},
      // R is dated after its child B: git's default order shows R first, the log
      // query never shows a parent before its children.
      {"a parent dated after its child",
       {3000, 2000, 5000, 6000},
       {"M", "A", "R", "B"},
       {"M", "A", "B", "R"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchRepo repo;
    commit_merge_history(repo, c.times);
    // A git that leaves a mark when the refresh's status query starts.
    testing::ScratchDir bin;
    const std::string status_mark = bin.str() + "/status-started";
    ScopedEnv path("PATH", testing::path_with_first(testing::make_stub_git(
                               bin, {{"status", "    : >'" + status_mark + "'\n    exec '" +
                                                    testing::real_git() + "' \"$@\""}})));
    TestLoop loop;
    auto refresh = std::async(std::launch::async, [&] {
      refresh_repository(loop.sink(), repo.path(), true, 5, std::nullopt, HistoryPreviews::Yes);
    });
    std::deque<GitEvent> first = loop.wait_for(1);
    ASSERT_EQ(first.size(), 1u);
    auto* preview = std::get_if<GitEvent::HistoryPreview>(&first.front().value);
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->path, repo.path());
    EXPECT_EQ(preview->sequence, 5u);
    EXPECT_EQ(subjects(preview->commits), c.preview);
    // While the preview is held, the refresh's queries wait for it (for up to
    // kPreviewTakenWait, longer than this look).
    EXPECT_FALSE(testing::poll_until([&] { return fs::exists(status_mark); }, 300ms))
        << "the status query ran while the preview was held";
    EXPECT_NE(refresh.wait_for(0s), std::future_status::ready);
    first.clear();  // taken: the hold is let go
    ASSERT_EQ(refresh.wait_for(60s), std::future_status::ready);
    std::deque<GitEvent> rest = loop.channel().drain();
    ASSERT_EQ(rest.size(), 1u);
    const auto* loaded = std::get_if<GitEvent::RepoLoaded>(&rest.front().value);
    ASSERT_NE(loaded, nullptr);
    ASSERT_TRUE(loaded->snapshot && *loaded->snapshot);
    EXPECT_EQ(subjects((*loaded->snapshot)->commits), c.final_rows);
  }
}

TEST(HistoryPreview, NoneWhenTheHistoryIsKnownOrCannotBeRead) {
  struct Case {
    const char* name;
    bool commit;      // the repository has a commit
    bool known_refs;  // the caller shows this history already
  };
  const Case cases[] = {
      {"the caller's history is the repository's", true, true},
      {"a repository without commits", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchRepo repo;
    if (c.commit) repo.commit_file("f", "1\n", "one");
    std::optional<std::string> known;
    if (c.known_refs) known = read_refs_state(repo.path(), true, 10s);
    TestLoop loop;
    refresh_repository(loop.sink(), repo.path(), true, 2, known, HistoryPreviews::Yes);
    std::deque<GitEvent> events = loop.channel().drain();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<GitEvent::RepoLoaded>(events.front().value));
  }
}

}  // namespace
}  // namespace tolvan
