// Left presses of the Git window: the double-press rule, then every area pressed
// once at scale 1 and 2 (toolbar, selectors, side panel, History rows, update
// banner, tab strip, caption buttons, thumbs, splitter, separators), the same
// presses with no tab open and with a dialog or context menu open, and the two
// text fields' click, double click and drag.
#include "app/input/mouse_input.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/actions/repo_tabs.h"
#include "app/input/dialogs.h"
#include "app/input/left_press.h"
#include "app/layout/dialog_layout.h"
#include "app/layout/history_table_layout.h"
#include "app/layout/main_layout.h"
#include "app/layout/scrollbars.h"
#include "app/layout/tab_strip.h"
#include "app/layout/toolbar_buttons.h"
#include "app/layout/update_banner_layout.h"
#include "app/window_harness.h"
#include "field/text_field.h"
#include "platform/launch/open_rules.h"
#include "platform/launch/recording_launch.h"
#include "support/fixed_fonts.h"

namespace tolvan {
namespace {

using namespace std::chrono_literals;
using testing::fixed_fonts;
using testing::WindowHarness;

// Feeds left presses through handle_left_press via MouseHarness, which sets the scale and a 1000 ×
// 700 surface, stores the pointer in window state, moves the harness clock by a gap before each
// press and records the three caption hooks by name. A 2 s gap makes a single press, while 150–300
// ms makes the press pair with the one before it. Area cases run at scale 1 and 2 with points
// taken from the layout functions at that scale, dialog cases from layout_dialog once the Merge
// dialog is open. Effects are read from jobs, dialogs, view fields, drag state, launcher calls,
// picker starts and the hooks.
CommitEntry commit(std::string hash) {
  CommitEntry c;
  c.hash = std::move(hash);
  return c;
}

// Hashes run c0, c1, … in order, so row i of the History table shows "ci".
std::vector<CommitEntry> commits(std::size_t n) {
  std::vector<CommitEntry> out;
  for (std::size_t i = 0; i < n; ++i) out.push_back(commit("c" + std::to_string(i)));
  return out;
}

// An absent message reads as "", so checks can compare with a plain string.
std::string status_text(const GitWindowState& w) { return w.status_message.value_or(""); }

// A 1000 × 700 window with its two text inputs, a launcher and the caption hooks
// recorded; presses go through the whole left-press routing.
struct MouseHarness {
  WindowHarness h;
  TextField commit_field{testing::kMetrics, "JetBrains Mono"};
  TextField dialog_input{testing::kMetrics, "JetBrains Mono"};
  RecordingLauncher launcher;
  std::vector<std::string> hooks_called;

  // The surface stays 1000 × 700 at every scale unless a test widens it, so scale 2 shows the same
  // layout at twice the size in half the room.
  explicit MouseHarness(float scale) {
    h.w.scale = scale;
    h.w.surface_width = 1000;
    h.w.surface_height = 700;
  }
  GitWindowState& w() { return h.w; }
  RepoView& view() { return h.w.view; }
  // Built anew for each press from the harness's fields, fonts and launcher.
  PressTargets targets() { return {commit_field, dialog_input, fixed_fonts(), launcher}; }
  // Clears the jobs and refreshes the new tabs queued, so a test sees only what its presses start.
  void open_tabs(std::vector<std::string> folders) {
    h.add_tabs(folders);
    h.jobs.jobs.clear();
    h.jobs.refreshes.clear();
  }
  // A press at (x, y) `after` the previous one.
  void press(LayoutPoint p, std::chrono::milliseconds after = 2s) {
    // The clock moves before the press, so each press is stamped `after` the previous one and that
    // gap decides whether the two pair as a double press.
    h.clock.t += after;
    h.w.pointer_x = p.x;
    h.w.pointer_y = p.y;
    // The hooks are built per press and push "menu", "close" or "config", so a test sees which one
    // ran.
    LeftPressHooks hooks{[this] { hooks_called.push_back("menu"); },
                         [this] { hooks_called.push_back("close"); },
                         [this] { hooks_called.push_back("config"); }};
    handle_left_press(h.w, targets(), hooks);
  }
};

// The middle of a rectangle, well clear of its edges at either scale.
LayoutPoint centre(const LayoutRect& r) { return {r.x + r.w / 2, r.y + r.h / 2}; }

TEST(LeftPress, EveryPressBecomesThePreviousOneSoThreeQuickPressesAreSingleDoubleDouble) {
  MouseHarness m(1);
  m.open_tabs({"/r/a"});
  m.view().commits = commits(5);
  const auto table = history_table_geometry(m.w());
  ASSERT_TRUE(table);
  // Rows lie 22 px apart at scale 1 in these tests, so 2 * 22 + 5 is 5 px into the third row, c2.
  const LayoutPoint row2{table->rect.x + 100, history_rows_top(*table, 1) + 2 * 22 + 5};
  m.press(row2);
  EXPECT_EQ(m.view().history_selection, "c2");
  EXPECT_TRUE(m.h.jobs.jobs.empty()) << "a single press only selects";
  // 300 ms after the first press, so the two pair and the row is checked out.
  m.press(row2, 300ms);
  ASSERT_EQ(m.h.jobs.jobs.size(), 1u) << "the second quick press checks the row out";
  // The second press became the previous one, so the third pairs with it and queues a second
  // checkout.
  m.press(row2, 300ms);
  EXPECT_EQ(m.h.jobs.jobs.size(), 2u) << "and so does the third";
  // last_press holds the time of the latest press, the one the next press is paired against.
  ASSERT_TRUE(m.w().last_press);
  EXPECT_EQ(m.w().last_press->at, m.h.clock.t);
}

// One press in each area of the window with no dialog open; each case is run at
// scale 1 and 2 with points taken from the layouts at that scale.
struct AreaCase {
  // setup may be nullptr; where and check are always called.
  const char* name;
  bool tab_open;
  std::function<void(MouseHarness&)> setup;
  std::function<LayoutPoint(MouseHarness&)> where;
  std::function<void(MouseHarness&)> check;
};

// Each case gets a fresh harness at each scale; with tab_open, "/r/a" and "/r/b" are opened and
// the first stays active.
void run_area_cases(const std::vector<AreaCase>& cases) {
  for (const float scale : {1.0f, 2.0f}) {
    for (const AreaCase& c : cases) {
      SCOPED_TRACE(std::string(c.name) + " at scale " + std::to_string(scale));
      MouseHarness m(scale);
      if (c.tab_open) m.open_tabs({"/r/a", "/r/b"});
      if (c.setup) c.setup(m);
      m.press(c.where(m));
      c.check(m);
    }
  }
}

LayoutPoint toolbar_slot(MouseHarness& m, ToolbarAction action) {
  // Finds the slot whose button has this action, so points follow the button order rather than
  // fixed positions.
  for (std::size_t i = 0; i < kToolbarButtons.size(); ++i) {
    if (kToolbarButtons[i].action == action) return centre(toolbar_slot_rect(m.w(), i));
  }
  // A default point when no button has the action.
  return {};
}

// Each toolbar slot, pressed from left to right, starts what its button says:
// Commit, Fetch, Pull, Push, Branch, Merge, Stash, Discard, Tag.
TEST(LeftPress, EachToolbarSlotStartsItsOwnAction) {
  struct Case {
    const char* button;
    std::optional<ViewMode> view_mode;  // Commit shows File Status
    std::vector<CommandLine> job;       // a job started at once
    std::optional<DialogKind> dialog;   // or a dialog opened
  };
  const Case cases[] = {
      {"Commit", ViewMode::FileStatus, {}, std::nullopt},
      {"Fetch", std::nullopt, {{"fetch", "--all"}}, std::nullopt},
      {"Pull", std::nullopt, {{"pull"}}, std::nullopt},
      {"Push", std::nullopt, {}, DialogKind::Push},
      {"Branch", std::nullopt, {}, DialogKind::NewBranch},
      {"Merge", std::nullopt, {}, DialogKind::Merge},
      {"Stash", std::nullopt, {}, DialogKind::Stash},
      {"Discard", std::nullopt, {}, DialogKind::DiscardAll},
      {"Tag", std::nullopt, {}, DialogKind::NewTag},
  };
  // One case per button, so slot i is checked against case i for every slot.
  ASSERT_EQ(std::size(cases), kToolbarButtons.size());
  for (const float scale : {1.0f, 2.0f}) {
    for (std::size_t slot = 0; slot < std::size(cases); ++slot) {
      const Case& c = cases[slot];
      SCOPED_TRACE(std::string(c.button) + " in slot " + std::to_string(slot) + " at scale " +
                   std::to_string(scale));
      MouseHarness m(scale);
      // Doubling the width at scale 2 keeps every slot on screen.
      m.w().surface_width = static_cast<std::uint32_t>(1000 * scale);  // every slot shows
      m.open_tabs({"/r/a"});
      // What the dialogs need to open: a remote to push to, history to merge from.
      m.view().remotes = {"origin"};
      m.view().current_branch = "main";
      m.view().commits = commits(3);
      m.press(centre(toolbar_slot_rect(m.w(), slot)));
      // Only Commit changes the view; every other button leaves History.
      EXPECT_EQ(m.view().view_mode, c.view_mode.value_or(ViewMode::History));
      if (c.job.empty()) {
        EXPECT_TRUE(m.h.jobs.jobs.empty());
      } else {
        ASSERT_EQ(m.h.jobs.jobs.size(), 1u);
        EXPECT_EQ(m.h.jobs.jobs[0].lines, c.job);
      }
      ASSERT_EQ(m.view().dialog.has_value(), c.dialog.has_value());
      if (c.dialog) {
        EXPECT_EQ(m.view().dialog->kind, *c.dialog);
      }
    }
  }
}

// A point in the main area clear of the history table's header and thumbs.
LayoutPoint main_area_point(MouseHarness& m) {
  // A third of the way across and halfway down the main area.
  const LayoutRect a = main_layout_rects(m.w()).main_area;
  return {a.x + a.w / 3, a.y + a.h / 2};
}

TEST(LeftPress, ContentAreasWithATabOpen) {
  const std::vector<AreaCase> cases = {
      {"Commit button shows File Status from the top", true,
       [](MouseHarness& m) { m.view().history_scroll = 88; },
       [](MouseHarness& m) { return toolbar_slot(m, ToolbarAction::Commit); },
       [](MouseHarness& m) {
         // Commit shows File Status and scrolls back from 88 to the top.
         EXPECT_EQ(m.view().view_mode, ViewMode::FileStatus);
         EXPECT_EQ(m.view().history_scroll, 0);
       }},
      {"Fetch starts a fetch of every remote", true, nullptr,
       [](MouseHarness& m) { return toolbar_slot(m, ToolbarAction::Fetch); },
       [](MouseHarness& m) {
         ASSERT_EQ(m.h.jobs.jobs.size(), 1u);
         EXPECT_EQ(m.h.jobs.jobs[0].lines, (std::vector<CommandLine>{{"fetch", "--all"}}));
         // The fetch runs in the active tab's folder, the first one opened.
         EXPECT_EQ(m.h.jobs.jobs[0].folder, "/r/a");
       }},
      // The behind count is only as new as the last fetch; git's pull fetches.
      {"Pull with nothing behind by the last fetch still pulls", true, nullptr,
       [](MouseHarness& m) { return toolbar_slot(m, ToolbarAction::Pull); },
       [](MouseHarness& m) {
         ASSERT_EQ(m.h.jobs.jobs.size(), 1u);
         EXPECT_EQ(m.h.jobs.jobs[0].lines, (std::vector<CommandLine>{{"pull"}}));
         // No message about having nothing to pull.
         EXPECT_FALSE(m.w().status_message);
       }},
      {"Pull while behind pulls", true, [](MouseHarness& m) { m.view().behind = 2; },
       [](MouseHarness& m) { return toolbar_slot(m, ToolbarAction::Pull); },
       [](MouseHarness& m) {
         ASSERT_EQ(m.h.jobs.jobs.size(), 1u);
         EXPECT_EQ(m.h.jobs.jobs[0].lines, (std::vector<CommandLine>{{"pull"}}));
       }},
      {"Branch opens its dialog with the input emptied", true,
       [](MouseHarness& m) {
         m.view().current_branch = "main";
         // Left-over text that opening the dialog must clear.
         m.dialog_input.set_text(fixed_fonts(), "left over");
       },
       [](MouseHarness& m) { return toolbar_slot(m, ToolbarAction::Branch); },
       [](MouseHarness& m) {
         ASSERT_TRUE(m.view().dialog);
         EXPECT_EQ(m.view().dialog->kind, DialogKind::NewBranch);
         EXPECT_EQ(m.dialog_input.text(), "");
       }},
      {"the gap between two toolbar groups does nothing", true, nullptr,
       [](MouseHarness& m) {
         const LayoutRect commit = toolbar_slot_rect(m.w(), 0);
         // 11 px, scaled, past the Commit slot's right edge falls in the gap before the next
         // group.
         return LayoutPoint{commit.right() + 11 * m.w().scale, commit.y + commit.h / 2};
       },
       [](MouseHarness& m) {
         EXPECT_TRUE(m.h.jobs.jobs.empty());
         EXPECT_FALSE(m.view().dialog);
         EXPECT_EQ(m.view().view_mode, ViewMode::History);
         EXPECT_EQ(status_text(m.w()), "");
       }},
      {"File Status selector", true, [](MouseHarness& m) { m.view().history_scroll = 40; },
       [](MouseHarness& m) { return centre(main_layout_rects(m.w()).file_status_selector); },
       [](MouseHarness& m) {
         // The selector also resets the scroll from 40 to 0.
         EXPECT_EQ(m.view().view_mode, ViewMode::FileStatus);
         EXPECT_EQ(m.view().history_scroll, 0);
       }},
      {"History selector keeps the rest of the view", true,
       [](MouseHarness& m) {
         m.view().view_mode = ViewMode::FileStatus;
         m.view().history_scroll = 40;
         m.view().history_selection = "c1";
         m.view().commits = commits(3);
       },
       [](MouseHarness& m) { return centre(main_layout_rects(m.w()).history_selector); },
       [](MouseHarness& m) {
         EXPECT_EQ(m.view().view_mode, ViewMode::History);
         EXPECT_EQ(m.view().history_scroll, 0);
         // The selection made in History survives the switch back, though the scroll is reset.
         EXPECT_EQ(m.view().history_selection, "c1");
       }},
      {"a side-panel header folds its section", true, nullptr,
       [](MouseHarness& m) {
         const LayoutRect list = main_layout_rects(m.w()).side_list;
         // 20 × 5 px into the side list, scaled, lands on the first section's header.
         return LayoutPoint{list.x + 20 * m.w().scale, list.y + 5 * m.w().scale};
       },
       [](MouseHarness& m) { EXPECT_TRUE(m.view().layout.collapsed[0]); }},
      {"a History row is selected", true, [](MouseHarness& m) { m.view().commits = commits(4); },
       [](MouseHarness& m) {
         const auto table = history_table_geometry(m.w());
         const float s = m.w().scale;
         // Three rows of 22 * s below the top, plus 2 px, is the fourth row, c3, at either scale.
         return LayoutPoint{table->rect.x + 100 * s, history_rows_top(*table, s) + 3 * 22 * s + 2};
       },
       [](MouseHarness& m) {
         EXPECT_EQ(m.view().history_selection, "c3");
         EXPECT_TRUE(m.h.jobs.jobs.empty());
       }},
      {"File Status: a press on the commit field focuses it", true,
       [](MouseHarness& m) { m.view().view_mode = ViewMode::FileStatus; },
       [](MouseHarness& m) {
         // false names the commit field; the dialog tests pass true for the dialog input.
         const LayoutPoint origin = *text_field_origin(m.w(), false);
         return LayoutPoint{origin.x + 4, origin.y + 4};
       },
       [](MouseHarness& m) {
         EXPECT_TRUE(m.view().commit_focused);
         // The press also starts a text drag in the commit field.
         EXPECT_EQ(m.w().text_drag, TextDrag::CommitField);
       }},
  };
  run_area_cases(cases);
}

TEST(LeftPress, NoTabOpen) {
  const std::vector<AreaCase> cases = {
      {"the main area opens the folder picker", false, nullptr, main_area_point,
       [](MouseHarness& m) { EXPECT_EQ(m.h.picker.starts.size(), 1u); }},
      {"a toolbar button asks for a folder first", false, nullptr,
       [](MouseHarness& m) { return toolbar_slot(m, ToolbarAction::Fetch); },
       [](MouseHarness& m) {
         // Toolbar buttons need an open tab: a message, and neither a job nor the folder picker.
         EXPECT_EQ(status_text(m.w()), "open a folder first");
         EXPECT_TRUE(m.h.jobs.jobs.empty());
         EXPECT_TRUE(m.h.picker.starts.empty());
       }},
      {"a dialog's toolbar button asks for a folder first too", false, nullptr,
       [](MouseHarness& m) { return toolbar_slot(m, ToolbarAction::Branch); },
       [](MouseHarness& m) {
         EXPECT_EQ(status_text(m.w()), "open a folder first");
         EXPECT_FALSE(m.view().dialog);
       }},
      {"the Commit button asks for a folder first", false, nullptr,
       [](MouseHarness& m) { return toolbar_slot(m, ToolbarAction::Commit); },
       [](MouseHarness& m) {
         EXPECT_EQ(status_text(m.w()), "open a folder first");
         EXPECT_EQ(m.view().view_mode, ViewMode::History);
       }},
      {"a side-panel header still folds", false, nullptr,
       [](MouseHarness& m) {
         const LayoutRect list = main_layout_rects(m.w()).side_list;
         return LayoutPoint{list.x + 20 * m.w().scale, list.y + 5 * m.w().scale};
       },
       [](MouseHarness& m) { EXPECT_TRUE(m.view().layout.collapsed[0]); }},
      {"the bottom resize border is the window system's", false, nullptr,
       [](MouseHarness& m) {
         // 2 px, scaled, above the bottom edge of the 700 px surface is left to the window system,
         // so it opens no picker though it lies below the main area's middle.
         return LayoutPoint{main_area_point(m).x, 700 - 2 * m.w().scale};
       },
       [](MouseHarness& m) { EXPECT_TRUE(m.h.picker.starts.empty()); }},
  };
  run_area_cases(cases);
}

TEST(LeftPress, UpdateBanner) {
  // Any available_version makes the banner show; its value plays no part here.
  const auto with_banner = [](MouseHarness& m) { m.w().available_version = "9.9.9"; };
  const auto banner = [](MouseHarness& m) { return update_banner_layout(m.w()); };
  const std::vector<AreaCase> cases = {
      {"Take me there opens the web site and removes the banner", false, with_banner,
       [=](MouseHarness& m) { return centre(banner(m).take_me_there); },
       [](MouseHarness& m) {
         // The launcher is asked once for kProductWebSite, and the banner is dismissed by clearing
         // available_version.
         EXPECT_EQ(m.launcher.calls,
                   (std::vector<std::string>{"open_address " + std::string(kProductWebSite)}));
         EXPECT_FALSE(m.w().available_version);
         EXPECT_TRUE(m.h.picker.starts.empty());
       }},
      {"Close removes the banner", false, with_banner,
       [=](MouseHarness& m) { return centre(banner(m).close); },
       [](MouseHarness& m) {
         EXPECT_FALSE(m.w().available_version);
         EXPECT_TRUE(m.launcher.calls.empty());
       }},
      {"its text neither starts anything nor reaches the view beneath", false, with_banner,
       [=](MouseHarness& m) {
         const LayoutRect b = banner(m).banner;
         return LayoutPoint{b.x + 10 * m.w().scale, b.y + 10 * m.w().scale};
       },
       [](MouseHarness& m) {
         // The banner stays, and the press does not reach the main area, where it would open the
         // picker.
         EXPECT_TRUE(m.w().available_version);
         EXPECT_TRUE(m.launcher.calls.empty());
         EXPECT_TRUE(m.h.picker.starts.empty());
       }},
      {"without a newer version the same place is the main area", false, nullptr,
       [=](MouseHarness& m) {
         // The same point as above, but with no banner it lies in the main area, which opens the
         // picker when no tab is open.
         const LayoutRect b = banner(m).banner;
         return LayoutPoint{b.x + 10 * m.w().scale, b.y + 10 * m.w().scale};
       },
       [](MouseHarness& m) { EXPECT_EQ(m.h.picker.starts.size(), 1u); }},
  };
  run_area_cases(cases);
}

// The first x in tab `index` that hit_tab_strip names `kind`.
LayoutPoint tab_part(MouseHarness& m, std::size_t index, TabStripHit kind) {
  // Scans a row halfway down the title band, pixel by pixel across the 1000 px surface.
  const float y = layout_metrics(m.w()).title_height / 2;
  for (float x = 0; x < 1000; x += 1) {
    const auto [hit, i] = hit_tab_strip(m.w(), x, y);
    // 2 px past the first matching x keeps the point inside the part; "+" matches for any index
    // since it belongs to no tab.
    if (hit == kind && (i == index || kind == TabStripHit::NewTab)) return {x + 2, y};
  }
  // Fails the calling case when the part never appears on the scanned row.
  ADD_FAILURE() << "no such part of the tab strip";
  return {};
}

TEST(LeftPress, TitleBandAndDrags) {
  const auto caption_y = [](MouseHarness& m) { return layout_metrics(m.w()).title_height / 2; };
  const std::vector<AreaCase> cases = {
      {"a tab is selected and a pending drag starts", true, nullptr,
       [](MouseHarness& m) { return tab_part(m, 1, TabStripHit::Tab); },
       [](MouseHarness& m) {
         // A press on a tab selects it and starts a drag that is still Pending, recorded with the
         // press's x.
         EXPECT_EQ(m.w().active_tab, 1u);
         ASSERT_TRUE(m.w().tab_drag);
         EXPECT_EQ(m.w().tab_drag->state, TabDrag::State::Pending);
         EXPECT_EQ(m.w().tab_drag->press_x, m.w().pointer_x);
         // The grab is where in the tab the press was, logical px, against the
         // strip as the selection left it scrolled, so the tab does not jump when
         // the drag starts moving.
         EXPECT_NEAR(m.w().tab_drag->grab,
                     (m.w().pointer_x + m.w().tab_scroll - tab_strip_metrics(m.w()).tab_width) /
                         m.w().scale,
                     1e-3);
       }},
      {"without reordering a tab press only selects", true,
       [](MouseHarness& m) { m.w().tab_reorder = false; },
       [](MouseHarness& m) { return tab_part(m, 1, TabStripHit::Tab); },
       [](MouseHarness& m) {
         EXPECT_EQ(m.w().active_tab, 1u);
         // With tab_reorder off, no drag is started at all.
         EXPECT_FALSE(m.w().tab_drag);
       }},
      {"a close box closes its tab", true, nullptr,
       [](MouseHarness& m) { return tab_part(m, 0, TabStripHit::CloseBox); },
       [](MouseHarness& m) {
         // Closing tab 0 leaves only "/r/b", and a close box never starts a tab drag.
         EXPECT_EQ(m.h.tab_folders(), (std::vector<std::string>{"/r/b"}));
         EXPECT_FALSE(m.w().tab_drag);
       }},
      {"the tab strip's thumb is held with its grab offset", true,
       [](MouseHarness& m) {
         // Six tabs in all, enough for the strip to overflow and show a scrollbar.
         for (const char* f : {"/r/c", "/r/d", "/r/e", "/r/f"}) {
           m.w().tabs.push_back(RepoTab{f, std::nullopt});
         }
         // Half the overflow puts the thumb partway along its track.
         m.w().tab_scroll = tab_strip_metrics(m.w()).overflow / 2;
       },
       [](MouseHarness& m) {
         const auto thumb = tab_scrollbar_thumb(m.w());
         // 3 px into the thumb, 2 px (scaled) above the bottom of the title band.
         return LayoutPoint{thumb->start + 3, layout_metrics(m.w()).title_height - 2 * m.w().scale};
       },
       [](MouseHarness& m) {
         EXPECT_TRUE(m.w().tab_scrollbar_drag);
         // The grab is the press's distance into the thumb, 3 px here.
         EXPECT_FLOAT_EQ(m.w().tab_scrollbar_grab, 3);
         EXPECT_EQ(m.w().active_tab, 0u);
         EXPECT_FALSE(m.w().tab_drag);
       }},
      {"the empty strip beyond + is the window system's move", true, nullptr,
       [](MouseHarness& m) {
         const TabStripMetrics t = tab_strip_metrics(m.w());
         // 10 px (scaled) beyond the right end of "+", where no tab, button or hook answers.
         return LayoutPoint{t.plus_x + t.plus_width + 10 * m.w().scale,
                            layout_metrics(m.w()).title_height / 2};
       },
       [](MouseHarness& m) {
         EXPECT_TRUE(m.h.picker.starts.empty());
         EXPECT_EQ(m.w().active_tab, 0u);
         EXPECT_FALSE(m.w().tab_drag);
         EXPECT_FALSE(m.w().tab_scrollbar_drag);
         // No caption hook runs either; the press is left to the window system.
         EXPECT_TRUE(m.hooks_called.empty());
       }},
      {"+ opens the folder picker", true, nullptr,
       [](MouseHarness& m) { return tab_part(m, 0, TabStripHit::NewTab); },
       [](MouseHarness& m) { EXPECT_EQ(m.h.picker.starts.size(), 1u); }},
      {"minimise", true, nullptr,
       [=](MouseHarness& m) {
         // 1000 - 22 * s, 1000 - 1.5 * 44 * s and 1000 - 2.5 * 44 * s are the middles of
         // successive 44 * s wide slots from the right edge, used for close, maximise and
         // minimise.
         return LayoutPoint{1000 - 2.5f * 44 * m.w().scale, caption_y(m)};
       },
       [](MouseHarness& m) {
         EXPECT_TRUE(m.h.window.minimized);
         EXPECT_EQ(m.w().active_tab, 0u);
       }},
      {"maximise", true, nullptr,
       [=](MouseHarness& m) {
         return LayoutPoint{1000 - 1.5f * 44 * m.w().scale, caption_y(m)};
       },
       [](MouseHarness& m) {
         EXPECT_TRUE(m.w().maximized);
         // Both the window state and the harness window record the maximise.
         EXPECT_TRUE(m.h.window.maximized);
       }},
      {"close", true, nullptr,
       [=](MouseHarness& m) {
         // Close runs only its hook; the harness decides what closing means.
         return LayoutPoint{1000 - 22 * m.w().scale, caption_y(m)};
       },
       [](MouseHarness& m) { EXPECT_EQ(m.hooks_called, (std::vector<std::string>{"close"})); }},
      {"configuration", true, nullptr,
       [=](MouseHarness& m) {
         // 3 * 44 + 17 px (scaled) from the right lies left of the three caption slots, where the
         // configuration hook answers.
         return LayoutPoint{1000 - (3 * 44 + 17) * m.w().scale, caption_y(m)};
       },
       [](MouseHarness& m) { EXPECT_EQ(m.hooks_called, (std::vector<std::string>{"config"})); }},
      {"the History thumb is held with its grab offset", true,
       [](MouseHarness& m) { m.view().commits = commits(300); },
       [](MouseHarness& m) {
         // 300 commits make the History table tall enough for a scrollbar thumb.
         const auto thumb = history_scrollbar(m.w());
         const LayoutRect a = main_layout_rects(m.w()).main_area;
         // 4 px (scaled) inside the main area's right edge and 5 px below the thumb's start.
         return LayoutPoint{a.right() - 4 * m.w().scale, thumb->start + 5};
       },
       [](MouseHarness& m) {
         EXPECT_EQ(m.w().dragged_scrollbar, ScrollbarId::History);
         EXPECT_FLOAT_EQ(m.w().scrollbar_grab, 5);
         EXPECT_FALSE(m.view().history_selection) << "the row beneath is not selected";
       }},
      {"the splitter", true, nullptr,
       [](MouseHarness& m) {
         const LayoutMetrics lm = layout_metrics(m.w());
         // 2 px (scaled) to the right of the side panel's width, at y 400.
         return LayoutPoint{lm.side_width + 2 * lm.scale, 400};
       },
       [](MouseHarness& m) { EXPECT_TRUE(m.w().splitter_drag); }},
      {"a History column separator", true, [](MouseHarness& m) { m.view().commits = commits(3); },
       [](MouseHarness& m) {
         const auto table = history_table_geometry(m.w());
         // The second separator, index 1, sets column_drag to 1.
         return LayoutPoint{history_separator_x(*table, m.w().scale, 1),
                            table->rect.y + 10 * m.w().scale};
       },
       [](MouseHarness& m) { EXPECT_EQ(m.w().column_drag, std::uint8_t{1}); }},
      {"an open context menu takes the press", true,
       [](MouseHarness& m) { m.view().context_menu = std::vector<ContextMenuItem>{}; },
       [](MouseHarness& m) { return toolbar_slot(m, ToolbarAction::Fetch); },
       [](MouseHarness& m) {
         // An open context menu takes the press through the menu hook, and the Fetch button
         // beneath starts nothing.
         EXPECT_EQ(m.hooks_called, (std::vector<std::string>{"menu"}));
         EXPECT_TRUE(m.h.jobs.jobs.empty());
       }},
  };
  run_area_cases(cases);
}

// Presses while the Merge dialog (tick box and commit picker) is open.
struct DialogCase {
  // where gets the dialog's layout to aim at; double_press sends a press 200 ms before the one
  // checked.
  const char* name;
  std::function<LayoutPoint(MouseHarness&, const DialogLayout&)> where;
  bool double_press;
  std::function<void(MouseHarness&)> check;
};

TEST(LeftPress, AnOpenDialogTakesEveryContentPress) {
  // The Merge dialog opens with this option ticked, so a toggle shows as false.
  const auto option_checked = [](MouseHarness& m) { return m.view().dialog->options[0].checked; };
  // Picker rows use the same 22 * s spacing as the History table, 3 px into the row.
  const auto picker_row = [](MouseHarness& m, std::size_t row) {
    const auto table = history_table_geometry(m.w());
    const float s = m.w().scale;
    return LayoutPoint{table->rect.x + 60 * s,
                       history_rows_top(*table, s) + static_cast<float>(row) * 22 * s + 3};
  };
  const std::vector<DialogCase> cases = {
      {"5 px above the tick box toggles it",
       [](MouseHarness&, const DialogLayout& l) {
         // 5 px above the box still hits it at either scale, while the next case shows 7 px does
         // not.
         return LayoutPoint{l.option_boxes[0].x + 2, l.option_boxes[0].y - 5};
       },
       false, [=](MouseHarness& m) { EXPECT_FALSE(option_checked(m)); }},
      {"7 px above it, at any scale, does not",
       [](MouseHarness&, const DialogLayout& l) {
         return LayoutPoint{l.option_boxes[0].x + 2, l.option_boxes[0].y - 7};
       },
       false, [=](MouseHarness& m) { EXPECT_TRUE(option_checked(m)); }},
      {"the tick box's label toggles it",
       [](MouseHarness& m, const DialogLayout& l) {
         // 4 px (scaled) inside the dialog's right edge, on the box's row, lies on the label.
         return LayoutPoint{l.box.right() - 4 * m.w().scale, l.option_boxes[0].y + 7};
       },
       false, [=](MouseHarness& m) { EXPECT_FALSE(option_checked(m)); }},
      {"outside the box leaves the dialog open",
       [](MouseHarness&, const DialogLayout& l) {
         // 10 px left of the dialog box, outside it: the dialog neither closes nor toggles.
         return LayoutPoint{l.box.x - 10, l.option_boxes[0].y + 2};
       },
       false,
       [=](MouseHarness& m) {
         EXPECT_TRUE(m.view().dialog);
         EXPECT_TRUE(option_checked(m));
       }},
      {"the toolbar is out of reach",
       [](MouseHarness& m, const DialogLayout&) { return toolbar_slot(m, ToolbarAction::Fetch); },
       false,
       [](MouseHarness& m) {
         EXPECT_TRUE(m.view().dialog);
         EXPECT_TRUE(m.h.jobs.jobs.empty());
       }},
      {"a single press on a commit row only picks it",
       [=](MouseHarness& m, const DialogLayout&) { return picker_row(m, 2); }, false,
       [](MouseHarness& m) {
         ASSERT_TRUE(m.view().dialog);
         EXPECT_EQ(m.view().dialog->picked_commit, "c2");
         EXPECT_TRUE(m.h.jobs.jobs.empty());
       }},
      {"a double press on a commit row picks it and merges",
       [=](MouseHarness& m, const DialogLayout&) { return picker_row(m, 2); }, true,
       [](MouseHarness& m) {
         EXPECT_FALSE(m.view().dialog);
         ASSERT_EQ(m.h.jobs.jobs.size(), 1u);
         // The merge job's last argument on its first line names the picked commit, c2.
         EXPECT_NE(m.h.jobs.jobs[0].lines[0].back().find("c2"), std::string::npos);
       }},
      {"below the last commit nothing is picked",
       [=](MouseHarness& m, const DialogLayout&) { return picker_row(m, 7); }, false,
       [](MouseHarness& m) { EXPECT_FALSE(m.view().dialog->picked_commit); }},
      {"OK without a picked commit keeps the dialog and says why",
       [](MouseHarness&, const DialogLayout& l) { return centre(l.ok_button); }, false,
       [](MouseHarness& m) {
         EXPECT_TRUE(m.view().dialog);
         EXPECT_EQ(status_text(m.w()), "pick a commit to merge");
       }},
      {"Cancel closes it",
       [](MouseHarness&, const DialogLayout& l) { return centre(l.cancel_button); }, false,
       [](MouseHarness& m) {
         EXPECT_FALSE(m.view().dialog);
         EXPECT_TRUE(m.h.jobs.jobs.empty());
       }},
      {"a picker column separator starts its drag",
       [](MouseHarness& m, const DialogLayout&) {
         const auto table = history_table_geometry(m.w());
         return LayoutPoint{history_separator_x(*table, m.w().scale, 0),
                            table->rect.y + 10 * m.w().scale};
       },
       false,
       [](MouseHarness& m) {
         EXPECT_EQ(m.w().column_drag, std::uint8_t{0});
         EXPECT_FALSE(m.view().dialog->picked_commit);
       }},
  };
  for (const float scale : {1.0f, 2.0f}) {
    for (const DialogCase& c : cases) {
      SCOPED_TRACE(std::string(c.name) + " at scale " + std::to_string(scale));
      MouseHarness m(scale);
      m.open_tabs({"/r/a"});
      m.view().current_branch = "main";
      m.view().commits = commits(5);
      open_toolbar_dialog(m.w(), ToolbarAction::Merge, {m.dialog_input, fixed_fonts()});
      ASSERT_TRUE(m.view().dialog);
      // The option starts ticked in every case, so a toggle shows as unticked.
      ASSERT_TRUE(m.view().dialog->options.at(0).checked);
      const auto l = layout_dialog(m.w());
      ASSERT_TRUE(l);
      const LayoutPoint p = c.where(m, *l);
      // A double press sends an extra press first, 2 s after the last, so it is single.
      if (c.double_press) m.press(p);
      // The press checked comes 200 ms after the extra one when paired, or 2 s after the previous
      // one otherwise.
      m.press(p, c.double_press ? 200ms : 2s);
      c.check(m);
    }
  }
}

// A refresh between the two presses of a double press puts another commit
// under the pointer: the second press only selects (or picks) that commit and
// nothing is checked out or merged, since it was pressed once.
TEST(LeftPress, ADoublePressActsOnlyOnACommitPressedTwice) {
  for (const bool picker : {false, true}) {
    SCOPED_TRACE(picker ? "merge picker" : "history");
    MouseHarness m(1);
    m.open_tabs({"/r/a"});
    m.view().current_branch = "main";
    m.view().commits = commits(5);
    if (picker) open_toolbar_dialog(m.w(), ToolbarAction::Merge, {m.dialog_input, fixed_fonts()});
    const auto table = history_table_geometry(m.w());
    ASSERT_TRUE(table);
    // The third row at scale 1, c2 before the refresh.
    const LayoutPoint row2{table->rect.x + 60, history_rows_top(*table, 1) + 2 * 22 + 3};
    m.press(row2);
    // The refresh: a commit made outside lands above the others.
    std::vector<CommitEntry> refreshed = {commit("new")};
    for (const CommitEntry& c : commits(5)) refreshed.push_back(c);
    // With "new" inserted at the top, the third row now holds c1.
    m.view().commits = refreshed;
    m.press(row2, 200ms);
    EXPECT_TRUE(m.h.jobs.jobs.empty());
    ASSERT_EQ(m.view().dialog.has_value(), picker);
    // c1 was pressed only once, so the second press just selects or picks it.
    EXPECT_EQ(picker ? m.view().dialog->picked_commit : m.view().history_selection, "c1");
    // A further quick press on the same commit is its double press.
    m.press(row2, 200ms);
    ASSERT_EQ(m.h.jobs.jobs.size(), 1u);
    EXPECT_EQ(m.h.jobs.jobs[0].lines,
              (std::vector<CommandLine>{picker ? CommandLine{"merge", "c1"}
                                               : CommandLine{"checkout", "c1", "--"}}));
  }
}

TEST(LeftPress, DialogChoicesAreSelectedByTheirRow) {
  for (const float scale : {1.0f, 2.0f}) {
    MouseHarness m(scale);
    m.open_tabs({"/r/a"});
    m.view().current_branch = "main";
    m.view().remotes = {"origin", "upstream"};
    open_toolbar_dialog(m.w(), ToolbarAction::Push, {m.dialog_input, fixed_fonts()});
    ASSERT_TRUE(m.view().dialog);
    const auto l = layout_dialog(m.w());
    ASSERT_EQ(l->choice_boxes.size(), 2u);
    // Whichever choice is not selected at opening, so the press must change it.
    const std::size_t other = m.view().dialog->selected_choice == 0 ? 1 : 0;
    // 4 px (scaled) inside the dialog's right edge, on the other choice's row, far from its box.
    m.press({l->box.right() - 4 * scale, l->choice_boxes[other].y + 3});
    EXPECT_EQ(m.view().dialog->selected_choice, other) << "scale " << scale;
  }
}

// Empty when the field has no selection.
std::optional<std::pair<Cursor, Cursor>> selection(const TextField& f) {
  return f.edit_cursor().selection_bounds();
}

TEST(TextFieldPress, DialogInputClickDoubleClickAndDrag) {
  for (const float scale : {1.0f, 2.0f}) {
    SCOPED_TRACE("scale " + std::to_string(scale));
    MouseHarness m(scale);
    m.open_tabs({"/r/a"});
    m.view().current_branch = "main";
    open_toolbar_dialog(m.w(), ToolbarAction::Branch, {m.dialog_input, fixed_fonts()});
    // Set after opening, so the dialog's clearing of its input does not wipe it.
    m.dialog_input.set_text(fixed_fonts(), "hello world");
    const LayoutPoint origin = *text_field_origin(m.w(), true);
    // The fixed test font is 10 px a character: x 72 is inside "world", nearest
    // the boundary before its second letter.
    const LayoutPoint on_world{origin.x + 72, origin.y + 5};
    m.press(on_world);
    EXPECT_EQ(m.dialog_input.edit_cursor().cursor(), (Cursor{0, 7}));
    EXPECT_FALSE(selection(m.dialog_input));
    EXPECT_EQ(m.w().text_drag, TextDrag::DialogInput);
    m.press(on_world, 150ms);
    // 150 ms after the first press, the double press selects "world", columns 6 to 11.
    EXPECT_EQ(selection(m.dialog_input), (std::pair{Cursor{0, 6}, Cursor{0, 11}}));

    // Two seconds later, a single press at x 10 puts the cursor at column 1.
    m.press({origin.x + 10, origin.y + 5});
    // Dragging to x 50 extends the selection to column 5, giving columns 1 to 5.
    drag_select_text(m.w(), true, origin.x + 50, origin.y + 5, m.dialog_input, fixed_fonts());
    EXPECT_EQ(selection(m.dialog_input), (std::pair{Cursor{0, 1}, Cursor{0, 5}}));
    EXPECT_TRUE(m.view().dialog) << "pressing the input neither confirms nor closes";
  }
}

TEST(TextFieldPress, TripleCommitFieldPressSelectsTheWordOnTheSecondAndThird) {
  MouseHarness m(1);
  m.open_tabs({"/r/a"});
  m.view().view_mode = ViewMode::FileStatus;
  // With 10 px a character, "the" spans columns 4 to 7, x 40 to 70.
  m.commit_field.set_text(fixed_fonts(), "fix the parser");
  const LayoutPoint origin = *text_field_origin(m.w(), false);
  // x 55 falls inside "the".
  const LayoutPoint on_the{origin.x + 55, origin.y + 5};
  // "the" from column 4 to column 7, the word a double press selects.
  const auto word = std::pair{Cursor{0, 4}, Cursor{0, 7}};
  m.press(on_the);
  EXPECT_FALSE(selection(m.commit_field));
  EXPECT_TRUE(m.view().commit_focused);
  m.press(on_the, 200ms);
  EXPECT_EQ(selection(m.commit_field), word);
  m.press(on_the, 200ms);
  // The third quick press keeps the word rather than widening the selection.
  EXPECT_EQ(selection(m.commit_field), word);
  EXPECT_EQ(m.w().text_drag, TextDrag::CommitField);
}

TEST(TextFieldPress, DragWithoutTheFieldShownDoesNothing) {
  MouseHarness m(1);
  m.open_tabs({"/r/a"});
  m.dialog_input.set_text(fixed_fonts(), "abc");
  // No dialog is open, so a drag on the dialog input selects nothing.
  drag_select_text(m.w(), true, 500, 300, m.dialog_input, fixed_fonts());
  EXPECT_FALSE(selection(m.dialog_input));
}

}  // namespace
}  // namespace tolvan
