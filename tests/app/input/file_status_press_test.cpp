// Presses in the File Status view: the list buttons, the row boxes, selecting rows
// with modifiers, the check boxes with their labels, the commit field and the
// Commit button; Ctrl+Enter in the commit field; the selection kept by a refresh.
#include "app/input/file_status_press.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/actions/selected_diff.h"
#include "app/layout/file_status_layout.h"
#include "app/window_harness.h"
#include "app/worker_results.h"
#include "git/classify.h"
#include "platform/shell/window_events.h"

namespace tolvan {
namespace {

using testing::StartedJob;
using testing::WindowHarness;

// Modifier bits that press_at stores on the window before each press; cases combine them with
// bitwise or, as in kCtrl | kShift, and the cases expect kSuper to act like kCtrl.
constexpr std::uint32_t kShift = Modifiers::kShift;
constexpr std::uint32_t kCtrl = Modifiers::kControl;
constexpr std::uint32_t kSuper = Modifiers::kSuper;

// The diff worker's answers: diffs named after the file, every git run recorded
// (an untracked file is read from disk, here an empty one, not diffed).
struct FakeDiffs {
  // One entry per diff git was asked for, in call order, prefixed "staged:" or "unstaged:". A
  // repeated load would show up as a duplicate entry, which is how the tests count git runs.
  std::vector<std::string> asked;
  // Untracked requests get a default outcome and are not recorded, so their pane text stays "".
  // Other requests get text built from the recorded entry: a staged request for s1 yields "diff of
  // staged:s1".
  DiffOutcome operator()(const DiffRequest& r) {
    if (r.untracked) return {};
    asked.push_back(std::string(r.staged ? "staged:" : "unstaged:") + r.path);
    return {"diff of " + asked.back(), {}, false};
  }
};

// Staged s0, s1; unstaged u0..u3 (u3 untracked, so read from disk, not from git).
struct PressFixture {
  // Window under test together with the jobs it records; each case builds a fresh fixture, so no
  // state carries over between cases.
  WindowHarness h;
  FakeDiffs git;
  // Each press that click_file_status forwards to the commit field, as the point and the
  // double-press flag; presses anywhere else must leave this empty.
  std::vector<std::pair<LayoutPoint, bool>> field_presses;

  // At 1000x700 there is room for the optional header buttons, so press(optional) can assert that
  // they exist.
  PressFixture() {
    h.w.surface_width = 1000;
    h.w.surface_height = 700;
    h.add_tabs({"/r/a"});
    // Drops the refreshes recorded while adding the tab.
    h.jobs.refreshes.clear();
    h.w.view.view_mode = ViewMode::FileStatus;
    // Each entry is a path with its index and worktree columns. An index letter puts a file in the
    // staged list, a worktree letter puts it in the unstaged list, and '?','?' marks u3 as
    // untracked.
    h.w.view.status = {{"s0", U'M', U' '}, {"s1", U'A', U' '}, {"u0", U' ', U'M'},
                       {"u1", U' ', U'D'}, {"u2", U' ', U'M'}, {"u3", U'?', U'?'}};
    // A repository with a commit, HEAD's among the loaded history.
    h.w.view.commits.resize(1);
    h.w.view.commits[0].hash = "c0";
    h.w.view.commits[0].is_head = true;
  }
  // Recomputed from the window on every call, so a test that changes scale or surface size must
  // call it after the change to hit the right rectangles.
  FileStatusLayout layout() const { return layout_file_status(h.w); }
  // The diff loads the window started, answered as their worker would.
  void answer_diffs() { h.finish_diffs(std::ref(git)); }

  // click_file_status reads the pointer and modifiers from the window, so they are set first. The
  // lambda stands in for the commit field and only records what it is handed.
  void press_at(float x, float y, std::uint32_t mods = 0, bool double_press = false) {
    h.w.pointer_x = x;
    h.w.pointer_y = y;
    h.w.modifiers = mods;
    click_file_status(h.w, double_press, [&](float fx, float fy, bool d) {
      field_presses.push_back({LayoutPoint{fx, fy}, d});
    });
  }
  void press(const LayoutRect& r, std::uint32_t mods = 0) {
    // Presses the centre of the rectangle, so a rectangle of any size is hit inside.
    press_at(r.x + r.w / 2, r.y + r.h / 2, mods);
  }
  // A header button, which this window has room for.
  void press(const std::optional<LayoutRect>& button) {
    // ASSERT_TRUE in a void helper fails the test but returns only from this helper; the caller's
    // later expectations still run.
    ASSERT_TRUE(button);
    press(*button);
  }
  // Left part of a row, away from its box.
  void press_row(bool staged, std::size_t row, std::uint32_t mods = 0) {
    // Row centre: rows are 22 logical px times scale, offset by the list's scroll. Unscrolled row
    // 2 at scale 1 lies at list.y + 2.5 * 22 = list.y + 55. A row past the end still maps to a
    // point in the list.
    const LayoutRect list = staged ? layout().staged_list : layout().unstaged_list;
    const float scroll = staged ? h.w.view.staged_scroll : h.w.view.unstaged_scroll;
    press_at(list.x + 20, list.y + (static_cast<float>(row) + 0.5f) * 22 * h.w.scale - scroll,
             mods);
  }
  void press_box(bool staged, std::size_t row) {
    const LayoutRect list = staged ? layout().staged_list : layout().unstaged_list;
    const float scroll = staged ? h.w.view.staged_scroll : h.w.view.unstaged_scroll;
    // file_row_box gives a rectangle for any row index, even one past the last row; the "box below
    // the last row" case relies on this.
    press(file_row_box(list, scroll, row, h.w.scale));
  }
  // Flattens every command line of every started job, in start order, so a job with several lines
  // adds one entry per line.
  std::vector<std::vector<std::string>> job_lines() const {
    std::vector<std::vector<std::string>> out;
    for (const StartedJob& j : h.jobs.jobs) {
      for (const CommandLine& l : j.lines) out.emplace_back(l.begin(), l.end());
    }
    return out;
  }
};

// Argument order matches the FileSelection fields: selected paths in selection order, focused
// path, anchor row, and whether the selection is in the staged list.
FileSelection sel(std::vector<std::string> paths, std::string focus, std::size_t anchor,
                  bool staged) {
  return FileSelection{std::move(paths), std::move(focus), anchor, staged};
}

using Lines = std::vector<std::vector<std::string>>;

// A button or box press must start exactly its git command. It must also leave the selection, the
// shown diff and the commit-field focus state untouched, with no diff load started.
TEST(ClickFileStatus, ButtonsAndRowBoxesStartTheirJobsAndKeepTheSelection) {
  struct Case {
    const char* name;
    std::optional<FileSelection> selection;
    std::function<void(PressFixture&)> act;
    Lines lines;
  };
  // The selected paths are listed with u2 before u0; "stage selected" must pass them to git add in
  // that same order.
  const std::optional<FileSelection> unstaged_sel = sel({"u2", "u0"}, "u0", 0, false);
  const std::optional<FileSelection> staged_sel = sel({"s1"}, "s1", 1, true);
  const Case cases[] = {
      {"unstage all",
       unstaged_sel,
       [](PressFixture& f) { f.press(f.layout().unstage_all_button); },
       {{"reset"}}},
      {"unstage selected",
       staged_sel,
       [](PressFixture& f) { f.press(f.layout().unstage_selected_button); },
       {{"restore", "--staged", "--", "s1"}}},
      {"unstage selected without a staged selection",
       unstaged_sel,
       [](PressFixture& f) { f.press(f.layout().unstage_selected_button); },
       {}},
      {"stage all",
       staged_sel,
       [](PressFixture& f) { f.press(f.layout().stage_all_button); },
       {{"add", "-A"}}},
      {"stage selected",
       unstaged_sel,
       [](PressFixture& f) { f.press(f.layout().stage_selected_button); },
       {{"add", "--", "u2", "u0"}}},
      {"stage selected without an unstaged selection",
       staged_sel,
       [](PressFixture& f) { f.press(f.layout().stage_selected_button); },
       {}},
      {"stage box of an unstaged row",
       unstaged_sel,
       [](PressFixture& f) { f.press_box(false, 1); },
       {{"add", "--", "u1"}}},
      {"unstage box of a staged row",
       unstaged_sel,
       [](PressFixture& f) { f.press_box(true, 0); },
       {{"restore", "--staged", "--", "s0"}}},
      {"box below the last row", unstaged_sel, [](PressFixture& f) { f.press_box(true, 2); }, {}},
  };
  // Every case has a selection, so the diff key below can dereference it.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PressFixture f;
    f.h.w.view.file_selection = c.selection;
    f.h.w.view.commit_focused = true;
    f.h.w.view.diff_text = "shown";
    // The diff key matches the focused path, so the pane counts as current; any reload would show
    // up in h.jobs.diffs.
    f.h.w.view.diff_key = DiffKey{c.selection->staged, c.selection->focus, {}};
    // Only the box press actually starts a job. The "selected" buttons start nothing while the
    // selection is in the other list, and a box below the last row starts nothing.
    c.act(f);
    EXPECT_EQ(f.job_lines(), c.lines);
    EXPECT_EQ(f.h.w.view.file_selection, c.selection);
    EXPECT_EQ(f.h.w.view.diff_text, "shown");
    EXPECT_TRUE(f.h.jobs.diffs.empty());
  }
}

// Focus stays on the commit field for buttons and check boxes. Pressing a row, empty list space,
// the diff pane or a bare header clears it. None of these presses reach the field.
TEST(ClickFileStatus, FocusFollowsTheFieldAndTheListsButNotTheButtons) {
  struct Case {
    const char* name;
    std::function<void(PressFixture&)> act;
    // Every case starts focused, so true means the press kept focus.
    bool focused_after;  // from focused before
  };
  const Case cases[] = {
      {"stage all button", [](PressFixture& f) { f.press(f.layout().stage_all_button); }, true},
      {"amend box", [](PressFixture& f) { f.press(f.layout().amend_box); }, true},
      {"a row", [](PressFixture& f) { f.press_row(false, 0); }, false},
      {"below the last row", [](PressFixture& f) { f.press_row(true, 4); }, false},
      {"the diff pane", [](PressFixture& f) { f.press(f.layout().diff_area); }, false},
      {"a list header outside its buttons",
       [](PressFixture& f) {
         const LayoutRect hd = f.layout().staged_header;
         f.press_at(hd.x + 3, hd.y + hd.h / 2);
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PressFixture f;
    f.h.w.view.commit_focused = true;
    c.act(f);
    EXPECT_EQ(f.h.w.view.commit_focused, c.focused_after);
    EXPECT_TRUE(f.field_presses.empty());
  }

  // A double press inside the field focuses it and forwards the pointer position unchanged, with
  // the double flag set.
  PressFixture f;
  const LayoutRect field = f.layout().commit_field;
  f.press_at(field.x + 5, field.y + 4, 0, true);
  EXPECT_TRUE(f.h.w.view.commit_focused);
  ASSERT_EQ(f.field_presses.size(), 1u);
  EXPECT_EQ(f.field_presses[0].first, (LayoutPoint{field.x + 5, field.y + 4}));
  EXPECT_TRUE(f.field_presses[0].second);
}

TEST(ClickFileStatus, CheckBoxesToggleOnTheirBoxesAndLabels) {
  struct Case {
    const char* name;
    float dx;  // from the box's left edge, logical px
    float dy;  // from the box's top
    bool toggles;
  };
  // Box 15, gap 6, 17 characters of 7.8: the label ends 153.6 after the box's left.
  const Case cases[] = {
      {"box", 7, 7, true},
      {"label start", 25, 2, true},
      {"label end", 153.5f, 14, true},
      {"past the label", 154.5f, 7, false},
      {"below the box", 30, 16, false},
  };
  // Both scales are run because hit areas are in logical px: offsets are multiplied by scale, and
  // the surface grows with it so the layout keeps the same logical size.
  for (const float scale : {1.0f, 2.0f}) {
    for (const bool amend : {false, true}) {
      for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (amend ? " amend" : " push") + " scale " +
                     std::to_string(scale));
        PressFixture f;
        f.h.w.scale = scale;
        f.h.w.surface_width = static_cast<std::uint32_t>(1000 * scale);
        f.h.w.surface_height = static_cast<std::uint32_t>(700 * scale);
        const FileStatusLayout l = f.layout();
        const LayoutRect box = amend ? l.amend_box : l.push_after_commit_box;
        f.press_at(box.x + c.dx * scale, box.y + c.dy * scale);
        // Three presses: a toggling spot ends checked after an odd count, and a non-toggling one
        // stays unchecked. The other box must never change.
        f.press_at(box.x + c.dx * scale, box.y + c.dy * scale);
        f.press_at(box.x + c.dx * scale, box.y + c.dy * scale);
        EXPECT_EQ(f.h.w.view.amend, amend && c.toggles);
        EXPECT_EQ(f.h.w.view.push_after_commit, !amend && c.toggles);
        EXPECT_TRUE(f.job_lines().empty());
      }
    }
  }
}

// A plain press selects one row. Shift extends a range from the anchor, and ctrl or super toggles
// a row. A press in the other list replaces the selection, and a press below the last row is
// ignored. Only a change of focused path starts a diff load.
TEST(ClickFileStatus, RowPressesSelectWithModifiersAndLoadTheFocusedDiff) {
  struct Step {
    bool staged;
    std::size_t row;
    std::uint32_t mods;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
    std::optional<FileSelection> selection;
    std::string diff;
    std::vector<std::string> asked;
  };
  const Case cases[] = {
      {"plain press",
       {{false, 2, 0}},
       sel({"u2"}, "u2", 2, false),
       "diff of unstaged:u2",
       {"unstaged:u2"}},
      {"shift range with super standing for ctrl",
       {{false, 0, 0}, {false, 2, kShift}, {false, 1, kSuper}},
       sel({"u0", "u2"}, "u2", 1, false),
       "diff of unstaged:u2",
       {"unstaged:u0", "unstaged:u2"}},
      {"pressing the focused row again asks git once",
       {{true, 1, 0}, {true, 1, 0}},
       sel({"s1"}, "s1", 1, true),
       "diff of staged:s1",
       {"staged:s1"}},
      {"ctrl on the only row empties the pane",
       {{false, 0, 0}, {false, 0, kCtrl}},
       std::nullopt,
       "",
       {"unstaged:u0"}},
      {"a press in the other list starts afresh",
       {{true, 0, 0}, {false, 1, kCtrl | kShift}},
       sel({"u1"}, "u1", 1, false),
       "diff of unstaged:u1",
       {"staged:s0", "unstaged:u1"}},
      {"a press below the last row changes nothing",
       {{false, 1, 0}, {false, 9, kShift}},
       sel({"u1"}, "u1", 1, false),
       "diff of unstaged:u1",
       {"unstaged:u1"}},
      {"an untracked file is read, not diffed",
       {{false, 3, 0}},
       sel({"u3"}, "u3", 3, false),
       "",
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PressFixture f;
    // All steps run before answer_diffs, so every load started along the way is answered together
    // and recorded in git.asked.
    for (const Step& s : c.steps) f.press_row(s.staged, s.row, s.mods);
    f.answer_diffs();
    EXPECT_EQ(f.h.w.view.file_selection, c.selection);
    EXPECT_EQ(f.h.w.view.diff_text, c.diff);
    EXPECT_EQ(f.git.asked, c.asked);
    if (!c.selection) {
      EXPECT_FALSE(f.h.w.view.diff_key);
    }
    // Row presses only select; they never start git jobs.
    EXPECT_TRUE(f.job_lines().empty());
  }
}

// At scale 2 with 88 px scrolled (2 rows of 22 * 2), row 3 appears in the second visible slot.
// press_row and press_box subtract the scroll, so hits must still address rows 3 and 2.
TEST(ClickFileStatus, ScrolledListsAndScaleAddressTheRowUnderThePointer) {
  PressFixture f;
  f.h.w.scale = 2;
  f.h.w.surface_width = 2000;
  f.h.w.surface_height = 1400;
  f.h.w.view.unstaged_scroll = 22 * 2 * 2;  // two rows scrolled away
  f.press_row(false, 3);
  EXPECT_EQ(f.h.w.view.file_selection, sel({"u3"}, "u3", 3, false));
  f.press_box(false, 2);
  EXPECT_EQ(f.job_lines(), (Lines{{"add", "--", "u2"}}));
}

// Only ctrl or super commits, with shift allowed, and only from the focused field in File Status
// with no dialog open. The message is trimmed of surrounding spaces and newlines, and the field is
// emptied only when a commit starts.
TEST(CommitShortcut, CtrlEnterCommitsOnlyFromTheFocusedCommitField) {
  struct Case {
    const char* name;
    std::uint32_t mods;
    ViewMode mode;
    bool focused;
    bool dialog;
    bool commits;
  };
  const Case cases[] = {
      {"ctrl", kCtrl, ViewMode::FileStatus, true, false, true},
      {"super", kSuper, ViewMode::FileStatus, true, false, true},
      {"ctrl+shift", kCtrl | kShift, ViewMode::FileStatus, true, false, true},
      {"enter alone", 0, ViewMode::FileStatus, true, false, false},
      {"field not focused", kCtrl, ViewMode::FileStatus, false, false, false},
      {"history view", kCtrl, ViewMode::History, true, false, false},
      {"dialog open", kCtrl, ViewMode::FileStatus, true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PressFixture f;
    f.h.field.value = "  Fix the thing \n";
    f.h.w.modifiers = c.mods;
    f.h.w.view.view_mode = c.mode;
    f.h.w.view.commit_focused = c.focused;
    if (c.dialog) f.h.w.view.dialog = DialogState{};
    EXPECT_EQ(commit_on_ctrl_enter(f.h.w), c.commits);
    const Lines expected = c.commits ? Lines{{"commit", "-m", "Fix the thing"}} : Lines{};
    EXPECT_EQ(f.job_lines(), expected);
    EXPECT_EQ(f.h.field.value, c.commits ? "" : "  Fix the thing \n");
  }
}

// The message loses its trailing newline. A blank message is refused with a status message and the
// field is kept, unless amend is on, which amends without editing. The status message is checked
// only where a case expects one.
TEST(ClickFileStatus, CommitButtonCommitsOrRefusesAnEmptyMessage) {
  struct Case {
    const char* name;
    std::string text;
    bool amend;
    Lines lines;
    std::string field_after;
    std::optional<std::string> message;
  };
  const Case cases[] = {
      {"message", "Add it\n", false, {{"commit", "-m", "Add it"}}, "", std::nullopt},
      {"blank without amend", "  \n \n", false, {}, "  \n \n", "empty commit message"},
      {"blank with amend", "  \n \n", true, {{"commit", "--amend", "--no-edit"}}, "", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PressFixture f;
    f.h.field.value = c.text;
    f.h.w.view.amend = c.amend;
    f.press(f.layout().commit_button);
    EXPECT_EQ(f.job_lines(), c.lines);
    EXPECT_EQ(f.h.field.value, c.field_after);
    if (c.message) {
      EXPECT_EQ(f.h.w.status_message, c.message);
    }
  }
}

// Builds a RepoLoaded event whose snapshot carries only a status list. Tests pass sequence 1
// together with refresh_started = 1.
GitEvent loaded(std::string folder, std::vector<StatusEntry> status, std::uint64_t sequence) {
  RepoSnapshot snap;
  snap.status = std::move(status);
  return GitEvent{GitEvent::RepoLoaded{std::move(folder), std::move(snap), sequence}};
}

// Another program stages files between two refreshes: the selection keeps what is
// still in its list, and the diff pane shows the current diff.
TEST(RefreshRestore, KeepsListedPathsAndReloadsTheDiff) {
  struct Case {
    const char* name;
    std::vector<StatusEntry> status;
    std::optional<FileSelection> selection;
    std::string diff;
  };
  // Starting from u0, u2 selected with focus and anchor on u2 (row 2). In the second case u2 is
  // now staged, so focus moves to u0 and the anchor to its row 0.
  const Case cases[] = {
      {"both still there: the diff is fetched again",
       {{"u0", U' ', U'M'}, {"u1", U' ', U'M'}, {"u2", U' ', U'M'}},
       sel({"u0", "u2"}, "u2", 2, false),
       "diff of unstaged:u2"},
      {"the focus was staged elsewhere",
       {{"u0", U' ', U'M'}, {"u2", U'M', U' '}},
       sel({"u0"}, "u0", 0, false),
       "diff of unstaged:u0"},
      {"both staged elsewhere", {{"u0", U'M', U' '}, {"u2", U'M', U' '}}, std::nullopt, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PressFixture f;
    f.h.w.view.file_selection = sel({"u0", "u2"}, "u2", 2, false);
    f.h.w.view.diff_key = DiffKey{false, "u2", {}};
    f.h.w.view.diff_text = "old";
    f.h.w.view.refresh_started = 1;
    // The diff is reloaded for the surviving focus even though its path may be unchanged. With
    // nothing left selected, the key is cleared, the text is emptied and git is not asked.
    handle_git_event(f.h.w, loaded("/r/a", c.status, 1));
    f.answer_diffs();
    EXPECT_EQ(f.h.w.view.file_selection, c.selection);
    EXPECT_EQ(f.h.w.view.diff_text, c.diff);
    if (c.selection) {
      EXPECT_EQ(f.h.w.view.diff_key, (DiffKey{false, c.selection->focus, {}}));
      EXPECT_EQ(f.git.asked, std::vector<std::string>{"unstaged:" + c.selection->focus});
    } else {
      EXPECT_FALSE(f.h.w.view.diff_key);
      EXPECT_TRUE(f.git.asked.empty());
    }
  }
}

// With no file selection, a loaded snapshot leaves the diff text and key as they were and starts
// no diff load, even when the keyed path is still listed.
TEST(RefreshRestore, WithoutASelectionTheDiffPaneIsLeftAsItIs) {
  PressFixture f;
  f.h.w.view.diff_text = "left";
  f.h.w.view.diff_key = DiffKey{true, "s0", {}};
  handle_git_event(f.h.w, loaded("/r/a", {{"s0", U'M', U' '}}, 1));
  EXPECT_EQ(f.h.w.view.diff_text, "left");
  EXPECT_EQ(f.h.w.view.diff_key, (DiffKey{true, "s0", {}}));
  EXPECT_TRUE(f.h.jobs.diffs.empty());
}

// After a merge or a stash apply, the snapshot's conflicts take the view to File
// Status with the first conflicted file selected and its diff shown.
TEST(ConflictReport, SelectsTheFirstConflictAndCountsThem) {
  // A conflict is reported only when expect_conflicts was set, and the flag is always cleared
  // afterwards. The count covers every conflicted entry, as the UU, AA, UD and DD entries in three
  // show.
  struct Case {
    const char* name;
    bool expected;  // a merge or stash apply ran
    std::vector<StatusEntry> status;
    std::optional<std::string> message;
  };
  const std::vector<StatusEntry> one = {{"a", U'M', U' '}, {"m", U' ', U'M'}, {"c1", U'U', U'U'}};
  const std::vector<StatusEntry> three = {
      {"m", U' ', U'M'}, {"c1", U'A', U'A'}, {"c2", U'U', U'D'}, {"c3", U'D', U'D'}};
  const Case cases[] = {
      {"one conflict", true, one, "1 conflict: resolve, stage, then commit"},
      {"three conflicts", true, three, "3 conflicts: resolve, stage, then commit"},
      {"a clean merge", true, {{"m", U' ', U'M'}}, std::nullopt},
      {"conflicts nobody asked about", false, one, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PressFixture f;
    // The view starts in History with a scroll offset, so a switch to File Status and a reset
    // scroll are both visible.
    f.h.w.view.first_load = false;
    f.h.w.view.view_mode = ViewMode::History;
    f.h.w.view.history_scroll = 50;
    f.h.w.view.expect_conflicts = c.expected;
    f.h.w.view.refresh_started = 1;
    f.h.w.status_message.reset();
    handle_git_event(f.h.w, loaded("/r/a", c.status, 1));
    f.answer_diffs();
    EXPECT_FALSE(f.h.w.view.expect_conflicts);
    EXPECT_EQ(f.h.w.status_message, c.message);
    if (c.message) {
      // The expected row is the first conflicted path's position in the unstaged list as
      // status_list_paths orders it, rather than a fixed number.
      const std::string first = conflicted_paths(c.status).front();
      const std::vector<std::string> names = status_list_paths(c.status, false);
      const std::size_t row =
          static_cast<std::size_t>(std::find(names.begin(), names.end(), first) - names.begin());
      EXPECT_EQ(f.h.w.view.view_mode, ViewMode::FileStatus);
      EXPECT_EQ(f.h.w.view.history_scroll, 0);
      EXPECT_EQ(f.h.w.view.file_selection, sel({first}, first, row, false));
      EXPECT_EQ(f.h.w.view.diff_text, "diff of unstaged:" + first);
      EXPECT_EQ(f.git.asked, std::vector<std::string>{"unstaged:" + first});
    } else {
      EXPECT_EQ(f.h.w.view.view_mode, ViewMode::History);
      EXPECT_EQ(f.h.w.view.history_scroll, 50);
      EXPECT_FALSE(f.h.w.view.file_selection);
    }
  }
}

}  // namespace
}  // namespace tolvan
