// The diff pane's file and its loads on a worker: what a load is asked for, when
// it is asked for again, that one load runs per tab however fast the selection
// moves, that a result for a selection or tab that has moved on is dropped, and
// how a time-out stops refreshes from running a hung git again.
#include "app/actions/selected_diff.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/actions/repo_tabs.h"
#include "app/actions/worker_jobs.h"
#include "app/input/file_status_press.h"
#include "app/window_harness.h"
#include "app/worker_results.h"
#include "git/refresh.h"
#include "platform/shell/window_events.h"

namespace tolvan {
namespace {

using testing::ScratchRepo;
using testing::WindowHarness;

std::vector<StatusEntry> status_of(const ScratchRepo& repo) {
  const GitResult r = query_status(repo.path());
  EXPECT_TRUE(r.ok);
  return parse_status(r.output);
}

// The loads' answers in tests without git: the pane text names the file asked for.
DiffOutcome named_after(const DiffRequest& r) {
  return {"diff of " + std::string(r.staged ? "staged:" : "unstaged:") + r.path, {}, false};
}

std::vector<std::string> paths_of(const std::vector<DiffRequest>& requests) {
  std::vector<std::string> out;
  for (const DiffRequest& r : requests) out.push_back(r.path);
  return out;
}

// One tab on a made-up folder whose status lists `files` as modified in the work tree.
struct FakeRepoWindow {
  WindowHarness h;
  explicit FakeRepoWindow(const std::vector<std::string>& files,
                          const std::vector<std::string>& folders = {"/r/a"}) {
    h.add_tabs(folders);
    for (const std::string& f : files) h.w.view.status.push_back(StatusEntry{f, U' ', U'M'});
    h.w.view.view_mode = ViewMode::FileStatus;
  }
  RepoView& v() { return h.w.view; }
  void select(const std::string& path, bool staged = false) {
    v().file_selection = FileSelection{{path}, path, 0, staged};
    load_selected_diff(h.w);
  }
  // What the refresh thread would post: the same status again.
  void refresh() {
    refresh_repository_async(h.w);
    RepoSnapshot same;
    same.status = v().status;
    apply_job_result(h.w, GitEvent{GitEvent::RepoLoaded{h.w.folder, std::move(same),
                                                        h.w.last_refresh_sequence}});
  }
};

// Each kind of file is asked for with what the worker needs to read it, and its
// text arrives from real git or the file itself.
TEST(LoadSelectedDiff, AsksForTheFocusedFileWithWhatTheWorkerNeedsToReadIt) {
  ScratchRepo repo;
  repo.commit_file("edited.txt", "one\n", "base");
  repo.commit_file("old_name.txt", "moved content\nover a few lines\nso it reads as a move\n",
                   "base");
  repo.write("edited.txt", "two\n");
  repo.git({"mv", "old_name.txt", "new_name.txt"});
  repo.write("new.txt", "fresh\n");
  WindowHarness h;
  h.add_tabs({repo.path()});
  h.w.view.status = status_of(repo);

  struct Case {
    const char* path;
    bool staged;
    bool untracked;
    const char* original_path;
    const char* shown;
  };
  const Case cases[] = {
      {"edited.txt", false, false, "", "+two"},
      {"new.txt", false, true, "", "+fresh"},
      {"new_name.txt", true, false, "old_name.txt", "rename to new_name.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    h.w.view.diff_scroll = 40;
    h.w.view.file_selection = FileSelection{{c.path}, c.path, 0, c.staged};
    load_selected_diff(h.w);
    ASSERT_EQ(h.jobs.diffs.size(), 1u);
    const DiffRequest& r = h.jobs.diffs.front();
    EXPECT_EQ(r.folder, repo.path());
    EXPECT_EQ(r.path, c.path);
    EXPECT_EQ(r.staged, c.staged);
    EXPECT_EQ(r.untracked, c.untracked);
    EXPECT_EQ(r.original_path, c.original_path);
    // Nothing of the file yet: the pane is empty and back at the top.
    EXPECT_EQ(h.w.view.diff_text, "");
    EXPECT_TRUE(diff_loading(h.w.view));
    EXPECT_EQ(h.w.view.diff_scroll, 0);
    h.finish_diffs();
    EXPECT_FALSE(diff_loading(h.w.view));
    EXPECT_NE(h.w.view.diff_text.find(c.shown), std::string::npos) << h.w.view.diff_text;
  }
}

TEST(LoadSelectedDiff, FetchesAgainOnlyWhenTheFocusOrItsListChangesOrTheKeyIsCleared) {
  FakeRepoWindow f({"a.txt", "b.txt"});
  f.v().status.push_back(StatusEntry{"b.txt", U'M', U' '});
  std::vector<std::string> asked;
  const auto answer = [&](const DiffRequest& r) {
    asked.push_back(std::string(r.staged ? "staged:" : "unstaged:") + r.path);
    return named_after(r);
  };

  f.select("a.txt");
  f.h.finish_diffs(answer);
  f.v().diff_scroll = 30;
  load_selected_diff(f.h.w);  // same key: kept, not fetched, not scrolled back
  EXPECT_TRUE(f.h.jobs.diffs.empty());
  EXPECT_EQ(f.v().diff_scroll, 30);

  f.select("b.txt");
  f.h.finish_diffs(answer);
  EXPECT_EQ(f.v().diff_text, "diff of unstaged:b.txt");
  f.select("b.txt", true);  // the same path in the other list is another diff
  f.h.finish_diffs(answer);
  EXPECT_EQ(f.v().diff_text, "diff of staged:b.txt");
  f.v().diff_key.reset();
  load_selected_diff(f.h.w);
  f.h.finish_diffs(answer);
  EXPECT_EQ(asked, (std::vector<std::string>{"unstaged:a.txt", "unstaged:b.txt", "staged:b.txt",
                                             "staged:b.txt"}));
}

TEST(LoadSelectedDiff, WithoutASelectionNothingChanges) {
  WindowHarness h;
  h.add_tabs({"/r/a"});
  h.w.view.diff_text = "kept";
  h.w.view.diff_key = DiffKey{false, "x", {}};
  load_selected_diff(h.w);
  EXPECT_EQ(h.w.view.diff_text, "kept");
  EXPECT_EQ(h.w.view.diff_key, (DiffKey{false, "x", {}}));
  EXPECT_TRUE(h.jobs.diffs.empty());
}

// The user moved on while git ran: what arrives for the file left behind is
// never shown, and the file now selected is loaded next.
TEST(LoadSelectedDiff, AResultForASelectionThatHasChangedIsDropped) {
  struct Case {
    const char* name;
    std::optional<std::string> then_selected;  // none: the selection is cleared
    std::vector<std::string> loads;
    std::string shown;
  };
  const Case cases[] = {
      {"another file", "b.txt", {"a.txt", "b.txt"}, "diff of unstaged:b.txt"},
      {"the same path in the other list",
       "a.txt staged",
       {"a.txt", "a.txt"},
       "diff of staged:a.txt"},
      {"no file", std::nullopt, {"a.txt"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeRepoWindow f({"a.txt", "b.txt"});
    f.v().status.push_back(StatusEntry{"a.txt", U'M', U' '});
    f.select("a.txt");
    if (!c.then_selected) {
      f.h.w.modifiers = Modifiers::kControl;  // a Ctrl press on the one selected row
      select_status_entry(f.h.w, false, 0);
      ASSERT_FALSE(f.v().file_selection);
    } else if (*c.then_selected == "a.txt staged") {
      f.select("a.txt", true);
    } else {
      f.select(*c.then_selected);
    }
    // The first answer arrives: dropped, and the pane still waits.
    ASSERT_EQ(f.h.jobs.diffs.size(), 1u);
    const DiffRequest first = f.h.jobs.diffs.front();
    f.h.jobs.diffs.clear();
    handle_git_event(f.h.w, GitEvent{GitEvent::DiffLoaded{first, named_after(first)}});
    EXPECT_EQ(f.v().diff_text, "");
    EXPECT_EQ(diff_loading(f.v()), c.then_selected.has_value());
    std::vector<std::string> loads = {first.path};
    for (const DiffRequest& r : f.h.finish_diffs(named_after)) loads.push_back(r.path);
    EXPECT_EQ(loads, c.loads);
    EXPECT_EQ(f.v().diff_text, c.shown);
  }
}

// Presses through a long list while git is slow: one load runs, the one for the
// file the user stopped at waits, and none for the files passed over.
TEST(LoadSelectedDiff, FastSelectionChangesRunOneLoadAtATime) {
  std::vector<std::string> files;
  for (int i = 0; i < 20; ++i) files.push_back("f" + std::to_string(i) + ".txt");
  FakeRepoWindow f(files);
  for (std::size_t row = 0; row < files.size(); ++row) {
    select_status_entry(f.h.w, false, row);
    EXPECT_EQ(f.v().file_selection->focus, files[row]) << "the selection follows every press";
  }
  EXPECT_EQ(paths_of(f.h.jobs.diffs), std::vector<std::string>{"f0.txt"});
  EXPECT_EQ(paths_of(f.h.finish_diffs(named_after)),
            (std::vector<std::string>{"f0.txt", "f19.txt"}));
  EXPECT_EQ(f.v().diff_text, "diff of unstaged:f19.txt");
}

// Results go to the tab that asked, and only the load that tab waits for counts:
// another tab's result carrying this tab's folder is not taken.
TEST(LoadSelectedDiff, EachTabTakesOnlyItsOwnLoadsResult) {
  FakeRepoWindow f({"f.txt"}, {"/r/a", "/r/b"});
  f.select("f.txt");
  const DiffRequest for_a = f.h.jobs.diffs.back();
  select_tab(f.h.w, 1);
  f.v().status = {StatusEntry{"f.txt", U' ', U'M'}};
  f.v().view_mode = ViewMode::FileStatus;
  f.select("f.txt");
  const DiffRequest for_b = f.h.jobs.diffs.back();
  ASSERT_EQ(for_b.folder, "/r/b");
  ASSERT_NE(for_a.sequence, for_b.sequence);

  DiffRequest forged = for_a;
  forged.folder = "/r/b";  // a's load under b's folder
  handle_git_event(f.h.w, GitEvent{GitEvent::DiffLoaded{forged, {"not b's", {}, false}}});
  EXPECT_EQ(f.v().diff_text, "");
  EXPECT_TRUE(diff_loading(f.v()));

  handle_git_event(f.h.w, GitEvent{GitEvent::DiffLoaded{for_a, {"a's diff", {}, false}}});
  EXPECT_EQ(f.v().diff_text, "") << "the live tab is b";
  ASSERT_TRUE(f.h.w.tabs[0].parked);
  EXPECT_EQ(f.h.w.tabs[0].parked->view.diff_text, "a's diff");
  EXPECT_FALSE(diff_loading(f.h.w.tabs[0].parked->view));

  handle_git_event(f.h.w, GitEvent{GitEvent::DiffLoaded{for_b, {"b's diff", {}, false}}});
  EXPECT_EQ(f.v().diff_text, "b's diff");
}

// A refresh asks for the shown file again: its text stays (the pane dims it)
// where the user scrolled to, until the new text replaces it.
TEST(LoadSelectedDiff, TheSameFileAfterARefreshKeepsItsTextAndPlaceUntilTheNewOneArrives) {
  FakeRepoWindow f({"a.txt", "b.txt"});
  f.h.w.surface_width = 1000;
  f.h.w.surface_height = 700;
  std::string long_diff;
  for (int i = 0; i < 200; ++i) long_diff += "+line " + std::to_string(i) + "\n";
  f.select("a.txt");
  f.h.finish_diffs([&](const DiffRequest&) { return DiffOutcome{long_diff, {}, false}; });
  f.v().diff_scroll = 220;

  f.refresh();
  ASSERT_EQ(f.h.jobs.diffs.size(), 1u);
  EXPECT_EQ(f.v().diff_text, long_diff);
  EXPECT_TRUE(diff_loading(f.v()));
  EXPECT_EQ(f.v().diff_scroll, 220);
  f.h.finish_diffs([&](const DiffRequest&) {
    return DiffOutcome{long_diff + "+more\n", {}, false};
  });
  EXPECT_EQ(f.v().diff_text, long_diff + "+more\n");
  EXPECT_EQ(f.v().diff_scroll, 220);

  // A shorter text: the place moves up to its end, not past it.
  f.refresh();
  f.h.finish_diffs([&](const DiffRequest&) { return DiffOutcome{"+one\n", {}, false}; });
  EXPECT_EQ(f.v().diff_scroll, 0);

  // Another file starts empty, at the top.
  f.v().diff_scroll = 10;
  f.select("b.txt");
  EXPECT_EQ(f.v().diff_text, "");
  EXPECT_EQ(f.v().diff_scroll, 0);
}

// A diff that git does not finish in time: the pane says so, refreshes (which
// ask for the file again, also while git still hangs) do not run it again, and
// choosing the file again does.
TEST(LoadSelectedDiff, ADiffPastItsTimeLimitIsRunAgainOnlyWhenChosenAgain) {
  FakeRepoWindow f({"f.txt"});
  const auto too_late = [](const DiffRequest&) {
    return DiffOutcome{{}, std::string(kGitTookTooLong), true};
  };
  select_status_entry(f.h.w, false, 0);
  f.refresh();
  f.refresh();
  EXPECT_EQ(f.h.finish_diffs(too_late).size(), 1u) << "the refreshes while it hung";
  EXPECT_EQ(f.h.w.status_message, "git took too long");
  EXPECT_EQ(f.v().diff_message, "git took too long");
  EXPECT_EQ(f.v().diff_text, "");
  EXPECT_FALSE(diff_loading(f.v()));

  f.refresh();
  EXPECT_TRUE(f.h.jobs.diffs.empty()) << "a refresh does not start the hung git again";

  select_status_entry(f.h.w, false, 0);
  ASSERT_EQ(f.h.jobs.diffs.size(), 1u);
  EXPECT_EQ(f.v().diff_message, "") << "the pane waits for the new answer";
  f.h.finish_diffs(named_after);
  EXPECT_EQ(f.v().diff_text, "diff of unstaged:f.txt");
}

}  // namespace
}  // namespace tolvan
