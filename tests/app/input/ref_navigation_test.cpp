// Presses on the side panel and the History table, jump_to_ref's selection and
// scroll, and where a folder's first snapshot leaves the History view; the last
// suite runs against scratch repositories, so the names the rows carry are the
// names git decorates commits with.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/actions/worker_jobs.h"
#include "app/input/ref_navigation.h"
#include "app/layout/side_panel_rows.h"
#include "app/session/session.h"
#include "app/window_harness.h"
#include "app/worker_results.h"
#include "git/refresh.h"
#include "git/runner.h"

namespace tolvan {
namespace {

using testing::ScratchRepo;
using testing::StartedJob;
using testing::WindowHarness;

// `count` commits, newest first, hashes "c0", "c1", ...; `refs` puts names on rows.
std::vector<CommitEntry> commits(
    std::size_t count, const std::vector<std::pair<std::size_t, std::string>>& refs = {}) {
  // Entries are value-initialized, so only the hash and the names set here differ between rows.
  // Each row index in `refs` must be below `count`, because `out[row]` is not bounds-checked.
  std::vector<CommitEntry> out(count);
  for (std::size_t i = 0; i < count; ++i) out[i].hash = "c" + std::to_string(i);
  // Several pairs may name one row, and they append in the given order. For example, {{60,
  // "main"}, {60, "origin/main"}} gives row 60 the refs ["main", "origin/main"].
  for (const auto& [row, name] : refs) out[row].refs.push_back(name);
  return out;
}

// The row of the commit selected in History, if it is loaded.
std::optional<std::size_t> selected_row(const GitWindowState& w) {
  // The test only reads the selection through this, so a hash that names no loaded commit reads
  // the same as having no selection.
  return commit_row(w.view.commits, w.view.history_selection);
}

// The harness's window is 1000 × 700 at scale 1: History rows start at 82 + 27 and
// 700 − 82 − 27 = 591 px of them are visible.
constexpr float kVisible = 591;

// One jump scenario: the window scale, the number of commits, the names put on rows and the name
// to jump to. The expected selected row and the History scroll are in pixels.
struct JumpCase {
  const char* name;
  float scale;
  std::size_t count;
  std::vector<std::pair<std::size_t, std::string>> refs;
  std::string target;
  std::optional<std::size_t> selected;  // none: not found
  float scroll;
};

// The scroll puts the row's top 40% of the way down the visible rows, clamped to [0, count × 22 −
// 591]. Row 50: 1100 − 236.4 = 863.6. Row 5: 110 − 236.4 < 0 gives 0. Row 99: 2178 − 236.4 =
// 1941.6 > 1609 gives 1609. With 10 rows, 220 < 591, so the upper bound is 0 too.
TEST(JumpToRef, SelectsTheNewestCommitWithTheNameAndScrollsItFortyPercentDown) {
  // In newest_of_two, row 40 wins over row 70 because lower rows are newer. The scale-two row
  // gives 2200 − 472.8 = 1727.2.
  const JumpCase cases[] = {
      {"near_the_top_stays_at_zero", 1, 100, {{5, "dev"}}, "dev", 5, 0},
      {"middle", 1, 100, {{50, "dev"}}, "dev", 50, 50 * 22 - 0.4f * kVisible},
      {"near_the_end_stops_at_the_last_row", 1, 100, {{99, "dev"}}, "dev", 99, 100 * 22 - kVisible},
      {"short_history_never_scrolls", 1, 10, {{9, "dev"}}, "dev", 9, 0},
      {"newest_of_two", 1, 100, {{70, "v1"}, {40, "v1"}}, "v1", 40, 40 * 22 - 0.4f * kVisible},
      {"second_ref_of_a_commit",
       1,
       100,
       {{60, "main"}, {60, "origin/main"}},
       "origin/main",
       60,
       60 * 22 - 0.4f * kVisible},
      // 2000 × 1400 at scale 2: 1400 − 164 − 54 = 1182 px of rows, 44 px each.
      {"scale_two", 2, 100, {{50, "dev"}}, "dev", 50, 50 * 44 - 0.4f * 1182},
  };
  for (const JumpCase& c : cases) {
    SCOPED_TRACE(c.name);
    WindowHarness h;
    h.w.scale = c.scale;
    // The surface is scaled with the scale so that the window is always 1000 × 700 logical px. At
    // scale 2, every offset doubles: 164 = 2 × 82 and 54 = 2 × 27.
    h.w.surface_width = static_cast<std::uint32_t>(1000 * c.scale);
    h.w.surface_height = static_cast<std::uint32_t>(700 * c.scale);
    h.add_tabs({"/r/a"});
    h.w.view.commits = commits(c.count, c.refs);
    h.w.view.view_mode = ViewMode::FileStatus;  // a jump always shows History
    jump_to_ref(h.w, c.target);
    EXPECT_EQ(selected_row(h.w), c.selected);
    EXPECT_EQ(h.w.view.view_mode, ViewMode::History);
    // The tolerance absorbs the float rounding of products such as 0.4f × 591.
    EXPECT_NEAR(h.w.view.history_scroll, c.scroll, 1e-2);
    // A jump that finds its name sets no status message.
    EXPECT_FALSE(h.w.status_message);
  }
}

TEST(JumpToRef, ANameOnNoLoadedCommitLeavesTheViewAndSaysSo) {
  struct Case {
    const char* name;
    std::string target;
  };
  // Matching is by the whole name and is case-sensitive. "Main" misses "main", and "origin" is
  // only a prefix of "origin/main".
  const Case cases[] = {
      {"older_than_the_loaded_history", "v0.1"},
      {"case_differs", "Main"},
      {"part_of_a_name", "origin"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WindowHarness h;
    h.add_tabs({"/r/a"});
    h.w.view.commits = commits(40, {{3, "main"}, {3, "origin/main"}});
    h.w.view.view_mode = ViewMode::FileStatus;
    // The selection, scroll and view mode are preset to values a jump would change, so that a
    // failed jump can be seen leaving them alone.
    h.w.view.history_selection = "c7";
    h.w.view.history_scroll = 33;
    h.draw_frame();
    // The clock moves on after the frame, so status_message_at must be the time of the failed jump
    // itself.
    h.clock.t += std::chrono::seconds(5);
    jump_to_ref(h.w, c.target);
    EXPECT_EQ(h.w.status_message, c.target + ": not in loaded history");
    EXPECT_EQ(h.w.status_message_at, h.clock.t);
    EXPECT_TRUE(h.w.redraw_pending);
    EXPECT_EQ(h.w.view.view_mode, ViewMode::FileStatus);
    EXPECT_EQ(h.w.view.history_selection, "c7");
    EXPECT_EQ(h.w.view.history_scroll, 33);
  }
}

// A view with an entry or two in every section. Rows, from y = 154 at 22 px:
//  0 BRANCHES  1 dev  2 main  3 REMOTES  4 origin/feature  5 TAGS  6 v1.0  7 -x
//  8 STASHES  9 stash@{0}  10 garbled  11 SUBMODULES  12 lib/core
void fill_view(RepoView& v) {
  // By the row map above, origin/feature lands under REMOTES, not BRANCHES. That follows from the
  // third field, which only it sets.
  v.branches = {{"dev", false, false}, {"main", true, false}, {"origin/feature", false, true}};
  v.tags = {"v1.0", "-x"};
  // Only the first line carries a "stash@{0}" reference before its colon. The "garbled line" row
  // (row 10) has none, and the press table expects it to do nothing.
  v.stashes = {"stash@{0}: WIP on main: abc", "garbled line"};
  v.submodules = {"lib/core"};
  // These refs give the jump targets: dev at row 10, origin/feature at 20 and v1.0 at 30. main is
  // on the newest row.
  v.commits = commits(50, {{0, "main"}, {10, "dev"}, {20, "origin/feature"}, {30, "v1.0"}});
  v.commits[30].tags = {"v1.0"};
}

// Returns the vertical middle of a side-panel row at scale 1 with no scroll. The list starts at
// 154, with 22 px rows plus half a row. For example, row 4 gives 154 + 88 + 11 = 253.
float row_y(std::size_t row) { return 154 + 22.0f * static_cast<float>(row) + 11; }

// Describes a press on a side-panel row and everything it is expected to leave behind. Where
// history_row is none, the History selection stays empty.
struct PressCase {
  const char* name;
  std::size_t row;
  bool double_press;
  std::optional<SideSelection> selection;   // after the press
  std::optional<std::size_t> history_row;   // after the press
  std::vector<CommandLine> jobs;            // started by the press
  std::optional<std::string> apply_dialog;  // the stash the Apply stash dialog opened for
  std::optional<std::string> message;
};

TEST(ClickSidePanel, EachKindOfRow) {
  // Presses that must do nothing are recognised by this selection surviving them.
  const SideSelection before{SideKind::LocalBranch, "main"};
  // A single press on a branch, remote or tag selects it and jumps. A double press starts one
  // checkout. Remote and tag checkouts use the full refs/remotes/ or refs/tags/ name, and the
  // trailing "--" makes git read the name as a revision. The name "-x" is refused before any job
  // starts.
  const PressCase cases[] = {
      {"branch_jumps", 1, false, SideSelection{SideKind::LocalBranch, "dev"}, 10, {}, {}, {}},
      // The first press of the double press has jumped already.
      {"branch_double_checks_out",
       1,
       true,
       SideSelection{SideKind::LocalBranch, "dev"},
       std::nullopt,
       {{"checkout", "dev", "--"}},
       {},
       {}},
      {"remote_jumps",
       4,
       false,
       SideSelection{SideKind::RemoteBranch, "origin/feature"},
       20,
       {},
       {},
       {}},
      {"remote_double_checks_out_the_whole_remote_tracking_ref",
       4,
       true,
       SideSelection{SideKind::RemoteBranch, "origin/feature"},
       std::nullopt,
       {{"checkout", "refs/remotes/origin/feature", "--"}},
       {},
       {}},
      {"tag_jumps", 6, false, SideSelection{SideKind::Tag, "v1.0"}, 30, {}, {}, {}},
      {"tag_double_checks_out",
       6,
       true,
       SideSelection{SideKind::Tag, "v1.0"},
       std::nullopt,
       {{"checkout", "refs/tags/v1.0", "--"}},
       {},
       {}},
      {"name_read_as_option_never_reaches_git",
       7,
       true,
       SideSelection{SideKind::Tag, "-x"},
       std::nullopt,
       {},
       {},
       "invalid name: -x"},
      {"stash_selects",
       9,
       false,
       SideSelection{SideKind::Stash, "stash@{0}"},
       std::nullopt,
       {},
       {},
       {}},
      {"stash_double_offers_to_apply",
       9,
       true,
       SideSelection{SideKind::Stash, "stash@{0}"},
       std::nullopt,
       {},
       {"stash@{0}"},
       {}},
      {"stash_line_without_reference_is_inert", 10, true, before, std::nullopt, {}, {}, {}},
      {"submodule_selects",
       12,
       false,
       SideSelection{SideKind::Submodule, "lib/core"},
       std::nullopt,
       {},
       {},
       {}},
      {"below_the_last_row", 13, true, before, std::nullopt, {}, {}, {}},
      {"far_below", 400, false, before, std::nullopt, {}, {}, {}},
  };
  for (const PressCase& c : cases) {
    SCOPED_TRACE(c.name);
    WindowHarness h;
    h.add_tabs({"/r/a"});
    fill_view(h.w.view);
    h.w.view.side_selection = before;
    // Only jobs started after this count belongs to the press.
    const std::size_t jobs_before = h.jobs.jobs.size();
    click_side_panel(h.w, row_y(c.row), c.double_press);
    EXPECT_EQ(h.w.view.side_selection, c.selection);
    EXPECT_EQ(selected_row(h.w), c.history_row);
    std::vector<CommandLine> started;
    // Every job the press starts must run in the tab's folder. Their command lines are flattened
    // in start order.
    for (std::size_t i = jobs_before; i < h.jobs.jobs.size(); ++i) {
      EXPECT_EQ(h.jobs.jobs[i].folder, "/r/a");
      for (const CommandLine& line : h.jobs.jobs[i].lines) started.push_back(line);
    }
    EXPECT_EQ(started, c.jobs);
    if (c.apply_dialog) {
      ASSERT_TRUE(h.w.view.dialog);
      EXPECT_EQ(h.w.view.dialog->kind, DialogKind::ApplyStash);
      EXPECT_EQ(h.w.view.dialog->payload, c.apply_dialog);
    } else {
      EXPECT_FALSE(h.w.view.dialog);
    }
    EXPECT_EQ(h.w.status_message, c.message);
    // No press in this table lands on a header, so all five sections stay unfolded.
    EXPECT_EQ(h.w.view.layout.collapsed, (std::array<bool, 5>{}));
  }
}

TEST(ClickSidePanel, ScrolledAndScaledRowsAreHitWhereTheyAreDrawn) {
  struct Case {
    float scale;
    float scroll;
    float y;
    std::optional<SideSelection> selection;
  };
  // With 44 px scrolled (two rows), y = 160 is 6 px into the list: 6 + 44 = 50, which is row 2
  // (main). With 30 scrolled, 36 px is row 1 (dev). At scale 2, 308 + 44 + 43 is the last pixel of
  // row 1, and 308 + 88 is the first of row 2.
  const Case cases[] = {
      // 44 px scrolled away: the top of the list shows row 2.
      {1, 44, 160, SideSelection{SideKind::LocalBranch, "main"}},
      {1, 30, 160, SideSelection{SideKind::LocalBranch, "dev"}},
      // Scale 2: the list starts at 308, rows 44 px high.
      {2, 0, 308 + 44 + 43, SideSelection{SideKind::LocalBranch, "dev"}},
      {2, 0, 308 + 88, SideSelection{SideKind::LocalBranch, "main"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.scale << " " << c.scroll << " " << c.y);
    WindowHarness h;
    h.w.scale = c.scale;
    // The surface stays 2000 × 1400 at both scales, so at scale 1 the list simply has more room.
    h.w.surface_width = 2000;
    h.w.surface_height = 1400;
    h.add_tabs({"/r/a"});
    fill_view(h.w.view);
    h.w.view.side_scroll = c.scroll;
    click_side_panel(h.w, c.y, false);
    EXPECT_EQ(h.w.view.side_selection, c.selection);
  }
}

// Folding is the one piece of side-panel state that outlives the program.
TEST(ClickSidePanel, AHeaderFoldsAndUnfoldsItsSectionAndStoresIt) {
  WindowHarness h;
  h.add_tabs({"/r/a"});
  fill_view(h.w.view);
  const SideSelection selected{SideKind::Tag, "v1.0"};
  h.w.view.side_selection = selected;
  // Fold REMOTES (row 3); TAGS moves up to row 4.
  click_side_panel(h.w, row_y(3), false);
  // The collapsed flags follow the section order BRANCHES, REMOTES, TAGS, STASHES, SUBMODULES, so
  // index 1 is REMOTES.
  EXPECT_EQ(h.w.view.layout.collapsed, (std::array<bool, 5>{false, true, false, false, false}));
  // The session file is read back to check that the fold was stored, not just applied to the
  // layout.
  EXPECT_EQ(load_session(h.w.session_file).git_collapsed,
            (std::vector<bool>{false, true, false, false, false}));
  // Both presses of a double press on a header fold: the second one unfolds.
  click_side_panel(h.w, row_y(4), false);
  click_side_panel(h.w, row_y(4), true);
  EXPECT_EQ(h.w.view.layout.collapsed, (std::array<bool, 5>{false, true, false, false, false}));
  // A lone double press toggles once, so REMOTES unfolds and every flag is false again.
  click_side_panel(h.w, row_y(3), true);
  EXPECT_EQ(h.w.view.layout.collapsed, (std::array<bool, 5>{}));
  EXPECT_EQ(load_session(h.w.session_file).git_collapsed, std::vector<bool>(5, false));
  // Folding neither selects nor jumps.
  EXPECT_EQ(h.w.view.side_selection, selected);
  EXPECT_FALSE(h.w.view.history_selection);
  EXPECT_TRUE(h.jobs.jobs.empty());
}

TEST(ClickSidePanel, HeadersFoldWithNoTabOpen) {
  WindowHarness h;
  // With no tab, every section is empty, so headers fill rows 0 to 4 and row 2 is TAGS.
  click_side_panel(h.w, row_y(2), false);  // TAGS: every section is empty
  EXPECT_EQ(h.w.view.layout.collapsed, (std::array<bool, 5>{false, false, true, false, false}));
  EXPECT_EQ(load_session(h.w.session_file).git_collapsed,
            (std::vector<bool>{false, false, true, false, false}));
  // Folding without a tab raises no status message.
  EXPECT_FALSE(h.w.status_message);
}

TEST(ClickSidePanel, DoublePressOnASubmoduleOpensItsRepository) {
  struct Case {
    const char* name;
    std::optional<std::string> toplevel;  // what git says of /r/a/lib/core
    std::vector<std::string> tabs;
    std::optional<std::string> message;
  };
  const Case cases[] = {
      {"checked_out", "/r/a/lib/core", {"/r/a", "/r/a/lib/core"}, std::nullopt},
      {"not_checked_out",
       "/r/a",
       {"/r/a"},
       "lib/core isn't checked out (git submodule update --init)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WindowHarness h;
    // The harness answers a folder's toplevel query from this map. The parent repository reports
    // itself.
    h.jobs.toplevels["/r/a"] = "/r/a";
    // When the submodule path reports the parent as its toplevel, it is not a repository of its
    // own. In that case no tab opens and the message names the command to run.
    if (c.toplevel) h.jobs.toplevels["/r/a/lib/core"] = *c.toplevel;
    h.add_tabs({"/r/a"});
    fill_view(h.w.view);
    // Row 12 is lib/core in fill_view's row map.
    click_side_panel(h.w, row_y(12), true);
    EXPECT_EQ(h.tab_folders(), c.tabs);
    EXPECT_EQ(h.w.status_message, c.message);
  }
}

// Rows start at 109 with 22 px each. For example, 109 + 44 + 21.9 is the last pixel of row 2, and
// 109 + 22 × 6 + 1 is just below the sixth and last commit. A scroll of 220 is ten rows, so y =
// 110 lands on row 10. A double press checks out a branch's name where the row has one, and
// otherwise the hash.
TEST(ClickHistoryTable, SelectsTheRowUnderThePointerAndDoublePressChecksItOut) {
  struct Case {
    const char* name;
    float scroll;
    float y;
    bool double_press;
    std::optional<std::size_t> selected;
    std::vector<CommandLine> jobs;
  };
  // Rows start at 82 + 27 = 109.
  const Case cases[] = {
      {"first_row", 0, 109, false, 0, {}},
      {"header_band", 0, 108.9f, false, std::nullopt, {}},
      {"toolbar", 0, 60, true, std::nullopt, {}},
      {"third_row", 0, 109 + 44 + 21.9f, false, 2, {}},
      {"scrolled", 220, 109 + 1, false, 10, {}},
      {"double_on_a_branch_checks_out_the_branch",
       0,
       109 + 22 * 3 + 5,
       true,
       3,
       {{"checkout", "dev", "--"}}},
      {"double_on_a_plain_commit_checks_out_its_hash",
       0,
       109 + 22 * 4 + 5,
       true,
       4,
       {{"checkout", "c4", "--"}}},
      {"below_the_last_commit", 0, 109 + 22 * 6 + 1, true, std::nullopt, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WindowHarness h;
    h.add_tabs({"/r/a"});
    // A branch named dev, also on row 3, makes the double press check out "dev" rather than "c3".
    h.w.view.branches = {{"dev", false, false}};
    h.w.view.commits = commits(6, {{3, "dev"}});
    // Scrolled cases need forty rows so that row 10 exists below the scroll.
    if (c.scroll > 0) h.w.view.commits = commits(40);
    h.w.view.history_scroll = c.scroll;
    // A double press is the second of two presses at one place.
    if (c.double_press) click_history_table(h.w, c.y, false);
    click_history_table(h.w, c.y, c.double_press);
    EXPECT_EQ(selected_row(h.w), c.selected);
    std::vector<CommandLine> started;
    // Every job counts here, because the harness starts none of its own before the press in these
    // cases.
    for (const StartedJob& j : h.jobs.jobs)
      started.insert(started.end(), j.lines.begin(), j.lines.end());
    EXPECT_EQ(started, c.jobs);
  }
}

// The loop checks two blocked states: the FileStatus view with no dialog, and an open dialog in
// the default view mode.
TEST(ClickHistoryTable, OnlyTheHistoryViewWithoutADialogTakesPresses) {
  for (const bool dialog : {false, true}) {
    SCOPED_TRACE(dialog);
    WindowHarness h;
    h.add_tabs({"/r/a"});
    h.w.view.commits = commits(6);
    if (dialog) {
      h.w.view.dialog = DialogState{};
    } else {
      h.w.view.view_mode = ViewMode::FileStatus;
    }
    // y = 136 is inside row 1. A double press is used so that both selecting and checking out can
    // be seen not to happen.
    click_history_table(h.w, 109 + 22 + 5, true);
    EXPECT_FALSE(h.w.view.history_selection);
    EXPECT_TRUE(h.jobs.jobs.empty());
  }
}

// Wraps a snapshot as a RepoLoaded event for a folder. Callers pass the sequence of the harness's
// latest recorded refresh.
GitEvent loaded(std::string folder, RepoSnapshot snap, std::uint64_t sequence) {
  return GitEvent{GitEvent::RepoLoaded{std::move(folder), std::move(snap), sequence}};
}

// The current branch is selected in the side panel and jumped to. A detached HEAD selects its
// is_head row, with the same 40% scroll rule: row 30 gives 660 − 236.4 = 423.6, and row 95 gives
// 2090 − 236.4, clamped to 1609. A branch that is not loaded stays selected, but the view stays on
// FileStatus and a message is shown. A HEAD that is not loaded changes nothing and shows no
// message.
TEST(FirstLoad, ShowsTheCurrentBranchOrTheDetachedHead) {
  struct Case {
    const char* name;
    std::optional<std::string> current;
    std::vector<CommitEntry> log;
    std::optional<std::size_t> head_row;  // is_head set on this row
    std::optional<SideSelection> selection;
    std::optional<std::size_t> selected;
    float scroll;
    std::optional<std::string> message;
  };
  const Case cases[] = {
      {"current_branch", "dev", commits(100, {{50, "dev"}}), 50,
       SideSelection{SideKind::LocalBranch, "dev"}, 50, 50 * 22 - 0.4f * kVisible, std::nullopt},
      // An unborn or very old branch: still selected in the side panel.
      {"current_branch_not_loaded", "dev", commits(3), 0,
       SideSelection{SideKind::LocalBranch, "dev"}, std::nullopt, 0, "dev: not in loaded history"},
      {"detached_at_the_top", std::nullopt, commits(100), 0, std::nullopt, 0, 0, std::nullopt},
      {"detached_deep", std::nullopt, commits(100), 95, std::nullopt, 95, 100 * 22 - kVisible,
       std::nullopt},
      {"detached_in_the_middle", std::nullopt, commits(100), 30, std::nullopt, 30,
       30 * 22 - 0.4f * kVisible, std::nullopt},
      {"detached_head_not_loaded", std::nullopt, commits(5), std::nullopt, std::nullopt,
       std::nullopt, 0, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WindowHarness h;
    h.add_tabs({"/r/a"});
    h.w.view.view_mode = ViewMode::FileStatus;  // where a detached HEAD's load switches from
    RepoSnapshot s;
    s.current_branch = c.current;
    s.commits = c.log;
    // The HEAD row is marked only where the case has one, and head_row must be within the case's
    // log.
    if (c.head_row) s.commits[*c.head_row].is_head = true;
    handle_git_event(h.w, loaded("/r/a", s, h.jobs.refreshes.back().sequence));
    EXPECT_EQ(h.w.view.side_selection, c.selection);
    EXPECT_EQ(selected_row(h.w), c.selected);
    EXPECT_NEAR(h.w.view.history_scroll, c.scroll, 1e-2);
    // The view switches to History exactly when a commit got selected.
    EXPECT_EQ(h.w.view.view_mode, c.selected ? ViewMode::History : ViewMode::FileStatus);
    EXPECT_EQ(h.w.status_message, c.message);
    // Handling the first snapshot clears the first-load flag, which is what keeps later snapshots
    // from moving the view.
    EXPECT_FALSE(h.w.view.first_load);
  }
}

TEST(FirstLoad, OnlyTheFirstSnapshotOfAFolderMovesTheView) {
  WindowHarness h;
  h.add_tabs({"/r/a"});
  RepoSnapshot s;
  s.current_branch = "main";
  s.commits = commits(30, {{0, "main"}});
  handle_git_event(h.w, loaded("/r/a", s, h.jobs.refreshes.back().sequence));
  EXPECT_EQ(selected_row(h.w), 0u);
  // The user moves on; the refresh after a job leaves the view where it is.
  h.w.view.history_selection = "c12";
  h.w.view.history_scroll = 100;
  h.w.view.side_selection = SideSelection{SideKind::Tag, "v1"};
  // This records a new refresh, whose sequence the second snapshot carries.
  refresh_repository_async(h.w);
  handle_git_event(h.w, loaded("/r/a", s, h.jobs.refreshes.back().sequence));
  EXPECT_EQ(h.w.view.history_selection, "c12");
  EXPECT_EQ(h.w.view.history_scroll, 100);
  EXPECT_EQ(h.w.view.side_selection, (SideSelection{SideKind::Tag, "v1"}));
}

// Real repositories: the names on the rows are the names git decorates commits
// with, for local and remote branches and for tags.
class RealRepository : public ::testing::Test {
 protected:
  // Members are built in declaration order, so origin_ exists before make_clone commits to it.
  // Moving clone_ above origin_ would break this.
  RealRepository() : origin_(), clone_(make_clone()), h_(true) {}

  // Origin gets "first" (tagged v1.0), then "second" (where feature points), then "third". The
  // clone adds "local work" on its own branch. It then changes b.txt and stashes that change,
  // leaving one stash and a clean tree.
  ScratchRepo make_clone() {
    origin_.commit_file("a.txt", "1\n", "first");
    origin_.git({"tag", "v1.0"});
    origin_.commit_file("a.txt", "2\n", "second");
    origin_.git({"branch", "feature"});
    origin_.commit_file("a.txt", "3\n", "third");
    ScratchRepo clone = ScratchRepo::clone_of(origin_.path());
    clone.commit_file("b.txt", "local\n", "local work");
    clone.write("b.txt", "changed\n");
    clone.git({"stash", "push", "-m", "half done"});
    return clone;
  }

  // Loads the clone into the harness's tab as its first snapshot.
  void load() {
    h_.add_tabs({clone_.path()});
    // The snapshot comes from running git on the clone, not from hand-built entries, so the row
    // names are git's own decorations.
    RepoSnapshot s = assemble_snapshot(refresh_fan_out(clone_.path(), log_arguments(true)));
    handle_git_event(h_.w, loaded(clone_.path(), std::move(s), h_.jobs.refreshes.back().sequence));
  }

  // Builds the side-panel rows the way they are drawn and finds the index of the wanted entry.
  // That index gives a y to press at.
  std::optional<std::size_t> row_of(const SideSelection& want) {
    const std::vector<SidePanelRow> rows = build_side_panel_rows(h_.w);
    return selected_side_row(rows, want);
  }

  std::string selected_subject() {
    const std::optional<std::size_t> row = selected_row(h_.w);
    // "(none)" makes a missing selection readable in a failed comparison.
    if (!row) return "(none)";
    return h_.w.view.commits.at(*row).subject;
  }

  ScratchRepo origin_;
  ScratchRepo clone_;
  WindowHarness h_;
};

TEST_F(RealRepository, RowsJumpToTheirCommits) {
  load();
  // The first load selects the checked-out branch main and jumps to its newest commit.
  EXPECT_EQ(h_.w.view.side_selection, (SideSelection{SideKind::LocalBranch, "main"}));
  EXPECT_EQ(selected_subject(), "local work");
  EXPECT_FALSE(h_.w.status_message);
  struct Case {
    SideSelection row;
    std::string subject;
  };
  // origin/main stays at "third" because the local commit was never pushed. Returning to main
  // brings the selection back to "local work".
  const Case cases[] = {
      {{SideKind::Tag, "v1.0"}, "first"},
      {{SideKind::RemoteBranch, "origin/feature"}, "second"},
      {{SideKind::RemoteBranch, "origin/main"}, "third"},
      {{SideKind::LocalBranch, "main"}, "local work"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row.name);
    const std::optional<std::size_t> row = row_of(c.row);
    ASSERT_TRUE(row);
    // This is the same y as row_y: scale 1, no side scroll, middle of the row.
    click_side_panel(h_.w, 154 + 22.0f * static_cast<float>(*row) + 11, false);
    EXPECT_EQ(h_.w.view.side_selection, c.row);
    EXPECT_EQ(selected_subject(), c.subject);
    EXPECT_FALSE(h_.w.status_message);
  }
  // git's own stash line gives the reference the dialog applies.
  const std::optional<std::size_t> stash = row_of({SideKind::Stash, "stash@{0}"});
  ASSERT_TRUE(stash);
  // A double press on the stash opens the apply dialog with the reference git printed.
  click_side_panel(h_.w, 154 + 22.0f * static_cast<float>(*stash) + 11, true);
  ASSERT_TRUE(h_.w.view.dialog);
  EXPECT_EQ(h_.w.view.dialog->payload, "stash@{0}");
}

TEST_F(RealRepository, DoublePressOnARemoteBranchChecksOutItsCommit) {
  load();
  const std::optional<std::size_t> row = row_of({SideKind::RemoteBranch, "origin/feature"});
  ASSERT_TRUE(row);
  click_side_panel(h_.w, 154 + 22.0f * static_cast<float>(*row) + 11, true);
  // The double press must start exactly one job with one command line. That line is then run
  // against the clone for real.
  ASSERT_EQ(h_.jobs.jobs.size(), 1u);
  ASSERT_EQ(h_.jobs.jobs[0].lines.size(), 1u);
  const GitOutcome out = run_git_checked(clone_.path(), h_.jobs.jobs[0].lines[0]);
  EXPECT_TRUE(out.ok) << out.message;
  // HEAD must end up on origin/feature's commit, which is the second one.
  EXPECT_EQ(clone_.git({"rev-parse", "HEAD"}).out, clone_.git({"rev-parse", "origin/feature"}).out);
}

TEST_F(RealRepository, FirstLoadOfADetachedHeadSelectsItsCommit) {
  // Detaching at origin/feature leaves HEAD at "second" with no current branch.
  clone_.git({"checkout", "--detach", "origin/feature"});
  load();
  EXPECT_FALSE(h_.w.view.current_branch);
  EXPECT_FALSE(h_.w.view.side_selection);
  // With no branch to select, the first load selects HEAD's commit and switches to History.
  EXPECT_EQ(selected_subject(), "second");
  EXPECT_EQ(h_.w.view.view_mode, ViewMode::History);
}

}  // namespace
}  // namespace tolvan
