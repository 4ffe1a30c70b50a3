// The right-click menu: the items each side-panel row and file row offers, the
// selection the right press makes, where the menu opens near the window's edges,
// which item a left press hits, and what each item runs (recorded jobs, launcher
// calls, clipboard text, the dialogs it opens).
#include "app/input/context_menu.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "app/actions/worker_jobs.h"
#include "app/input/dialogs.h"
#include "app/layout/file_status_layout.h"
#include "app/layout/main_layout.h"
#include "app/layout/side_panel_rows.h"
#include "app/window_harness.h"
#include "app/worker_results.h"
#include "field/text_field.h"
#include "git/refresh.h"
#include "platform/launch/recording_launch.h"
#include "platform/shell/recording_window.h"
#include "support/fixed_fonts.h"

namespace tolvan {

// Google Test calls PrintTo to show a ContextMenuItem in failure messages. It prints the label and
// the index of the action's variant alternative, so two items with the same label but different
// actions still print differently.
void PrintTo(const ContextMenuItem& item, std::ostream* os) {
  *os << "\"" << item.label << "\":" << item.action.value.index();
  // Only Confirm actions get their title, message, command count and refusal printed, because
  // several Confirm items share the label "Delete" and differ only there.
  if (const auto* c = std::get_if<MenuAction::Confirm>(&item.action.value)) {
    *os << "(" << c->title << " | " << c->message << " | " << c->commands.size() << " lines"
        << (c->refusal ? " | refused: " + *c->refusal : "") << ")";
  }
}

namespace {

using testing::ScratchRepo;
using testing::StartedJob;
using testing::WindowHarness;

// The one tab's folder: absolute paths in file items are this folder joined with the relative path
// (for example "/r/a/dir/u1.txt"), and every recorded job is expected to carry it as its folder.
constexpr const char* kFolder = "/r/a";

// The diff loads the window started, as "staged:" or "unstaged:" and the path.
std::vector<std::string> diffs_started(const testing::RecordingJobStarter& jobs) {
  std::vector<std::string> out;
  // Requests keep the order they were started in, so comparing with a vector also checks that no
  // diff is fetched twice.
  for (const DiffRequest& r : jobs.diffs)
    out.push_back(std::string(r.staged ? "staged:" : "unstaged:") + r.path);
  return out;
}

// One tab open in a 1000 × 700 window at scale 1, with fakes for everything a
// menu item reaches.
struct MenuFixture {
  WindowHarness h;
  // Records each launcher request as one string, such as "open_file /r/a/x.sh", which the click
  // cases compare against.
  RecordingLauncher launcher;
  // Held as a shared_ptr so the window and the fixture point at the same recorder. A case can drop
  // the window's pointer and still check, through this copy, that nothing was written.
  std::shared_ptr<RecordingClipboard> clipboard = std::make_shared<RecordingClipboard>();
  // The text field the rename dialog fills; it is handed to the menu through tools().
  TextField input{testing::kMetrics, "JetBrains Mono"};

  MenuFixture() {
    // Registers the submodule's folder with the recording job starter under its own path, which
    // the open-submodule case expects to become the new tab's folder.
    h.jobs.toplevels[std::string(kFolder) + "/libs/sub"] = std::string(kFolder) + "/libs/sub";
    h.w.surface_width = 1000;
    h.w.surface_height = 700;
    h.w.clipboard = clipboard;
    // Opening the tab records jobs and refreshes of its own. Clearing them right after means later
    // checks see only what the menu starts.
    h.add_tabs({kFolder});
    h.jobs.jobs.clear();
    h.jobs.refreshes.clear();
    // A repository with a commit, HEAD's among the loaded history.
    view().commits.resize(1);
    view().commits[0].hash = "c0";
    view().commits[0].is_head = true;
  }
  GitWindowState& w() { return h.w; }
  RepoView& view() { return h.w.view; }
  // Bundles the launcher and the dialog input, with the fixed fonts, into the tools
  // click_context_menu needs. It is built fresh on each call from the fixture's members.
  MenuTools tools() { return {launcher, {input, testing::fixed_fonts()}}; }

  void right_press(float x, float y) {
    h.w.pointer_x = x;
    h.w.pointer_y = y;
    // Right presses go through open_context_menu with the pointer already moved, just as the
    // window would set it before dispatching.
    open_context_menu(h.w);
  }
  bool left_press(float x, float y) {
    h.w.pointer_x = x;
    h.w.pointer_y = y;
    // Returns whether the menu took the press, which the off-item cases compare.
    return click_context_menu(h.w, tools());
  }
  // The middle of side-panel row `index`.
  float side_row_y(std::size_t index) {
    // Side rows are 22 px tall at scale 1 and move up by the panel's scroll; adding 0.5 aims at
    // the row's middle. At scale 1 with no scroll, row 2 gives side_list.y + 55.
    return main_layout_rects(h.w).side_list.y +
           (static_cast<float>(index) + 0.5f) * 22 * h.w.scale - view().side_scroll;
  }
  // The first side-panel row that selects `selection`.
  std::size_t side_row_of(const SideSelection& selection) {
    // Rows are rebuilt from the current window state, so the index matches what open_context_menu
    // will see for the same state.
    const std::vector<SidePanelRow> rows = build_side_panel_rows(h.w);
    for (std::size_t i = 0; i < rows.size(); ++i) {
      if (side_selection_of(rows[i]) == selection) return i;
    }
    // A missing row fails the current case but returns row 0, so the case still runs to its end.
    ADD_FAILURE() << "no row for " << selection.name;
    return 0;
  }
  // Same 22 px rows as the side panel, but each file list has its own scroll offset.
  float file_row_y(bool staged, std::size_t row) {
    const FileStatusLayout l = layout_file_status(h.w);
    const LayoutRect& list = staged ? l.staged_list : l.unstaged_list;
    const float scroll = staged ? view().staged_scroll : view().unstaged_scroll;
    return list.y + (static_cast<float>(row) + 0.5f) * 22 * h.w.scale - scroll;
  }
  // A point 40 px into the staged list. It is used for both lists, which relies on the two lists
  // sharing their x position.
  float file_x() { return layout_file_status(h.w).staged_list.x + 40; }
  // Left press on item `index` of the open menu.
  void press_item(std::size_t index) {
    const auto& o = view().menu_origin;
    // Menu items are 24 px tall from the menu's origin, and x is 10 px inside its left edge. Item
    // 4 at scale 1 lands at origin y + 108.
    left_press(o[0] + 10, o[1] + (static_cast<float>(index) + 0.5f) * 24 * h.w.scale);
  }
};

template <class Action>
ContextMenuItem item(std::string label, Action action) {
  // ContextMenuItem's order is action first, label second, the reverse of this helper's
  // parameters.
  return {MenuAction{std::move(action)}, std::move(label)};
}

// Every delete item is labelled "Delete" and confirms with an OK button also labelled "Delete".
// Only title, message, lines and refusal vary.
ContextMenuItem confirm(std::string title, std::string message, std::vector<CommandLine> lines,
                        std::optional<std::string> refusal = std::nullopt) {
  // Confirm's fields are ordered message, commands, title, ok label, refusal. Here they are filled
  // from the helper's title-first parameters.
  return item("Delete", MenuAction::Confirm{std::move(message), std::move(lines), std::move(title),
                                            "Delete", std::move(refusal)});
}

TEST(OpenContextMenu, SidePanelRowsOfferTheirItemsAndBecomeTheSelection) {
  struct Case {
    const char* name;
    std::optional<std::string> current_branch;
    SideSelection row;
    std::vector<ContextMenuItem> want;
  };
  const Case cases[] = {
      {"other_local_branch",
       "main",
       {SideKind::LocalBranch, "dev"},
       {item("Checkout", MenuAction::Checkout{"dev"}),
        item("Merge into current", MenuAction::MergeIntoCurrent{"dev"}),
        item("Rename", MenuAction::RenameBranch{"dev"}),
        confirm("Delete branch", "Delete branch \"dev\"?", {{"branch", "-d", "dev"}})}},
      {"current_branch_only_renames",
       "main",
       {SideKind::LocalBranch, "main"},
       {item("Rename", MenuAction::RenameBranch{"main"})}},
      {"detached_head_offers_all_four_on_any_branch",
       std::nullopt,
       {SideKind::LocalBranch, "main"},
       {item("Checkout", MenuAction::Checkout{"main"}),
        item("Merge into current", MenuAction::MergeIntoCurrent{"main"}),
        item("Rename", MenuAction::RenameBranch{"main"}),
        confirm("Delete branch", "Delete branch \"main\"?", {{"branch", "-d", "main"}})}},
      {"branch_read_as_option_is_refused_not_confirmed",
       "main",
       {SideKind::LocalBranch, "-f"},
       {item("Checkout", MenuAction::Checkout{"-f"}),
        item("Merge into current", MenuAction::MergeIntoCurrent{"-f"}),
        item("Rename", MenuAction::RenameBranch{"-f"}),
        confirm("Delete branch", "Delete branch \"-f\"?", {}, "invalid name: -f")}},
      {"remote_branch_checks_out_its_branch_on_the_server",
       "main",
       {SideKind::RemoteBranch, "origin/feature/x"},
       {item("Checkout", MenuAction::Checkout{"feature/x", false, "origin", "origin/feature/x"}),
        confirm("Delete remote branch",
                "Delete \"feature/x\" on remote \"origin\"? This deletes it on the server.",
                {{"push", "origin", "--delete", "refs/heads/feature/x"}})}},
      // custom's refspec stores the server's feature/x as custom/x: the server's
      // x is another branch.
      {"remote_branch_stored_under_another_name",
       "main",
       {SideKind::RemoteBranch, "custom/x"},
       {item("Checkout", MenuAction::Checkout{"feature/x", false, "custom", "custom/x"}),
        confirm("Delete remote branch",
                "Delete \"feature/x\" on remote \"custom\"? This deletes it on the server.",
                {{"push", "custom", "--delete", "refs/heads/feature/x"}})}},
      // "up/stream" beside "up": both remotes' refspecs store up/stream/feature
      // (up/stream's feature, up's stream/feature), so neither item acts.
      {"remote_branch_two_remotes_produce",
       "main",
       {SideKind::RemoteBranch, "up/stream/feature"},
       {item("Checkout",
             MenuAction::Checkout{"up/stream/feature", false, "", "",
                                  "ambiguous remote for up/stream/feature: up, up/stream"}),
        confirm("Delete remote branch", "", {},
                "ambiguous remote for up/stream/feature: up, up/stream")}},
      {"shorter_remote_keeps_its_own_branches",
       "main",
       {SideKind::RemoteBranch, "up/main"},
       {item("Checkout", MenuAction::Checkout{"main", false, "up", "up/main"}),
        confirm("Delete remote branch",
                "Delete \"main\" on remote \"up\"? This deletes it on the server.",
                {{"push", "up", "--delete", "refs/heads/main"}})}},
      // A ref no remote's refspecs produce names no server: both items say so.
      {"remote_branch_of_no_remote",
       "main",
       {SideKind::RemoteBranch, "gone/x"},
       {item("Checkout", MenuAction::Checkout{"gone/x", false, "", "", "unknown remote: gone/x"}),
        confirm("Delete remote branch", "", {}, "unknown remote: gone/x")}},
      {"remote_branch_without_slash",
       "main",
       {SideKind::RemoteBranch, "lonely"},
       {item("Checkout", MenuAction::Checkout{"lonely", false, "", "", "unknown remote: lonely"}),
        confirm("Delete remote branch", "", {}, "unknown remote: lonely")}},
      {"tag",
       "main",
       {SideKind::Tag, "v1.0"},
       {item("Checkout", MenuAction::Checkout{"v1.0", true}),
        confirm("Delete tag", "Delete tag \"v1.0\"?", {{"tag", "-d", "v1.0"}})}},
      {"stash_by_its_reference",
       "main",
       {SideKind::Stash, "stash@{1}"},
       {item("Apply", MenuAction::ApplyStash{"stash@{1}"}),
        confirm("Delete stash", "Drop stash@{1}?", {{"stash", "drop", "stash@{1}"}})}},
      {"submodule",
       "main",
       {SideKind::Submodule, "libs/sub"},
       {item("Open", MenuAction::OpenSubmodule{"libs/sub"}),
        confirm(
            "Delete submodule", "Remove submodule \"libs/sub\"?",
            {{"submodule", "deinit", "-f", "--", "libs/sub"}, {"rm", "-f", "--", "libs/sub"}})}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh fixture per case, so a menu, selection or job from one case cannot leak into the
    // next.
    MenuFixture f;
    RepoView& v = f.view();
    v.current_branch = c.current_branch;
    // Each branch is {name, current flag, remote flag}. main is flagged current only when the case
    // has a current branch, which matches the detached-head case.
    v.branches = {{"main", c.current_branch.has_value(), false},
                  {"dev", false, false},
                  {"-f", false, false},
                  {"origin/feature/x", false, true},
                  {"up/main", false, true},
                  {"up/stream/feature", false, true},
                  {"gone/x", false, true},
                  {"lonely", false, true},
                  {"custom/x", false, true}};
    // Both "up" and "up/stream" are listed so that "up/stream/feature" can be produced by two
    // remotes at once.
    v.remotes = {"origin", "up", "up/stream", "custom"};
    v.fetch_refspecs = {{"origin", {"+refs/heads/*:refs/remotes/origin/*"}},
                        {"up", {"+refs/heads/*:refs/remotes/up/*"}},
                        {"up/stream", {"+refs/heads/*:refs/remotes/up/stream/*"}},
                        {"custom", {"+refs/heads/feature/*:refs/remotes/custom/*"}}};
    v.tags = {"v1.0"};
    // Each stash row is chosen by the reference before the first colon. The case picks stash@{1},
    // the second line, to show the reference and not the position is used.
    v.stashes = {"stash@{0}: WIP on main: one", "stash@{1}: On dev: two"};
    v.submodules = {"libs/sub"};
    const float y = f.side_row_y(f.side_row_of(c.row));
    // x = 30 lies inside the side panel at this window size.
    f.right_press(30, y);
    ASSERT_TRUE(v.context_menu);
    EXPECT_EQ(*v.context_menu, c.want);
    EXPECT_EQ(v.side_selection, c.row);
    // With room to spare the menu opens exactly at the press point.
    EXPECT_EQ(v.menu_origin, (std::array<float, 2>{30, y}));
    // Opening a menu only offers items; nothing runs until one is pressed.
    EXPECT_TRUE(f.h.jobs.jobs.empty());
  }
}

TEST(OpenContextMenu, PlacesWithoutItemsOpenNothingAndCloseTheOpenMenu) {
  struct Case {
    const char* name;
    std::function<void(MenuFixture&)> setup;
    std::function<LayoutPoint(MenuFixture&)> at;
  };
  // Builds, for row index i, a callback that returns that row's midpoint once the fixture exists.
  // The y depends on layout computed per fixture.
  const auto side_row = [](std::size_t i) {
    return [i](MenuFixture& f) { return LayoutPoint{30, f.side_row_y(i)}; };
  };
  const auto nothing = [](MenuFixture&) {};
  const auto file_status = [](MenuFixture& f) {
    f.view().view_mode = ViewMode::FileStatus;
    f.view().status = {{"a.txt", U' ', U'M'}};
  };
  const Case cases[] = {
      {"section_header", nothing, side_row(0)},
      // Rows: BRANCHES, main, REMOTES, TAGS, STASHES, the line without a reference.
      {"stash_line_without_reference",
       [](MenuFixture& f) { f.view().stashes = {"not a stash line"}; }, side_row(5)},
      {"below_the_last_row", nothing, side_row(40)},
      {"on_the_view_selectors_above_the_rows",
       [](MenuFixture& f) { f.view().view_mode = ViewMode::FileStatus; },
       [](MenuFixture& f) {
         const LayoutRect r = main_layout_rects(f.w()).file_status_selector;
         return LayoutPoint{r.x + 10, r.y + 10};
       }},
      {"side_panel_below_the_window", nothing,
       [](MenuFixture&) {
         // The window is 700 px high, so y = 701 is just outside it, though still at the side
         // panel's x.
         return LayoutPoint{30, 701};
       }},
      {"empty_part_of_a_file_list", file_status,
       [](MenuFixture& f) {
         // The unstaged list holds only a.txt, so row 3 is empty space inside the list.
         return LayoutPoint{f.file_x(), f.file_row_y(false, 3)};
       }},
      {"file_list_place_in_the_history_view",
       [](MenuFixture& f) {
         // The view mode is left at its default, the history view, where the file lists are not
         // shown even though the status has a file.
         f.view().status = {{"a.txt", U' ', U'M'}};
       },
       [](MenuFixture& f) {
         return LayoutPoint{f.file_x(), f.file_row_y(false, 0)};
       }},
      {"diff_pane", file_status,
       [](MenuFixture&) {
         // A point to the right of the file lists at this window width, in the diff pane.
         return LayoutPoint{800, 300};
       }},
      {"branch_row_under_a_dialog", [](MenuFixture& f) { f.view().dialog = DialogState{}; },
       side_row(1)},
      {"file_row_under_a_dialog",
       [](MenuFixture& f) {
         f.view().status = {{"a.txt", U' ', U'M'}};
         f.view().view_mode = ViewMode::FileStatus;
         f.view().dialog = DialogState{};
       },
       [](MenuFixture& f) {
         return LayoutPoint{f.file_x(), f.file_row_y(false, 0)};
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MenuFixture f;
    RepoView& v = f.view();
    v.current_branch = "main";
    v.branches = {{"main", true, false}};
    // A sentinel selection: a press that opens nothing must not move the side selection either.
    v.side_selection = SideSelection{SideKind::Tag, "before"};
    c.setup(f);
    // A menu is set after setup so each case also proves that a press opening nothing closes the
    // menu already open.
    v.context_menu = std::vector<ContextMenuItem>{item("Checkout", MenuAction::Checkout{"x"})};
    const LayoutPoint p = c.at(f);
    f.right_press(p.x, p.y);
    EXPECT_FALSE(v.context_menu);
    EXPECT_EQ(v.side_selection, (SideSelection{SideKind::Tag, "before"}));
    EXPECT_FALSE(v.file_selection);
    EXPECT_TRUE(f.h.jobs.diffs.empty());
  }
}

TEST(OpenContextMenu, FileRowsActOnTheSelectionAndOpenThePressedFile) {
  struct Case {
    const char* name;
    std::optional<FileSelection> before;
    bool staged;  // list pressed
    std::size_t row;
    std::optional<FileSelection> after;
    std::vector<std::string> diffs_fetched;
    std::vector<ContextMenuItem> want;
  };
  // The expected absolute path of the pressed file: folder, slash, the relative path.
  const std::string u1 = "/r/a/dir/u1.txt";
  const Case cases[] = {
      {"inside_a_three_file_selection_keeps_it_and_its_diff",
       FileSelection{{"u0", "dir/u1.txt", "u2"}, "u2", 2, false},
       false,
       1,
       FileSelection{{"u0", "dir/u1.txt", "u2"}, "u2", 2, false},
       {},
       {item("Stage", MenuAction::Stage{{"u0", "dir/u1.txt", "u2"}}),
        item("Discard changes", MenuAction::DiscardChanges{{"u0", "dir/u1.txt", "u2"}}),
        item("Open file", MenuAction::OpenFile{u1}),
        item("Show in Explorer", MenuAction::ShowInExplorer{u1}),
        item("Copy path", MenuAction::CopyPath{u1})}},
      {"outside_the_selection_selects_the_file_alone_and_shows_its_diff",
       FileSelection{{"u0", "u2"}, "u2", 2, false},
       false,
       1,
       FileSelection{{"dir/u1.txt"}, "dir/u1.txt", 1, false},
       {"unstaged:dir/u1.txt"},
       {item("Stage", MenuAction::Stage{{"dir/u1.txt"}}),
        item("Discard changes", MenuAction::DiscardChanges{{"dir/u1.txt"}}),
        item("Open file", MenuAction::OpenFile{u1}),
        item("Show in Explorer", MenuAction::ShowInExplorer{u1}),
        item("Copy path", MenuAction::CopyPath{u1})}},
      {"without_a_selection",
       std::nullopt,
       true,
       0,
       FileSelection{{"s0"}, "s0", 0, true},
       {"staged:s0"},
       {item("Unstage", MenuAction::Unstage{{"s0"}}),
        item("Discard changes", MenuAction::DiscardChanges{{"s0"}, true}),
        item("Open file", MenuAction::OpenFile{"/r/a/s0"}),
        item("Show in Explorer", MenuAction::ShowInExplorer{"/r/a/s0"}),
        item("Copy path", MenuAction::CopyPath{"/r/a/s0"})}},
      // The same path selected in the other list is another file's entry.
      {"same_path_selected_in_the_other_list",
       FileSelection{{"u0"}, "u0", 0, false},
       true,
       1,
       FileSelection{{"u0"}, "u0", 1, true},
       {"staged:u0"},
       {item("Unstage", MenuAction::Unstage{{"u0"}}),
        item("Discard changes", MenuAction::DiscardChanges{{"u0"}, true}),
        item("Open file", MenuAction::OpenFile{"/r/a/u0"}),
        item("Show in Explorer", MenuAction::ShowInExplorer{"/r/a/u0"}),
        item("Copy path", MenuAction::CopyPath{"/r/a/u0"})}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MenuFixture f;
    RepoView& v = f.view();
    v.view_mode = ViewMode::FileStatus;
    // Each status entry is {path, staged code, unstaged code}. The staged list holds s0 and u0;
    // the unstaged list holds u0, dir/u1.txt and u2, so unstaged row 1 is dir/u1.txt and staged
    // row 1 is u0.
    v.status = {
        {"s0", U'M', U' '}, {"u0", U'M', U'M'}, {"dir/u1.txt", U' ', U'M'}, {"u2", U' ', U'D'}};
    v.file_selection = c.before;
    // The diff key matches the existing selection's focus, so keeping that selection needs no new
    // diff load.
    if (c.before) v.diff_key = DiffKey{c.before->staged, c.before->focus, {}};
    // A sentinel diff text: when no load is expected, the shown diff must stay untouched.
    v.diff_text = "kept";
    // Stage and Unstage act on the whole selection, while the open, show and copy items always
    // name only the pressed file.
    f.right_press(f.file_x(), f.file_row_y(c.staged, c.row));
    ASSERT_TRUE(v.context_menu);
    EXPECT_EQ(*v.context_menu, c.want);
    EXPECT_EQ(v.file_selection, c.after);
    EXPECT_EQ(diffs_started(f.h.jobs), c.diffs_fetched);
    if (c.diffs_fetched.empty()) {
      EXPECT_EQ(v.diff_text, "kept");
    }
  }
}

TEST(OpenContextMenu, NearTheWindowsEdgesTheMenuStaysInside) {
  MenuFixture f;
  RepoView& v = f.view();
  v.view_mode = ViewMode::FileStatus;
  // A long unstaged list reaching the window's bottom; the press is on its last
  // visible row, and the diff pane's width is squeezed so the list reaches the
  // right edge of a narrow window.
  for (int i = 0; i < 40; ++i) v.status.push_back({"f" + std::to_string(i), U' ', U'M'});
  f.h.w.surface_width = 360;
  const FileStatusLayout l = layout_file_status(f.w());
  const float y = l.unstaged_list.bottom() - 1;
  const float x = l.unstaged_list.right() - 1;
  // The press is one pixel inside the list's bottom-right corner, where a menu opened at the
  // pointer would stick out of the window on both sides.
  f.right_press(x, y);
  ASSERT_TRUE(v.context_menu);
  ASSERT_EQ(v.context_menu->size(), 5u);
  // The menu is 150 px wide and five 24 px items tall (120 px). It is pushed left to 360 − 150 =
  // 210 and up to 700 − 120 = 580.
  EXPECT_EQ(v.menu_origin, (std::array<float, 2>{360 - 150, 700 - 5 * 24}));
}

struct ClickCase {
  const char* name;
  MenuAction action;
  std::function<void(MenuFixture&)> check;
};

TEST(ClickContextMenu, RunsTheItemUnderThePointer) {
  // Checks that exactly one job ran the given lines in the tab's folder and that no dialog opened
  // in its place.
  const auto jobs_are = [](std::vector<CommandLine> lines) {
    return [lines](MenuFixture& f) {
      ASSERT_EQ(f.h.jobs.jobs.size(), 1u);
      EXPECT_EQ(f.h.jobs.jobs[0].lines, lines);
      EXPECT_EQ(f.h.jobs.jobs[0].folder, kFolder);
      EXPECT_FALSE(f.view().dialog);
    };
  };
  const ClickCase cases[] = {
      {"stage_every_selected_path",
       {MenuAction::Stage{{"a b.txt", "dir/c"}}},
       jobs_are({{"add", "--", "a b.txt", "dir/c"}})},
      {"unstage", {MenuAction::Unstage{{"a"}}}, jobs_are({{"restore", "--staged", "--", "a"}})},
      {"discard_asks_first",
       {MenuAction::DiscardChanges{{"a", "b"}}},
       [](MenuFixture& f) {
         EXPECT_TRUE(f.h.jobs.jobs.empty());
         ASSERT_TRUE(f.view().dialog);
         EXPECT_EQ(f.view().dialog->kind, DialogKind::DiscardFiles);
         EXPECT_EQ(f.view().pending_discard_paths, (std::vector<std::string>{"a", "b"}));
         EXPECT_FALSE(f.view().pending_discard_staged);
       }},
      {"open_file",
       {MenuAction::OpenFile{"/r/a/x.sh"}},
       [](MenuFixture& f) {
         EXPECT_EQ(f.launcher.calls, std::vector<std::string>{"open_file /r/a/x.sh"});
         EXPECT_TRUE(f.h.jobs.jobs.empty());
       }},
      {"show_in_explorer",
       {MenuAction::ShowInExplorer{"/r/a/x.txt"}},
       [](MenuFixture& f) {
         EXPECT_EQ(f.launcher.calls, std::vector<std::string>{"show_in_folder /r/a/x.txt"});
       }},
      {"copy_path",
       {MenuAction::CopyPath{"/r/a/x.txt"}},
       [](MenuFixture& f) {
         EXPECT_EQ(f.clipboard->text, "/r/a/x.txt");
         EXPECT_TRUE(f.launcher.calls.empty());
       }},
      {"copy_path_refused_by_the_system_is_ignored",
       {MenuAction::CopyPath{"/r/a/x.txt"}},
       [](MenuFixture& f) {
         EXPECT_FALSE(f.clipboard->text);
         EXPECT_FALSE(f.w().status_message);
       }},
      {"checkout",
       {MenuAction::Checkout{"feature/x"}},
       jobs_are({{"checkout", "feature/x", "--"}})},
      {"checkout_of_a_name_read_as_option",
       {MenuAction::Checkout{"-b"}},
       [](MenuFixture& f) {
         EXPECT_TRUE(f.h.jobs.jobs.empty());
         EXPECT_EQ(f.w().status_message, "invalid name: -b");
       }},
      {"checkout_of_a_remote_branch_of_no_listed_remote_says_so",
       {MenuAction::Checkout{"gone/x", false, "", "", "unknown remote: gone/x"}},
       [](MenuFixture& f) {
         EXPECT_TRUE(f.h.jobs.jobs.empty());
         EXPECT_EQ(f.w().status_message, "unknown remote: gone/x");
       }},
      {"merge_into_current_expects_conflicts",
       {MenuAction::MergeIntoCurrent{"dev"}},
       [](MenuFixture& f) {
         ASSERT_EQ(f.h.jobs.jobs.size(), 1u);
         EXPECT_EQ(f.h.jobs.jobs[0].lines, (std::vector<CommandLine>{{"merge", "dev"}}));
         // Merges are flagged as possibly conflicting before they run, so a failure with conflicts
         // can be treated as expected.
         EXPECT_TRUE(f.view().expect_conflicts);
       }},
      {"rename_fills_the_input_with_the_old_name",
       {MenuAction::RenameBranch{"dev"}},
       [](MenuFixture& f) {
         ASSERT_TRUE(f.view().dialog);
         EXPECT_EQ(f.view().dialog->kind, DialogKind::RenameBranch);
         EXPECT_EQ(f.input.text(), "dev");
         EXPECT_TRUE(f.h.jobs.jobs.empty());
       }},
      {"apply_stash_asks_first",
       {MenuAction::ApplyStash{"stash@{1}"}},
       [](MenuFixture& f) {
         ASSERT_TRUE(f.view().dialog);
         EXPECT_EQ(f.view().dialog->kind, DialogKind::ApplyStash);
         EXPECT_EQ(f.view().dialog->payload, "stash@{1}");
         EXPECT_TRUE(f.h.jobs.jobs.empty());
       }},
      {"open_submodule_opens_its_tab",
       {MenuAction::OpenSubmodule{"libs/sub"}},
       [](MenuFixture& f) {
         EXPECT_EQ(f.h.tab_folders(), (std::vector<std::string>{kFolder, "/r/a/libs/sub"}));
         EXPECT_EQ(f.w().active_tab, 1u);
       }},
      {"confirm_runs_its_lines_only_on_ok",
       {MenuAction::Confirm{"Drop stash@{0}?",
                            {{"stash", "drop", "stash@{0}"}},
                            "Delete stash",
                            "Delete",
                            std::nullopt}},
       [](MenuFixture& f) {
         ASSERT_TRUE(f.view().dialog);
         EXPECT_EQ(f.view().dialog->title, "Delete stash");
         EXPECT_EQ(f.view().dialog->lines, std::vector<std::string>{"Drop stash@{0}?"});
         EXPECT_EQ(f.view().dialog->ok_label, "Delete");
         EXPECT_TRUE(f.h.jobs.jobs.empty());
         // The dialog only records the lines; confirming it is what starts the job.
         confirm_dialog(f.w(), f.input);
         ASSERT_EQ(f.h.jobs.jobs.size(), 1u);
         EXPECT_EQ(f.h.jobs.jobs[0].lines,
                   (std::vector<CommandLine>{{"stash", "drop", "stash@{0}"}}));
       }},
      {"refused_confirm_says_why_and_asks_nothing",
       {MenuAction::Confirm{"Delete tag \"-x\"?", {}, "Delete tag", "Delete", "invalid name: -x"}},
       [](MenuFixture& f) {
         EXPECT_FALSE(f.view().dialog);
         EXPECT_EQ(f.w().status_message, "invalid name: -x");
         EXPECT_TRUE(f.h.jobs.jobs.empty());
       }},
  };
  for (const ClickCase& c : cases) {
    SCOPED_TRACE(c.name);
    MenuFixture f;
    // The recording clipboard refuses writes when the case name contains "refused". Only the
    // copy-path case reads the clipboard; the refused-confirm case never touches it.
    f.clipboard->refuse = std::string(c.name).find("refused") != std::string::npos;
    f.view().context_menu = std::vector<ContextMenuItem>{
        item("Other", MenuAction::Checkout{"other"}), {c.action, "Label"}};
    f.view().menu_origin = {300, 300};
    // x = 450 is the menu's right edge exactly (origin 300 + width 150), which still counts as
    // inside.
    f.h.w.pointer_x = 300 + 150;  // the right edge still belongs to the menu
    // y = 347.5 is the last half pixel of item 1, which spans 324 to 348.
    f.h.w.pointer_y = 300 + 24 + 23.5;
    EXPECT_TRUE(click_context_menu(f.w(), f.tools()));
    // Any item run closes the menu before its action shows a dialog or starts a job.
    EXPECT_FALSE(f.view().context_menu);
    c.check(f);
  }
}

TEST(ClickContextMenu, APressOffTheItemsOnlyClosesTheMenu) {
  struct Case {
    const char* name;
    bool menu_open;
    bool has_clipboard;
    float x, y;
    bool taken;
  };
  const Case cases[] = {
      {"bottom_edge", true, true, 350, 300 + 2 * 24, true},
      {"left_of_the_menu", true, true, 299, 310, true},
      {"far_away", true, true, 10, 10, true},
      {"no_menu_open", false, true, 310, 310, false},
      {"copy_without_a_clipboard", true, false, 310, 330, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MenuFixture f;
    // Only the window's pointer is dropped; the fixture's copy stays to prove nothing was written.
    if (!c.has_clipboard) f.h.w.clipboard.reset();
    if (c.menu_open) {
      f.view().context_menu =
          std::vector<ContextMenuItem>{item("Checkout", MenuAction::Checkout{"dev"}),
                                       item("Copy path", MenuAction::CopyPath{"/p"})};
    }
    // The origin is set even when no menu is open, so the no-menu case presses where a menu would
    // be.
    f.view().menu_origin = {300, 300};
    EXPECT_EQ(f.left_press(c.x, c.y), c.taken);
    EXPECT_FALSE(f.view().context_menu);
    EXPECT_TRUE(f.h.jobs.jobs.empty());
    EXPECT_FALSE(f.clipboard->text);
    EXPECT_FALSE(f.w().status_message);
  }
}

// From the right press to the job: the menu acts on what it was opened for, even
// when a refresh has changed the lists since.
TEST(ContextMenu, RightPressThenItemThenOk) {
  MenuFixture f;
  RepoView& v = f.view();
  v.current_branch = "main";
  v.branches = {{"main", true, false}, {"origin/feature/x", false, true}};
  v.remotes = {"origin"};
  v.fetch_refspecs = {{"origin", {"+refs/heads/*:refs/remotes/origin/*"}}};
  f.right_press(30, f.side_row_y(f.side_row_of({SideKind::RemoteBranch, "origin/feature/x"})));
  ASSERT_TRUE(v.context_menu);
  // A refresh arrives while the menu is open.
  v.branches = {{"main", true, false}};
  v.remotes = {};
  // Item 1 of a remote-branch menu is the delete confirmation; item 0 is Checkout.
  f.press_item(1);
  ASSERT_TRUE(v.dialog);
  EXPECT_EQ(v.dialog->lines, std::vector<std::string>{
                                 "Delete \"feature/x\" on remote \"origin\"? This deletes it on "
                                 "the server."});
  confirm_dialog(f.w(), f.input);
  ASSERT_EQ(f.h.jobs.jobs.size(), 1u);
  EXPECT_EQ(f.h.jobs.jobs[0].lines,
            (std::vector<CommandLine>{{"push", "origin", "--delete", "refs/heads/feature/x"}}));
}

TEST(ContextMenu, CopyPathOnWindowsGivesTheFolderAndBackslashedParts) {
  MenuFixture f;
  f.h.w.path_style = PathStyle::Windows;
  f.h.w.folder = "C:\\work\\repo";
  RepoView& v = f.view();
  v.view_mode = ViewMode::FileStatus;
  v.status = {{"a.txt", U' ', U'M'}, {"src/app/b.cpp", U' ', U'M'}};
  v.file_selection = FileSelection{{"a.txt", "src/app/b.cpp"}, "a.txt", 0, false};
  f.right_press(f.file_x(), f.file_row_y(false, 1));
  ASSERT_TRUE(v.context_menu);
  // Item 4 is Copy path. The press was inside the two-file selection, so the selection stays and
  // only the pressed file's path is copied.
  f.press_item(4);
  // With Windows path style, the relative path's slashes become backslashes and it is joined to
  // the folder with a backslash.
  EXPECT_EQ(f.clipboard->text, "C:\\work\\repo\\src\\app\\b.cpp");
  EXPECT_EQ(v.file_selection->paths, (std::vector<std::string>{"a.txt", "src/app/b.cpp"}));
}

// Real repositories: the remote-branch row carries the name git reports, and the
// menu's lines do what the labels say when git runs them.
TEST(ContextMenuWithGit, RemoteBranchChecksOutATrackingBranchAndDeletesOnTheServer) {
  ScratchRepo origin;
  origin.commit_file("a.txt", "1\n", "first");
  origin.git({"branch", "feature/x"});
  ScratchRepo clone = ScratchRepo::clone_of(origin.path());
  WindowHarness h(true);
  TextField input{testing::kMetrics, "JetBrains Mono"};
  RecordingLauncher launcher;
  h.w.surface_width = 1000;
  h.w.surface_height = 700;
  h.add_tabs({clone.path()});
  const auto load = [&] {
    // Builds a snapshot from the real repository, then delivers it tagged with the sequence of the
    // last recorded refresh so the window takes it as the answer to that refresh.
    RepoSnapshot s = assemble_snapshot(refresh_fan_out(clone.path(), log_arguments(true)));
    handle_git_event(h.w, GitEvent{GitEvent::RepoLoaded{clone.path(), std::move(s),
                                                        h.jobs.refreshes.back().sequence}});
    h.jobs.refreshes.clear();
    // Clears the answered refresh and starts a new one, so the next load has a recorded refresh to
    // answer.
    refresh_repository_async(h.w);
  };
  // Right press on the row, left press on item `index`, then run what was started.
  const auto use_item = [&](std::size_t index) {
    const SideSelection want{SideKind::RemoteBranch, "origin/feature/x"};
    const std::optional<std::size_t> row = selected_side_row(build_side_panel_rows(h.w), want);
    ASSERT_TRUE(row);
    h.w.pointer_x = 30;
    // Rows are 22 px here with no scale factor, which assumes the harness window is at scale 1 and
    // the side panel is unscrolled.
    h.w.pointer_y = main_layout_rects(h.w).side_list.y + (static_cast<float>(*row) + 0.5f) * 22;
    open_context_menu(h.w);
    ASSERT_TRUE(h.w.view.context_menu);
    h.w.pointer_y = h.w.view.menu_origin[1] + (static_cast<float>(index) + 0.5f) * 24;
    click_context_menu(h.w, {launcher, {input, testing::fixed_fonts()}});
    // Delete asks first, so confirming the dialog is what turns it into a job; Checkout starts its
    // job straight away.
    if (h.w.view.dialog) confirm_dialog(h.w, input);
    ASSERT_EQ(h.jobs.jobs.size(), 1u);
    // Runs the job's recorded lines with real git in the clone, showing that the commands do what
    // the labels say.
    for (const CommandLine& line : h.jobs.jobs[0].lines) clone.git(line);
    h.jobs.jobs.clear();
  };

  load();
  use_item(0);  // Checkout
  EXPECT_EQ(clone.git({"rev-parse", "--abbrev-ref", "HEAD"}).out, "feature/x\n");
  // The checkout made a local feature/x that tracks origin/feature/x, not a detached HEAD.
  EXPECT_EQ(clone.git({"rev-parse", "--abbrev-ref", "@{upstream}"}).out, "origin/feature/x\n");

  // Switches back to main and reloads so the menu is rebuilt from the repository's new state
  // before the delete.
  clone.git({"checkout", "main"});
  load();
  use_item(1);  // Delete, confirmed
  // rev-parse --verify --quiet exits with 1 when the ref is missing, so this shows the branch is
  // gone from the origin repository.
  EXPECT_EQ(origin.try_git({"rev-parse", "--verify", "--quiet", "refs/heads/feature/x"}).exit_code,
            1);
}

}  // namespace
}  // namespace tolvan
