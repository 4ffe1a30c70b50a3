// Pointer motion with its drags, the wheel, the left release and the middle press
// of the Git window, on the recording window (1000 by 700 px).
#include "app/input/pointer_input.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/input/dialogs.h"
#include "app/session/session.h"
#include "app/window_harness.h"
#include "field/text_field.h"
#include "platform/launch/recording_launch.h"
#include "text/font_system.h"

namespace tolvan {
namespace {

// Sets up a 1000 by 700 px harness window with optional tabs, fixed-advance fonts, two text fields
// and a recording launcher, and bundles them into the press targets that pointer motion needs.
// Members are built in declaration order, so targets binds to fields that already exist. Tests
// drive motion through move and call the release, wheel and middle-press handlers on h.w directly.
// session_written only checks whether the session file exists, so tests delete it first to see
// whether a handler wrote it.
struct PointerFixture {
  testing::WindowHarness h;
  FontSystem fonts{FixedAdvance{}};
  TextField commit{Metrics{19, 22}, "JetBrains Mono"};
  TextField dialog{Metrics{19, 22}, "JetBrains Mono"};
  RecordingLauncher launcher;
  PressTargets targets{commit, dialog, fonts, launcher};

  explicit PointerFixture(std::vector<std::string> tabs) {
    h.w.surface_width = 1000;
    h.w.surface_height = 700;
    // add_tabs is skipped for an empty list, which the splitter and cursor tests use for a window
    // with no tabs.
    if (!tabs.empty()) h.add_tabs(tabs);
  }
  void move(double x, double y) { handle_pointer_motion(h.w, targets, x, y); }
  bool session_written() const { return std::filesystem::exists(*h.w.session_file); }
};

TEST(PointerInput, DraggingATabReordersLiveAndStoresTheOrderOnRelease) {
  PointerFixture f({"/r/a", "/r/b", "/r/c"});
  // Deleting the file first lets session_written show whether the drag itself wrote it.
  std::filesystem::remove(*f.h.w.session_file);
  // The drag starts pending from x 90. A 5 px move keeps it pending, while a 210 px move turns it
  // into a live reorder.
  f.h.w.tab_drag = TabDrag{90, 90, TabDrag::State::Pending};
  f.move(95, 10);  // 5 px: still a press
  EXPECT_EQ(f.h.w.tab_drag->state, TabDrag::State::Pending);
  EXPECT_EQ(f.h.tab_folders(), (std::vector<std::string>{"/r/a", "/r/b", "/r/c"}));
  f.move(300, 10);  // the tab's left edge at 210: the second slot
  EXPECT_EQ(f.h.w.tab_drag->state, TabDrag::State::Moving);
  EXPECT_EQ(f.h.tab_folders(), (std::vector<std::string>{"/r/b", "/r/a", "/r/c"}));
  // The active tab follows the dragged folder to its new index, so folder is still /r/a.
  EXPECT_EQ(f.h.w.active_tab, 1u);
  EXPECT_EQ(f.h.w.folder, "/r/a");
  EXPECT_FLOAT_EQ(f.h.w.tab_positions[1], 210);
  EXPECT_FALSE(f.session_written());  // never during the drag
  // Release ends the drag, and only then is the new order saved.
  handle_left_release(f.h.w);
  EXPECT_FALSE(f.h.w.tab_drag);
  EXPECT_EQ(load_session(f.h.w.session_file).tabs,
            (std::vector<std::string>{"/r/b", "/r/a", "/r/c"}));
}

TEST(PointerInput, ReleasingAPendingTabDragStoresNothing) {
  PointerFixture f({"/r/a", "/r/b"});
  std::filesystem::remove(*f.h.w.session_file);
  f.h.w.tab_drag = TabDrag{90, 90, TabDrag::State::Pending};
  // A 4 px move never leaves the pending state, so release has no new order to store.
  f.move(94, 10);
  handle_left_release(f.h.w);
  EXPECT_FALSE(f.session_written());
  EXPECT_EQ(f.h.tab_folders(), (std::vector<std::string>{"/r/a", "/r/b"}));
}

TEST(PointerInput, TheSplitterKeepsTheSidePanelWithinItsLimits) {
  struct Case {
    float scale;
    double x;
    float width;
  };
  // x is divided by scale and then clamped to 130..420. At scale 2, x 200 gives 100, which becomes
  // 130, and x 999 gives 499.5, which becomes 420.
  const Case cases[] = {{1, 50, 130},
                        {1, 300, 300},
                        {1, 900, 420},
                        {2, 200, 130},
                        {2, 600, 300},
                        {2, 999, 420},
                        // 0 / 0 is not a number: the splitter's own rule keeps the
                        // width a number within its range.
                        {0, 0, 420}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "scale " << c.scale << " x " << c.x);
    PointerFixture f({});
    f.h.w.scale = c.scale;
    f.h.w.surface_width = 3000;  // room for the widest side panel beside the lists
    f.h.w.splitter_drag = true;
    f.move(c.x, 300);
    EXPECT_FLOAT_EQ(f.h.w.side_panel_width, c.width);
    // Removed on every pass so that each release must write the file again.
    std::filesystem::remove(*f.h.w.session_file);
    handle_left_release(f.h.w);
    EXPECT_FALSE(f.h.w.splitter_drag);
    EXPECT_TRUE(f.session_written());
  }
}

TEST(PointerInput, PointerShapeFollowsBordersSplitterAndContent) {
  struct Case {
    double x, y;
    CursorIcon icon;
  };
  // The right edge, bottom edge and corners give resize shapes. x 210 is on the splitter, and x
  // 600 is inside the content.
  const Case cases[] = {
      {999, 350, CursorIcon::EwResize}, {500, 699, CursorIcon::NsResize},
      {0, 699, CursorIcon::NeswResize}, {999, 699, CursorIcon::NwseResize},
      {210, 400, CursorIcon::EwResize}, {600, 400, CursorIcon::Default},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.x << "," << c.y);
    PointerFixture f({});
    f.move(c.x, c.y);
    EXPECT_EQ(f.h.window.cursor, c.icon);
  }
}

TEST(PointerInput, WheelScrollsTheAreaUnderThePointer) {
  PointerFixture f({"/r/a"});
  f.h.w.view.commits.resize(100);
  f.h.w.pointer_x = 600;
  f.h.w.pointer_y = 300;
  f.h.w.view.context_menu = std::vector<ContextMenuItem>{};
  // A notch of −1 scrolls forward 66 px, which is three 22 px rows, and closes the open context
  // menu.
  handle_wheel(f.h.w, f.commit, f.fonts, 0, -1);  // one notch toward the user
  EXPECT_FALSE(f.h.w.view.context_menu);
  EXPECT_FLOAT_EQ(f.h.w.view.history_scroll, 66);
  // Two notches back would subtract 132 from 66, so the result clamps to 0.
  handle_wheel(f.h.w, f.commit, f.fonts, 0, 2);
  EXPECT_FLOAT_EQ(f.h.w.view.history_scroll, 0);  // clamped at the top
  handle_wheel(f.h.w, f.commit, f.fonts, 0, -1000);
  // 100 rows of 22 px in 700 − 30 − 52 − 27 px.
  EXPECT_FLOAT_EQ(f.h.w.view.history_scroll, 2200 - 591);

  // Over the tab strip, half a tab a notch, within the overflow.
  PointerFixture g({"/1", "/2", "/3", "/4", "/5", "/6", "/7", "/8", "/9", "/10"});
  g.h.w.pointer_x = 300;
  g.h.w.pointer_y = 10;
  g.h.w.tab_scroll = 0;
  // With ten 180 px tabs the strip is 1800 px wide, and one notch moves it by half a tab, 90 px.
  handle_wheel(g.h.w, g.commit, g.fonts, 0, -1);
  EXPECT_FLOAT_EQ(g.h.w.tab_scroll, 90);
  handle_wheel(g.h.w, g.commit, g.fonts, 0, -100);
  EXPECT_FLOAT_EQ(g.h.w.tab_scroll, 1800 - 754);
}

TEST(PointerInput, MiddlePressClosesTheTabUnderThePointer) {
  struct Case {
    const char* name;
    double x, y;
    bool dialog;
    std::vector<std::string> left;
  };
  const Case cases[] = {
      {"second tab", 270, 10, false, {"/r/a"}},
      {"below the strip", 270, 100, false, {"/r/a", "/r/b"}},
      {"dialog open", 270, 10, true, {"/r/a", "/r/b"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PointerFixture f({"/r/a", "/r/b"});
    // While a dialog is open, a middle press leaves every tab open.
    if (c.dialog) open_apply_stash_dialog(f.h.w, "stash@{0}");
    f.h.w.pointer_x = c.x;
    f.h.w.pointer_y = c.y;
    // x 270 falls on the second tab. At y 100 the pointer is below the strip, so nothing closes.
    handle_middle_press(f.h.w);
    EXPECT_EQ(f.h.tab_folders(), c.left);
  }
}

}  // namespace
}  // namespace tolvan
