// Worker results applied to their tab: finished jobs (message, busy label, the
// push after a commit, the refresh that follows), numbered refreshes (stale ones
// dropped), routing to a background tab, git going missing, and the whole round
// trip through real worker threads.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/actions/git_actions.h"
#include "app/actions/push_branch.h"
#include "app/actions/repo_tabs.h"
#include "app/actions/worker_jobs.h"
#include "app/window_harness.h"
#include "app/worker_results.h"
#include "git/event_loop.h"
#include "git/refresh.h"
#include "platform/thread_start.h"
#include "support/scoped_env.h"
#include "support/stub_git.h"

namespace tolvan {
namespace {

using testing::ScratchDir;
using testing::ScratchRepo;
using testing::StartedJob;
using testing::StartedRefresh;
using testing::WindowHarness;

GitEvent done(std::string folder, bool ok, std::string message, std::uint64_t job_id = 1) {
  return GitEvent{GitEvent::GitDone{std::move(folder), GitOutcome{ok, std::move(message)}, job_id}};
}

RepoSnapshot snapshot_with_tags(std::vector<std::string> tags) {
  RepoSnapshot s;
  s.tags = std::move(tags);
  return s;
}

GitEvent loaded(std::string folder, std::optional<RepoSnapshot> snap, std::uint64_t sequence) {
  return GitEvent{GitEvent::RepoLoaded{std::move(folder), std::move(snap), sequence}};
}

TEST(GitDone, ShowsTheMessageClearsTheBusyLabelAndRefreshes) {
  struct Case {
    bool ok;
    std::string message;
    std::string shown;
  };
  const Case cases[] = {{true, "", "done"},
                        {false, "", "git action failed"},
                        {false, "fatal: not a git repository", "fatal: not a git repository"},
                        {true, "Already up to date.", "Already up to date."}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    WindowHarness h;
    h.add_tabs({"/r/a"});
    h.finish_refreshes();
    start_git_job(h.w, {{"pull"}});
    const std::size_t refreshes = h.jobs.refreshes.size();
    h.clock.t += std::chrono::seconds(2);
    handle_git_event(h.w, done("/r/a", c.ok, c.message));
    EXPECT_EQ(h.w.status_message, c.shown);
    EXPECT_EQ(h.w.status_message_at, h.clock.t);
    EXPECT_FALSE(h.w.view.busy_label);
    ASSERT_EQ(h.jobs.refreshes.size(), refreshes + 1);
    EXPECT_EQ(h.jobs.refreshes.back().folder, "/r/a");
    EXPECT_TRUE(h.w.view.refreshing);
  }
}

// Refreshes finish in any order: a snapshot older than one already applied is
// dropped, and the spinner stops only with the newest refresh's result.
TEST(RepoLoaded, DropsSnapshotsOlderThanOneAppliedAndStopsRefreshingOnlyWithTheNewest) {
  struct Arrival {
    std::uint64_t sequence;
    bool repository;  // with a snapshot
    std::vector<std::string> tags_after;
    bool refreshing_after;
    bool not_a_repository_after;
  };
  struct Case {
    const char* name;
    std::vector<Arrival> arrivals;
  };
  // Refresh 1 ("old") and refresh 2 ("new") both started.
  const Case cases[] = {
      {"in_order", {{1, true, {"old"}, true, false}, {2, true, {"new"}, false, false}}},
      {"newest_first", {{2, true, {"new"}, false, false}, {1, true, {"new"}, false, false}}},
      {"stale_not_a_repository",
       {{2, true, {"new"}, false, false}, {1, false, {"new"}, false, false}}},
      {"newest_not_a_repository", {{1, true, {"old"}, true, false}, {2, false, {}, false, true}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WindowHarness h;
    h.add_tabs({"/r/a"});
    // Two refreshes under way at once (one tab runs one at a time, but a result
    // must still never put back an older state).
    h.w.view.refreshing = false;
    refresh_repository_async(h.w);
    ASSERT_EQ(h.jobs.refreshes.size(), 2u);
    for (const Arrival& a : c.arrivals) {
      SCOPED_TRACE(a.sequence);
      std::optional<RepoSnapshot> snap;
      if (a.repository) snap = snapshot_with_tags({a.sequence == 1 ? "old" : "new"});
      handle_git_event(h.w, loaded("/r/a", snap, a.sequence));
      EXPECT_EQ(h.w.view.tags, a.tags_after);
      EXPECT_EQ(h.w.view.refreshing, a.refreshing_after);
      EXPECT_EQ(h.w.view.not_a_repository, a.not_a_repository_after);
    }
  }
}

CommitEntry commit(std::string hash, std::vector<std::string> parents) {
  CommitEntry c;
  c.hash = std::move(hash);
  c.subject = c.hash;
  c.parents = std::move(parents);
  return c;
}

std::vector<std::string> hashes(const std::vector<CommitEntry>& commits) {
  std::vector<std::string> out;
  for (const CommitEntry& c : commits) out.push_back(c.hash);
  return out;
}

TEST(HistoryPreview, ShowsRowsUntilItsRefreshReportsAndKeepsTheSelectionByHash) {
  // git's default order with a parent dated after its child ("r" before "b"),
  // then the log query's order.
  const std::vector<CommitEntry> preview_rows = {commit("m", {"a", "b"}), commit("a", {"r"}),
                                                 commit("r", {}), commit("b", {"r"})};
  const std::vector<CommitEntry> final_rows = {commit("m", {"a", "b"}), commit("a", {"r"}),
                                               commit("b", {"r"}), commit("r", {})};
  struct Case {
    const char* name;
    std::uint64_t applied_before;  // a snapshot of this refresh already applied
    bool shown;
  };
  const Case cases[] = {
      {"its refresh has not reported", 0, true},
      {"its refresh already reported", 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WindowHarness h;
    h.add_tabs({"/r/a"});
    ASSERT_EQ(h.jobs.refreshes.size(), 1u);
    RepoSnapshot earlier;
    earlier.commits = {commit("old", {})};
    if (c.applied_before) handle_git_event(h.w, loaded("/r/a", earlier, 1));
    bool released = false;
    auto hold = std::shared_ptr<const void>(&released, [&](const void*) { released = true; });
    handle_git_event(h.w, GitEvent{GitEvent::HistoryPreview{"/r/a", preview_rows, 1, hold}});
    hold.reset();
    EXPECT_EQ(hashes(h.w.view.commits), hashes(c.shown ? preview_rows : earlier.commits));
    EXPECT_EQ(h.w.view.graph_rows.size(), h.w.view.commits.size());
    // A shown preview's refresh waits for the frame that draws it; one not shown
    // lets it go at once.
    EXPECT_EQ(released, !c.shown);
    h.w.drawn_preview_holds.clear();
    EXPECT_TRUE(released);
    if (!c.shown) continue;
    h.w.view.history_selection = "r";
    RepoSnapshot snap;
    snap.commits = final_rows;
    handle_git_event(h.w, loaded("/r/a", snap, 1));
    EXPECT_EQ(hashes(h.w.view.commits), hashes(final_rows));
    EXPECT_EQ(h.w.view.history_selection, std::optional<std::string>("r"));
  }
}

// Two refreshes of one repository: everything changed between them.
RepoSnapshot before_snapshot() {
  RepoSnapshot s;
  s.status = {StatusEntry{"a.txt", U'M', U' '}};
  s.commits.resize(1);
  s.commits[0].hash = "c1";
  s.current_branch = "main";
  s.branches = {{"main", true, false}, {"origin/main", false, true}};
  s.tags = {"v1"};
  s.stashes = {"stash@{0}: WIP on main"};
  s.submodules = {"sub1"};
  s.remotes = {"origin"};
  s.fetch_refspecs = {{"origin", {"+refs/heads/*:refs/remotes/origin/*"}}};
  s.upstream = "origin/main";
  s.ahead = 1;
  s.behind = 2;
  return s;
}

RepoSnapshot after_snapshot() {
  RepoSnapshot s;
  s.status = {StatusEntry{"b.txt", U'A', U' '}};
  s.commits.resize(2);
  s.commits[0].hash = "c2";
  s.commits[0].parents = {"c1"};
  s.commits[1].hash = "c1";
  s.current_branch = "topic";
  s.branches = {{"main", false, false},
                {"topic", true, false},
                {"origin/main", false, true},
                {"origin/topic", false, true}};
  s.tags = {"v2", "v1"};
  s.submodules = {"sub2"};
  s.remotes = {"origin", "up"};
  s.fetch_refspecs = {{"origin", {"+refs/heads/*:refs/remotes/origin/*"}},
                      {"up", {"+refs/heads/*:refs/remotes/up/*"}}};
  s.upstream = "origin/topic";
  s.ahead = 3;
  s.behind = 4;
  return s;
}

// A query that gave no answer (it took too long, git crashed) keeps what the tab
// showed for its part, names itself, and stops the loading; every other part
// takes the new answer.
class UnansweredQuery : public ::testing::TestWithParam<std::size_t> {};

TEST_P(UnansweredQuery, KeepsItsPartAndSaysSo) {
  const auto slot = static_cast<RefreshSlot>(GetParam());
  const RepoSnapshot first = before_snapshot();
  // What the view holds after the second refresh, had every query answered.
  WindowHarness full;
  full.add_tabs({"/r/a"});
  handle_git_event(full.w, loaded("/r/a", first, 1));
  const std::vector<GraphRow> first_rows = full.w.view.graph_rows;
  handle_git_event(full.w, loaded("/r/a", after_snapshot(), 2));
  RepoView expected = full.w.view;
  // The same with one query unanswered: its part of the snapshot is empty.
  RepoSnapshot second = after_snapshot();
  second.unanswered[static_cast<std::size_t>(slot)] = true;
  second.unanswered_message = "git x took too long";
  switch (slot) {
    case RefreshSlot::CurrentBranch:
      second.current_branch.reset();
      for (BranchRef& b : second.branches) b.is_current = false;
      expected.current_branch = "main";
      for (BranchRef& b : expected.branches) b.is_current = b.name == "main";
      break;
    case RefreshSlot::Status:
      second.status.clear();
      second.status_error = "git x took too long";
      expected.status = first.status;
      break;
    case RefreshSlot::Log:
      second.commits.clear();
      second.log_error = "git x took too long";
      expected.commits = first.commits;
      expected.graph_rows = first_rows;
      expected.history_error = "git x took too long";
      break;
    case RefreshSlot::AheadBehind:
      second.ahead = second.behind = 0;
      expected.ahead = 1;
      expected.behind = 2;
      break;
    case RefreshSlot::LocalBranches:
      std::erase_if(second.branches, [](const BranchRef& b) { return !b.is_remote; });
      expected.branches = {
          {"main", false, false}, {"origin/main", false, true}, {"origin/topic", false, true}};
      break;
    case RefreshSlot::RemoteBranches:
      std::erase_if(second.branches, [](const BranchRef& b) { return b.is_remote; });
      expected.branches = {
          {"main", false, false}, {"topic", true, false}, {"origin/main", false, true}};
      break;
    case RefreshSlot::Tags:
      second.tags.clear();
      expected.tags = first.tags;
      break;
    case RefreshSlot::Stashes:
      second.stashes = {};
      expected.stashes = first.stashes;
      break;
    case RefreshSlot::Submodules:
      second.submodules.clear();
      expected.submodules = first.submodules;
      break;
    case RefreshSlot::Remotes:
      second.remotes.clear();
      expected.remotes = first.remotes;
      break;
    case RefreshSlot::Upstream:
      second.upstream.reset();
      expected.upstream = first.upstream;
      break;
    case RefreshSlot::FetchRefspecs:
      second.fetch_refspecs.clear();
      expected.fetch_refspecs = first.fetch_refspecs;
      break;
  }
  WindowHarness h;
  h.add_tabs({"/r/a"});
  handle_git_event(h.w, loaded("/r/a", first, 1));
  refresh_repository_async(h.w);
  handle_git_event(h.w, loaded("/r/a", second, 2));
  const RepoView& v = h.w.view;
  EXPECT_FALSE(v.refreshing) << "no more Loading…";
  EXPECT_EQ(h.w.status_message, "git x took too long");
  EXPECT_EQ(v.status, expected.status);
  EXPECT_EQ(v.commits, expected.commits);
  EXPECT_EQ(v.graph_rows, expected.graph_rows);
  EXPECT_EQ(v.history_error, expected.history_error);
  EXPECT_EQ(v.current_branch, expected.current_branch);
  EXPECT_EQ(v.branches, expected.branches);
  EXPECT_EQ(v.tags, expected.tags);
  EXPECT_EQ(v.stashes, expected.stashes);
  EXPECT_EQ(v.submodules, expected.submodules);
  EXPECT_EQ(v.remotes, expected.remotes);
  EXPECT_EQ(v.fetch_refspecs, expected.fetch_refspecs);
  EXPECT_EQ(v.upstream, expected.upstream);
  EXPECT_EQ(v.ahead, expected.ahead);
  EXPECT_EQ(v.behind, expected.behind);
}

INSTANTIATE_TEST_SUITE_P(EverySlot, UnansweredQuery,
                         ::testing::Range<std::size_t>(0, kRefreshQueryCount));

// A refresh that could not read the repository at all leaves the tab as it was
// and says why; it is never taken for "not a repository".
TEST(RepoLoaded, AFailedRefreshKeepsTheTabAndSaysWhy) {
  for (const bool loaded_before : {true, false}) {
    SCOPED_TRACE(loaded_before ? "after a snapshot" : "first refresh");
    WindowHarness h;
    h.add_tabs({"/r/a"});
    if (loaded_before) {
      handle_git_event(h.w, loaded("/r/a", before_snapshot(), 1));
      refresh_repository_async(h.w);
    }
    GitEvent::RepoLoaded failed{"/r/a", std::unexpected("git was ended by signal 11"),
                                h.w.view.refresh_started};
    handle_git_event(h.w, GitEvent{failed});
    const RepoView& v = h.w.view;
    EXPECT_FALSE(v.refreshing);
    EXPECT_FALSE(v.not_a_repository);
    EXPECT_EQ(h.w.status_message, "git was ended by signal 11");
    EXPECT_EQ(v.load_error, "git was ended by signal 11");
    EXPECT_EQ(v.first_load, !loaded_before) << "the view says it while nothing is shown";
    EXPECT_EQ(v.tags, loaded_before ? before_snapshot().tags : std::vector<std::string>{});
    EXPECT_EQ(v.commits.size(), loaded_before ? 1u : 0u);
    // The next refresh that reads the repository clears it.
    refresh_repository_async(h.w);
    handle_git_event(h.w, loaded("/r/a", after_snapshot(), h.w.view.refresh_started));
    EXPECT_FALSE(h.w.view.load_error);
  }
}

// What the window makes of real refreshes that fail the ways users meet: each is
// named for what it is, and none looks like a clean, empty or missing repository.
TEST(RefreshFailureShown, EachFailureIsNamedAndNothingLooksClean) {
  struct Case {
    const char* name;
    // Makes the folder to open (the repository's own when empty).
    std::function<std::string(ScratchRepo&, std::vector<std::unique_ptr<ScratchRepo>>&)> setup;
    std::vector<std::pair<std::string, std::string>> stub;  // git's subcommands replaced
    std::optional<std::string> message;                     // "fatal: " for git's own words
    bool load_error;
    bool history_error;
    std::size_t commits;
    // Each query's limit: short of a hung stub's 30 s, yet one that the queries
    // which do answer still meet on a loaded machine.
    std::chrono::milliseconds limit = kRefreshQueryTimeLimit;
  };
  const auto same = [](ScratchRepo&, auto&) { return std::string(); };
  const Case cases[] = {
      {"commit_object_missing",
       [](ScratchRepo& r, auto&) {
         r.commit_file("f", "2", "two");
         const std::string head = r.git({"rev-parse", "HEAD"}).out.substr(0, 40);
         std::filesystem::remove(r.sub(".git/objects/" + head.substr(0, 2) + "/" + head.substr(2)));
         return std::string();
       },
       {},
       "fatal: ",
       false,
       true,
       0},
      {"git_ended_by_a_signal",
       same,
       {{"*", "kill -SEGV $$"}},
       "git was ended by signal 11",
       true,
       false,
       0},
      {"bare_repository",
       [](ScratchRepo&, auto& others) {
         return others.emplace_back(std::make_unique<ScratchRepo>(true))->path();
       },
       {},
       "bare repository: no working tree",
       true,
       false,
       0},
      {"no_commit_yet",
       [](ScratchRepo&, auto& others) {
         return others.emplace_back(std::make_unique<ScratchRepo>())->path();
       },
       {},
       std::nullopt,
       false,
       false,
       0},
      {"status_hangs",
       same,
       {{"status", "sleep 30"}},
       "git status took too long",
       false,
       false,
       1,
       std::chrono::milliseconds(2000)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchRepo repo;
    repo.commit_file("f", "1", "one");
    std::vector<std::unique_ptr<ScratchRepo>> others;
    std::string folder = c.setup(repo, others);
    if (folder.empty()) folder = repo.path();
    ScratchDir bin;
    std::optional<testing::ScopedEnv> path;
    if (!c.stub.empty())
      path.emplace("PATH", testing::path_with_first(testing::make_stub_git(bin, c.stub)));
    WindowHarness h;
    h.add_tabs({folder});
    handle_git_event(
        h.w, run_repository_refresh(folder, h.w.all_branches, h.w.view.refresh_started, c.limit));
    const RepoView& v = h.w.view;
    EXPECT_FALSE(v.refreshing);
    EXPECT_FALSE(v.not_a_repository);
    if (!c.message) {
      EXPECT_EQ(h.w.status_message, std::nullopt);
    } else {
      ASSERT_TRUE(h.w.status_message);
      EXPECT_EQ(h.w.status_message->rfind(*c.message, 0), 0u) << *h.w.status_message;
    }
    EXPECT_EQ(v.load_error.has_value(), c.load_error);
    if (c.load_error) {
      EXPECT_EQ(v.load_error, h.w.status_message);
    }
    EXPECT_EQ(v.history_error.has_value(), c.history_error);
    if (c.history_error) {
      EXPECT_EQ(v.history_error->rfind("fatal: ", 0), 0u) << *v.history_error;
    }
    EXPECT_EQ(v.commits.size(), c.commits);
  }
}

// A branch without a commit has no row in the history, and a history that could
// not be read has none at all: neither is a ref "not in loaded history". A branch
// that has commits, but none loaded, still says so.
TEST(RepoLoaded, TheFirstLoadSaysNotInLoadedHistoryOnlyForALoadedHistory) {
  struct Case {
    const char* name;
    bool unborn;
    std::optional<std::string> log_error;
    std::size_t other_commits;  // commits loaded that the current branch is not on
    std::optional<std::string> message;
  };
  const Case cases[] = {
      {"new_repository", true, std::nullopt, 0, std::nullopt},
      {"orphan_branch_beside_others", true, std::nullopt, 2, std::nullopt},
      {"history_unreadable", false, "fatal: bad object HEAD", 0, "fatal: bad object HEAD"},
      {"branch_older_than_the_loaded_history", false, std::nullopt, 2,
       "main: not in loaded history"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WindowHarness h;
    h.add_tabs({"/r/a"});
    RepoSnapshot s;
    s.current_branch = "main";
    s.unborn_branch = c.unborn;
    s.log_error = c.log_error;
    for (std::size_t i = 0; i < c.other_commits; ++i) {
      CommitEntry commit;
      commit.hash = "h" + std::to_string(i);
      commit.refs = {"other"};
      s.commits.push_back(commit);
    }
    handle_git_event(h.w, loaded("/r/a", s, h.w.view.refresh_started));
    EXPECT_EQ(h.w.status_message, c.message);
    EXPECT_EQ(h.w.view.history_error, c.log_error);
  }
}

TEST(RepoLoaded, FillsTheListsAndOneGraphRowPerCommit) {
  WindowHarness h;
  h.add_tabs({"/r/a"});
  RepoSnapshot s;
  s.status = {StatusEntry{"f.txt", U'M', U' '}};
  s.commits.resize(2);
  s.commits[0].hash = "b";
  s.commits[0].parents = {"a"};
  s.commits[1].hash = "a";
  s.branches = {BranchRef{"main", true, false}};
  s.remotes = {"origin"};
  s.current_branch = "main";
  s.upstream = "origin/main";
  s.ahead = 2;
  s.behind = 1;
  handle_git_event(h.w, loaded("/r/a", s, 1));
  const RepoView& v = h.w.view;
  EXPECT_EQ(v.status, s.status);
  EXPECT_EQ(v.commits, s.commits);
  EXPECT_EQ(v.graph_rows.size(), 2u);
  EXPECT_EQ(v.max_lanes, 1u);
  EXPECT_EQ(v.branches, s.branches);
  EXPECT_EQ(v.remotes, s.remotes);
  EXPECT_EQ(v.current_branch, "main");
  EXPECT_EQ(v.upstream, "origin/main");
  EXPECT_EQ(v.ahead, 2u);
  EXPECT_EQ(v.behind, 1u);
  EXPECT_FALSE(v.first_load);
  EXPECT_FALSE(v.refreshing);
}

// A refresh after which the repository's refs have not moved keeps the history
// on screen (its rows, graph and selected commit) and shows the work tree as it
// is now; the refresh after a new commit reads the history again, and the view
// gives each refresh the refs state of the history it shows.
TEST(RepoLoaded, UnmovedRefsKeepTheHistoryAndAMovedOneReloadsIt) {
  ScratchRepo repo;
  repo.commit_file("f", "1", "one");
  repo.commit_file("f", "2", "two");
  WindowHarness h;
  h.add_tabs({repo.path()});
  const RepoView& v = h.w.view;
  // Runs the refresh the view asked for last, as its worker would.
  const auto run_started = [&] {
    ASSERT_FALSE(h.jobs.refreshes.empty());
    const StartedRefresh r = h.jobs.refreshes.back();
    EXPECT_EQ(r.known_refs, v.history_refs);
    handle_git_event(h.w,
                     run_repository_refresh(r.folder, r.all_branches, r.sequence, r.known_refs));
  };
  run_started();
  ASSERT_EQ(v.commits.size(), 2u);
  ASSERT_TRUE(v.history_refs);
  h.w.view.history_selection = v.commits[1].hash;
  const std::vector<CommitEntry> commits = v.commits;
  const std::vector<GraphRow> graph = v.graph_rows;
  const std::optional<std::string> refs = v.history_refs;
  // The dates on screen age while the history is kept ("1 second ago" here
  // stands for a date read long ago): the kept rows take git's dates of now.
  for (CommitEntry& c : h.w.view.commits) c.date = "1 second ago";

  repo.write("f", "changed");
  refresh_repository_async(h.w);
  run_started();
  EXPECT_EQ(v.status, (std::vector<StatusEntry>{StatusEntry{"f", U' ', U'M'}}));
  EXPECT_EQ(v.commits, commits);
  EXPECT_EQ(v.graph_rows, graph);
  EXPECT_EQ(v.history_refs, refs);
  EXPECT_EQ(v.history_selection, commits[1].hash);
  EXPECT_EQ(v.history_error, std::nullopt);

  repo.commit_file("f", "3", "three");
  refresh_repository_async(h.w);
  run_started();
  ASSERT_EQ(v.commits.size(), 3u);
  EXPECT_EQ(v.commits[0].subject, "three");
  EXPECT_EQ(v.graph_rows.size(), 3u);
  EXPECT_NE(v.history_refs, refs);
  EXPECT_TRUE(v.status.empty());
  EXPECT_EQ(v.history_selection, commits[1].hash);
}

struct RoutingCase {
  const char* name;
  PathStyle style;
  std::string tab_a;         // the background tab's folder
  std::string event_folder;  // the folder the result names
  bool applies;
};

void PrintTo(const RoutingCase& c, std::ostream* os) { *os << c.name; }

class BackgroundResultTest : public ::testing::TestWithParam<RoutingCase> {};

// A fetch finishing in a background tab: the message names that tab, the active
// tab, its view and the commit field stay as they are, and the refresh that
// follows runs for the background tab, its spinner parked with that tab.
TEST_P(BackgroundResultTest, AppliesToTheMatchingTabAndPrefixesItsMessage) {
  const RoutingCase& c = GetParam();
  WindowHarness h;
  h.w.path_style = c.style;
  h.add_tabs({c.tab_a, "/r/b"});
  start_git_job(h.w, {{"fetch"}});  // a's job
  select_tab(h.w, 1);
  h.field.value = "typing in b";
  h.w.view.history_scroll = 77;
  start_git_job(h.w, {{"push"}});  // b's own job keeps running
  h.finish_refreshes();
  const std::size_t refreshes = h.jobs.refreshes.size();

  handle_git_event(h.w, done(c.event_folder, true, "From origin"));

  EXPECT_EQ(h.w.active_tab, 1u);
  EXPECT_EQ(h.w.folder, "/r/b");
  EXPECT_EQ(h.field.value, "typing in b");
  EXPECT_EQ(h.w.view.history_scroll, 77);
  EXPECT_EQ(h.w.view.busy_label, "Pushing…");
  ASSERT_TRUE(h.w.tabs[0].parked);
  const RepoView& a = h.w.tabs[0].parked->view;
  if (c.applies) {
    EXPECT_EQ(h.w.status_message, "a: From origin");
    EXPECT_FALSE(a.busy_label);
    EXPECT_TRUE(a.refreshing);
    ASSERT_EQ(h.jobs.refreshes.size(), refreshes + 1);
    EXPECT_EQ(h.jobs.refreshes.back().folder, c.tab_a);
  } else {
    EXPECT_FALSE(h.w.status_message);
    EXPECT_EQ(a.busy_label, "Fetching…");
    EXPECT_EQ(h.jobs.refreshes.size(), refreshes);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Folders, BackgroundResultTest,
    ::testing::Values(
        RoutingCase{"same_folder", PathStyle::Posix, "/r/a", "/r/a", true},
        RoutingCase{"trailing_slash", PathStyle::Posix, "/r/a", "/r/a//", true},
        RoutingCase{"windows_case_and_slashes", PathStyle::Windows, "C:\\R\\a", "c:/r/A/", true},
        RoutingCase{"posix_case_is_another_folder", PathStyle::Posix, "/r/a", "/r/A", false},
        RoutingCase{"closed_tab", PathStyle::Posix, "/r/a", "/r/gone", false}),
    [](const auto& info) { return std::string(info.param.name); });

// A job's message tells of its own tab: after a switch to another tab it does
// not stand beside that tab's spinner as if that tab were fetching, and it is
// back when its tab is. A background tab's result names its tab and shows on
// any tab, as does a message of the window's own.
TEST(StatusLine, ATabsMessageStaysWithItsTab) {
  WindowHarness h;
  h.add_tabs({"/r/small", "/r/curl"});
  h.finish_refreshes();
  start_git_job(h.w, {{"fetch", "--all"}});
  EXPECT_EQ(status_line_text(h.w), "Fetching…");
  handle_git_event(h.w, done("/r/small", true, "Fetching origin"));
  h.finish_refreshes();
  EXPECT_EQ(status_line_text(h.w), "Fetching origin");

  cycle_tab(h.w, false);  // Ctrl+Tab to curl, whose first refresh runs
  ASSERT_EQ(h.w.folder, "/r/curl");
  ASSERT_TRUE(h.w.view.refreshing);
  EXPECT_EQ(status_line_text(h.w), "Loading…");
  h.finish_refreshes();
  EXPECT_EQ(status_line_text(h.w), std::nullopt);

  cycle_tab(h.w, false);
  h.finish_refreshes();
  EXPECT_EQ(status_line_text(h.w), "Fetching origin");

  // small fetches again; curl is shown when it ends.
  start_git_job(h.w, {{"fetch", "--all"}});
  cycle_tab(h.w, false);
  h.finish_refreshes();
  EXPECT_EQ(status_line_text(h.w), std::nullopt) << "small's busy label stays with small";
  handle_git_event(h.w, done("/r/small", true, "Fetching origin"));
  EXPECT_EQ(status_line_text(h.w), "small: Fetching origin");
  cycle_tab(h.w, false);
  EXPECT_EQ(status_line_text(h.w), "small: Fetching origin");

  show_window_message(h.w, "init.lua: bad");
  cycle_tab(h.w, false);
  EXPECT_EQ(status_line_text(h.w), "init.lua: bad");
}

// The message's prefix names a tab whose folder holds a line feed as the tab's
// label does, so the status line stays one line.
TEST(BackgroundResult, ThePrefixShowsControlCharactersAsEscapes) {
  WindowHarness h;
  h.add_tabs({"/r/a\nb", "/r/c"});
  start_git_job(h.w, {{"fetch"}});
  select_tab(h.w, 1);
  h.finish_refreshes();
  handle_git_event(h.w, done("/r/a\nb", true, "From origin"));
  EXPECT_EQ(h.w.status_message, "a\\nb: From origin");
}

TEST(BackgroundResult, ARefreshLeavesTheStatusMessageAndActiveViewAlone) {
  WindowHarness h;
  h.add_tabs({"/r/a", "/r/b"});
  select_tab(h.w, 1);
  h.w.view.tags = {"b-tag"};
  show_message(h.w, "earlier");
  const auto at = h.w.status_message_at;
  // Tab a's first refresh (number 1) comes back while b is shown.
  handle_git_event(h.w, loaded("/r/a", snapshot_with_tags({"a-tag"}), 1));
  EXPECT_EQ(h.w.status_message, "earlier");
  EXPECT_EQ(h.w.status_message_at, at);
  EXPECT_EQ(h.w.view.tags, std::vector<std::string>{"b-tag"});
  ASSERT_TRUE(h.w.tabs[0].parked);
  EXPECT_EQ(h.w.tabs[0].parked->view.tags, std::vector<std::string>{"a-tag"});
  EXPECT_FALSE(h.w.tabs[0].parked->view.refreshing);
  select_tab(h.w, 0);
  EXPECT_EQ(h.w.view.tags, std::vector<std::string>{"a-tag"});
}

TEST(GitMissing, StopsEverySpinnerAndNoRefreshStartsAfterwards) {
  WindowHarness h;
  h.add_tabs({"/r/a", "/r/b"});
  start_git_job(h.w, {{"fetch"}});
  select_tab(h.w, 1);
  start_git_job(h.w, {{"pull"}});
  ASSERT_TRUE(h.w.view.refreshing);
  handle_git_event(h.w, GitEvent{GitEvent::GitMissing{}});
  EXPECT_TRUE(h.w.git_missing);
  EXPECT_FALSE(h.w.view.refreshing);
  EXPECT_FALSE(h.w.view.busy_label);
  EXPECT_FALSE(h.w.tabs[0].parked->view.refreshing);
  EXPECT_FALSE(h.w.tabs[0].parked->view.busy_label);
  const std::size_t refreshes = h.jobs.refreshes.size();
  select_tab(h.w, 0);
  EXPECT_EQ(h.jobs.refreshes.size(), refreshes);
}

// The push after a commit runs only on the commit job's own successful result.
TEST(PushAfterCommit, RunsOnlyOnTheCommitJobsOwnSuccess) {
  struct Case {
    const char* name;
    std::uint64_t done_id;
    bool ok;
    bool pushes;
    std::optional<std::uint64_t> pending_after;
  };
  const std::uint64_t commit_id = 2;
  const Case cases[] = {
      {"commit_succeeded", commit_id, true, true, std::nullopt},
      {"commit_failed", commit_id, false, false, std::nullopt},
      {"another_job_first", 1, true, false, commit_id},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WindowHarness h;
    h.add_tabs({"/r/a"});
    h.w.view.current_branch = "main";
    h.w.view.upstream = "origin/main";
    h.w.view.remotes = {"origin"};
    start_git_job(h.w, {{"fetch"}});
    h.w.view.push_pending = start_git_job(h.w, {{"commit", "-m", "x"}});
    ASSERT_EQ(h.w.view.push_pending, commit_id);
    handle_git_event(h.w, done("/r/a", c.ok, "", c.done_id));
    const bool pushed = h.jobs.jobs.size() == 3;
    EXPECT_EQ(pushed, c.pushes);
    if (pushed) {
      EXPECT_EQ(h.jobs.jobs.back().lines, std::vector<CommandLine>{{"push"}});
    }
    EXPECT_EQ(h.w.view.push_pending, c.pending_after);
  }
}

TEST(PushCurrentBranch, BuildsTheLineFromUpstreamRemotesAndBranch) {
  struct Case {
    const char* name;
    std::optional<std::string> upstream;
    std::vector<std::string> remotes;
    std::optional<std::string> branch;
    std::optional<std::string> remote;
    bool set_upstream;
    std::optional<CommandLine> line;
    std::optional<std::string> message;
  };
  const Case cases[] = {
      {"upstream_exists", "origin/main", {"origin"}, "main", {}, false, CommandLine{"push"}, {}},
      {"no_upstream_prefers_origin",
       {},
       {"fork", "origin"},
       "main",
       {},
       false,
       CommandLine{"push", "-u", "origin", "main"},
       {}},
      {"upstreams_remote_listed",
       "fork/main",
       {"origin", "fork"},
       "main",
       {},
       true,
       CommandLine{"push", "-u", "fork", "main"},
       {}},
      // The upstream's remote is the one whose refspecs produce it. up/stream/main
      // is produced by up/stream (its main) and by up (its stream/main): no
      // remote is the upstream's, so the default is taken.
      {"upstream_two_remotes_produce",
       "up/stream/main",
       {"origin", "up", "up/stream"},
       "main",
       {},
       true,
       CommandLine{"push", "-u", "origin", "main"},
       {}},
      {"upstream_of_a_remote_holding_a_slash",
       "up/stream/main",
       {"origin", "up/stream"},
       "main",
       {},
       true,
       CommandLine{"push", "-u", "up/stream", "main"},
       {}},
      // mirror stores its branches as theirs/...: the upstream's name does not
      // begin with its remote's.
      {"upstream_stored_under_another_name",
       "theirs/main",
       {"origin", "mirror"},
       "main",
       {},
       true,
       CommandLine{"push", "-u", "mirror", "main"},
       {}},
      {"upstream_of_the_shorter_remote",
       "up/main",
       {"origin", "up", "up/stream"},
       "main",
       {},
       true,
       CommandLine{"push", "-u", "up", "main"},
       {}},
      {"chosen_remote_with_upstream",
       "origin/main",
       {"origin", "fork"},
       "main",
       "fork",
       false,
       CommandLine{"push", "fork", "main"},
       {}},
      {"first_remote_otherwise",
       "gone/main",
       {"b", "a"},
       "main",
       {},
       true,
       CommandLine{"push", "-u", "b", "main"},
       {}},
      {"no_remotes", {}, {}, "main", {}, false, {}, "no remotes configured"},
      {"detached_head", {}, {"origin"}, {}, {}, false, {}, "no branch to push"},
      // Names git would read as options never reach it: git lets a repository
      // have a current branch "--force" and a remote "--mirror".
      {"branch_reads_as_option", {}, {"origin"}, "--force", {}, false, {}, "invalid name: --force"},
      {"default_remote_reads_as_option",
       {},
       {"--mirror"},
       "main",
       {},
       false,
       {},
       "invalid name: --mirror"},
      {"chosen_remote_reads_as_option",
       "origin/main",
       {"origin", "-x"},
       "main",
       "-x",
       false,
       {},
       "invalid name: -x"},
      {"upstream_push_passes_no_name", "-x/main", {"-x"}, "-y", {}, false, CommandLine{"push"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WindowHarness h;
    h.add_tabs({"/r/a"});
    h.w.view.upstream = c.upstream;
    h.w.view.remotes = c.remotes;
    h.w.view.current_branch = c.branch;
    if (c.branch) {
      h.w.view.branches = {
          {*c.branch, true, false, c.upstream ? "refs/remotes/" + *c.upstream : std::string()}};
    }
    for (const std::string& remote : c.remotes) {
      const std::string stored = remote == "mirror" ? "theirs" : remote;
      h.w.view.fetch_refspecs.push_back({remote, {"+refs/heads/*:refs/remotes/" + stored + "/*"}});
    }
    push_current_branch(h.w, c.remote, c.set_upstream);
    if (c.line) {
      ASSERT_EQ(h.jobs.jobs.size(), 1u);
      EXPECT_EQ(h.jobs.jobs[0].lines, std::vector<CommandLine>{*c.line});
    } else {
      EXPECT_TRUE(h.jobs.jobs.empty());
    }
    EXPECT_EQ(h.w.status_message, c.message);
  }
}

TEST(RetainListed, KeepsOnlyListedEntriesInTheirOrder) {
  std::vector<std::string> list{"c", "a", "x", "b", "a"};
  retain_listed(list, {"a", "b", "c"});
  EXPECT_EQ(list, (std::vector<std::string>{"c", "a", "b", "a"}));
}

// The whole road through real worker threads: open a repository, git names its
// top folder and the tab opens, its first refresh arrives; a job runs, its result
// starts the refresh that shows it.
TEST(WorkerRoundTrip, JobResultAndTheRefreshAfterItReachTheView) {
  ScratchRepo repo;
  repo.commit_file("a.txt", "a\n", "first");
  std::filesystem::create_directories(repo.sub("deep"));
  testing::TestLoop loop;
  ThreadJobStarter threads;
  WindowHarness h(/*real_git=*/true);
  h.w.git_events = loop.sink();
  h.w.ports.jobs = &threads;

  open_repository(h.w, repo.sub("deep"));
  EXPECT_TRUE(h.w.tabs.empty());
  auto events = loop.wait_for(1);
  ASSERT_EQ(events.size(), 1u);
  handle_git_event(h.w, std::move(events[0]));
  EXPECT_EQ(h.tab_folders(), std::vector<std::string>{repo.path()});
  events = loop.wait_for(2);
  ASSERT_EQ(events.size(), 1u);
  handle_git_event(h.w, std::move(events[0]));
  EXPECT_FALSE(h.w.view.refreshing);
  EXPECT_FALSE(h.w.view.not_a_repository);
  ASSERT_EQ(h.w.view.commits.size(), 1u);
  EXPECT_EQ(h.w.view.commits[0].subject, "first");
  EXPECT_EQ(h.w.view.current_branch, "main");

  start_git_job(h.w, {{"tag", "v1"}});
  EXPECT_EQ(h.w.view.busy_label, "Tagging…");
  events = loop.wait_for(3);
  ASSERT_EQ(events.size(), 1u);
  handle_git_event(h.w, std::move(events[0]));
  EXPECT_EQ(h.w.status_message, "done");
  EXPECT_FALSE(h.w.view.busy_label);
  EXPECT_TRUE(h.w.view.refreshing);
  events = loop.wait_for(4);
  ASSERT_EQ(events.size(), 1u);
  handle_git_event(h.w, std::move(events[0]));
  EXPECT_EQ(h.w.view.tags, std::vector<std::string>{"v1"});
  EXPECT_FALSE(h.w.view.refreshing);
}

// Work the window starts that gets no thread fails like any other run: the
// status line says so, nothing is left spinning or waiting, a commit's message
// comes back to its field, and the same work starts again once threads come.
TEST(WorkerRoundTrip, WorkWithoutAThreadIsShownAndTheWindowGoesOn) {
  ScratchRepo repo;
  repo.commit_file("a.txt", "a\n", "first");
  repo.write("a.txt", "changed\n");
  repo.git({"add", "a.txt"});
  testing::TestLoop loop;
  ThreadJobStarter threads;
  WindowHarness h(/*real_git=*/true);
  h.w.git_events = loop.sink();
  h.w.ports.jobs = &threads;
  std::size_t posted = 0;
  // Applies the next event, which a start without a thread posts at once.
  const auto apply_next = [&] {
    std::deque<GitEvent> events = loop.wait_for(++posted);
    ASSERT_EQ(events.size(), 1u);
    handle_git_event(h.w, std::move(events[0]));
  };

  // A folder's lookup: no tab, no "Opening…" left behind.
  fail_next_thread_starts();
  open_repository(h.w, repo.path());
  EXPECT_TRUE(h.w.tabs.empty());
  EXPECT_TRUE(h.w.opening.empty());
  EXPECT_EQ(h.w.status_message, "failed to spawn thread");
  open_repository(h.w, repo.path());
  apply_next();  // the lookup
  ASSERT_EQ(h.tab_folders(), std::vector<std::string>{repo.path()});
  apply_next();  // the first refresh
  ASSERT_EQ(h.w.view.commits.size(), 1u);

  // A refresh: the lists stay, nothing keeps loading.
  fail_next_thread_starts();
  refresh_repository_async(h.w);
  apply_next();
  EXPECT_FALSE(h.w.view.refreshing);
  EXPECT_EQ(h.w.status_message, "failed to spawn thread");
  EXPECT_EQ(h.w.view.commits.size(), 1u);

  // A commit: no commit, the message back in its field, no spinner.
  h.field.value = "second";
  fail_next_thread_starts();
  commit_changes(h.w);
  apply_next();
  EXPECT_EQ(h.w.status_message, "failed to spawn thread");
  EXPECT_FALSE(h.w.view.busy_label);
  EXPECT_EQ(h.field.value, "second");
  EXPECT_EQ(repo.git({"rev-list", "--count", "HEAD"}).out, "1\n");
  apply_next();  // the refresh after every job
  EXPECT_FALSE(h.w.view.refreshing);

  // And with a thread the same commit is made.
  commit_changes(h.w);
  apply_next();
  ASSERT_TRUE(h.w.status_message);
  EXPECT_TRUE(h.w.status_message->starts_with("[main ")) << *h.w.status_message;
  EXPECT_EQ(repo.git({"rev-list", "--count", "HEAD"}).out, "2\n");
  apply_next();  // its refresh, so no worker outlives the loop
}

}  // namespace
}  // namespace tolvan
