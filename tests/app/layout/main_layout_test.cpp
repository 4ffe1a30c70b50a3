#include "app/layout/main_layout.h"

#include "app/layout/file_status_layout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "app/layout/side_panel_rows.h"
#include "app/layout/toolbar_buttons.h"
#include "app/layout/update_banner_layout.h"
#include "app/layout_fixture.h"
#include "platform/unicode.h"

namespace tolvan {
namespace {

using testing::layout_window;
using testing::RectNear;
using testing::SaneRect;

struct FrameCase {
  const char* name;
  float scale;
  float tab_bar_height;
  float title_height, content_top;
  MainLayout want;
};

class MainLayoutRects : public ::testing::TestWithParam<FrameCase> {};

// In a window 2000 px wide: room for the side panel at every scale here.
TEST_P(MainLayoutRects, FrameRectangles) {
  const FrameCase& c = GetParam();
  GitWindowState w = layout_window(c.scale, 2000, 700);
  w.tab_bar_height = c.tab_bar_height;
  const LayoutMetrics m = layout_metrics(w);
  EXPECT_EQ(m.title_height, c.title_height);
  EXPECT_FLOAT_EQ(m.content_top, c.content_top);
  const MainLayout l = main_layout_rects(w);
  EXPECT_TRUE(RectNear(l.toolbar, c.want.toolbar));
  EXPECT_TRUE(RectNear(l.left_column, c.want.left_column));
  EXPECT_TRUE(RectNear(l.side_list, c.want.side_list));
  EXPECT_TRUE(RectNear(l.file_status_selector, c.want.file_status_selector));
  EXPECT_TRUE(RectNear(l.history_selector, c.want.history_selector));
  EXPECT_TRUE(RectNear(l.main_area, c.want.main_area));
}

INSTANTIATE_TEST_SUITE_P(
    Scales, MainLayoutRects,
    ::testing::Values(
        // The side-panel list starts at 154, the selectors span 88..113 and 115..140.
        FrameCase{"scale1",
                  1,
                  30,
                  30,
                  82,
                  {{0, 30, 2000, 52},
                   {0, 82, 210, 618},
                   {0, 154, 210, 546},
                   {6, 88, 198, 25},
                   {6, 115, 198, 25},
                   {210, 82, 1790, 618}}},
        FrameCase{"scale2",
                  2,
                  30,
                  60,
                  164,
                  {{0, 60, 2000, 104},
                   {0, 164, 420, 536},
                   {0, 308, 420, 392},
                   {12, 176, 396, 50},
                   {12, 230, 396, 50},
                   {420, 164, 1580, 536}}},
        // 30 × 1.25 = 37.5: the band's height rounds half away from zero.
        FrameCase{"scale1_25_rounds_half_up",
                  1.25f,
                  30,
                  38,
                  103,
                  {{0, 38, 2000, 65},
                   {0, 103, 262.5f, 597},
                   {0, 193, 262.5f, 507},
                   {7.5f, 110.5f, 247.5f, 31.25f},
                   {7.5f, 144.25f, 247.5f, 31.25f},
                   {262.5f, 103, 1737.5f, 597}}},
        // 29 × 1.5 = 43.5 rounds to 44.
        FrameCase{"scale1_5_band29",
                  1.5f,
                  29,
                  44,
                  122,
                  {{0, 44, 2000, 78},
                   {0, 122, 315, 578},
                   {0, 230, 315, 470},
                   {9, 131, 297, 37.5f},
                   {9, 171.5f, 297, 37.5f},
                   {315, 122, 1685, 578}}}),
    [](const auto& info) { return std::string(info.param.name); });

struct TinyWindow {
  float scale;
  std::uint32_t width, height;
};

class TinyWindows : public ::testing::TestWithParam<TinyWindow> {};

// A window smaller than the toolbar or the side panel collapses the frame's
// rectangles to nothing; none of them turns negative or not a number.
TEST_P(TinyWindows, FrameStaysSane) {
  const TinyWindow& c = GetParam();
  const MainLayout l = main_layout_rects(layout_window(c.scale, c.width, c.height));
  for (const LayoutRect& r : {l.toolbar, l.left_column, l.side_list, l.file_status_selector,
                              l.history_selector, l.main_area}) {
    EXPECT_TRUE(SaneRect(r));
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, TinyWindows,
                         ::testing::Values(TinyWindow{1, 1, 1}, TinyWindow{2, 1, 1},
                                           TinyWindow{1, 100, 60}, TinyWindow{2, 300, 150},
                                           TinyWindow{1, 211, 83}));

struct PointCase {
  float scale;
  float x, y;
  bool hit;
};

class SplitterHit : public ::testing::TestWithParam<PointCase> {};

// The band reaches 4 s either side of the side panel's edge, from the toolbar's
// bottom to the window's bottom.
TEST_P(SplitterHit, BandAroundTheSidePanelEdge) {
  const PointCase& c = GetParam();
  EXPECT_EQ(hit_sidebar_splitter(layout_window(c.scale, 2000, 700), c.x, c.y), c.hit);
}

INSTANTIATE_TEST_SUITE_P(
    Edges, SplitterHit,
    ::testing::Values(PointCase{1, 213.5f, 300, true}, PointCase{1, 214.5f, 300, false},
                      PointCase{1, 206.5f, 300, true}, PointCase{1, 205.5f, 300, false},
                      PointCase{1, 210, 81.5f, false}, PointCase{1, 210, 82.5f, true},
                      PointCase{1, 210, 699.5f, true}, PointCase{1, 210, 700.5f, false},
                      // Scale 2: the edge at 420, the band 8 px either side, content top 164.
                      PointCase{2, 427.5f, 300, true}, PointCase{2, 428.5f, 300, false},
                      PointCase{2, 412.5f, 300, true}, PointCase{2, 411.5f, 300, false},
                      PointCase{2, 420, 163.5f, false}, PointCase{2, 420, 164.5f, true}));

struct SplitterDrag {
  float scale;
  float pointer_x;
  float width;
};

class SplitterDrags : public ::testing::TestWithParam<SplitterDrag> {};

// In a window wide enough for the widest side panel beside the lists.
TEST_P(SplitterDrags, WidthFollowsThePointerWithinItsRange) {
  const SplitterDrag& c = GetParam();
  GitWindowState w = layout_window(c.scale, 3000, 700);
  drag_sidebar_splitter(w, c.pointer_x);
  EXPECT_FLOAT_EQ(w.side_panel_width, c.width);
}

// In a narrower window the splitter stops where the lists beside it would lose
// room for their header buttons, and the window's minimum stays what it was: the
// side panel never holds the window wide.
TEST(SplitterDrag, StopsWhereTheListsKeepTheirHeaderButtons) {
  struct Case {
    float scale;
    std::uint32_t width;
    float pointer_x;
  };
  const Case cases[] = {{1, 1000, 600}, {1, 1100, 2000}, {2, 2000, 1200}, {1.5f, 1500, 900}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "scale " << c.scale << ", width " << c.width);
    GitWindowState w = layout_window(c.scale, c.width, 700);
    const WindowMinimum before = minimum_window_size(w);
    drag_sidebar_splitter(w, c.pointer_x);
    EXPECT_LT(w.side_panel_width * c.scale, c.pointer_x);
    EXPECT_GE(w.side_panel_width, 130);
    const FileStatusLayout l = layout_file_status(w);
    EXPECT_TRUE(l.unstage_all_button && l.unstage_selected_button && l.stage_all_button &&
                l.stage_selected_button);
    EXPECT_EQ(minimum_window_size(w), before);
    EXPECT_FLOAT_EQ(drawn_side_panel_width(w), w.side_panel_width);
  }
  // A window too narrow even for the narrowest side panel keeps that one.
  GitWindowState narrow = layout_window(1, 600, 700);
  drag_sidebar_splitter(narrow, 400);
  EXPECT_FLOAT_EQ(narrow.side_panel_width, 130);
}

// A window made narrower than the user's side panel leaves room for: the panel as
// drawn gives way, as far as its own minimum, so the lists keep their header
// buttons from the window's minimum width up; the user's width is kept (and is
// drawn again once the window is wide enough).
TEST(SidePanel, GivesWayInANarrowWindowAndKeepsTheUsersWidth) {
  for (const float scale : {1.0f, 2.0f}) {
    const WindowMinimum least = minimum_window_size(scale, 30);
    for (const std::uint32_t logical : {2000u, 1157u, 1000u, 900u, 0u, 600u}) {
      const std::uint32_t width =
          logical == 0 ? least.width
                       : static_cast<std::uint32_t>(static_cast<float>(logical) * scale);
      SCOPED_TRACE(::testing::Message() << "scale " << scale << ", width " << width);
      GitWindowState w = layout_window(scale, width, static_cast<std::uint32_t>(700 * scale));
      w.side_panel_width = 420;
      const float drawn = drawn_side_panel_width(w);
      EXPECT_FLOAT_EQ(w.side_panel_width, 420);
      EXPECT_FLOAT_EQ(layout_metrics(w).side_width, drawn * scale);
      EXPECT_LE(drawn, 420);
      EXPECT_GE(drawn, 130);
      const FileStatusLayout l = layout_file_status(w);
      const bool all = l.unstage_all_button && l.unstage_selected_button && l.stage_all_button &&
                       l.stage_selected_button;
      EXPECT_EQ(all, width >= least.width);
      if (drawn < 420 && all) {
        // As wide as the lists allow: a little wider and a button is lost.
        const float stored = w.side_panel_width;
        w.side_panel_width = drawn + 1;
        EXPECT_LT(drawn_side_panel_width(w), drawn + 1);
        w.side_panel_width = stored;
      }
      if (width <= least.width) {
        EXPECT_NEAR(drawn, 130, 0.5f);
      }
      if (logical >= 1157) {
        EXPECT_FLOAT_EQ(drawn, 420);
      }
      // The side panel's labels are cut to the panel as drawn.
      w.view.tags = {std::string(80, 'n')};
      const std::vector<SidePanelRow> rows = build_side_panel_rows(w);
      ASSERT_EQ(rows.size(), 6u);  // five headers and the tag under TAGS
      EXPECT_EQ(count_chars(rows[3].label), side_panel_char_limit(drawn));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Range, SplitterDrags,
                         ::testing::Values(SplitterDrag{1, 50, 130}, SplitterDrag{1, 2000, 420},
                                           SplitterDrag{1, 300, 300}, SplitterDrag{2, 600, 300},
                                           SplitterDrag{2, 200, 130}, SplitterDrag{2, 900, 420},
                                           // Not a number never reaches the stored width.
                                           SplitterDrag{1, std::numeric_limits<float>::quiet_NaN(),
                                                        420}));

struct SlotCase {
  float scale;
  std::uint32_t width;
  float x, y;
  std::optional<std::size_t> slot;
};

class ToolbarSlots : public ::testing::TestWithParam<SlotCase> {};

TEST_P(ToolbarSlots, SlotUnderThePoint) {
  const SlotCase& c = GetParam();
  EXPECT_EQ(toolbar_slot_at(layout_window(c.scale, c.width, 700), c.x, c.y), c.slot);
}

constexpr std::optional<std::size_t> kNoSlot;

INSTANTIATE_TEST_SUITE_P(
    Edges, ToolbarSlots,
    ::testing::Values(SlotCase{1, 1000, 7.5f, 50, kNoSlot}, SlotCase{1, 1000, 8.5f, 50, 0},
                      SlotCase{1, 1000, 69.5f, 50, 0},
                      // The 22 px gap between the Commit group and Fetch, Pull, Push.
                      SlotCase{1, 1000, 70.5f, 50, kNoSlot}, SlotCase{1, 1000, 91.5f, 50, kNoSlot},
                      SlotCase{1, 1000, 92.5f, 50, 1},
                      // The 6 px gap inside a group.
                      SlotCase{1, 1000, 153.5f, 50, 1}, SlotCase{1, 1000, 154.5f, 50, kNoSlot},
                      SlotCase{1, 1000, 160.5f, 50, 2}, SlotCase{1, 1000, 289.5f, 50, 3},
                      SlotCase{1, 1000, 312.5f, 50, 4}, SlotCase{1, 1000, 400, 50, 5},
                      SlotCase{1, 1000, 464.5f, 50, 6}, SlotCase{1, 1000, 532.5f, 50, 7},
                      SlotCase{1, 1000, 661.5f, 50, 8}, SlotCase{1, 1000, 662.5f, 50, kNoSlot},
                      // The whole toolbar band, nothing above or below.
                      SlotCase{1, 1000, 30, 29.5f, kNoSlot}, SlotCase{1, 1000, 30, 30.5f, 0},
                      SlotCase{1, 1000, 30, 81.5f, 0}, SlotCase{1, 1000, 30, 82.5f, kNoSlot},
                      // A slot past the window's right edge cannot be pressed.
                      SlotCase{1, 605, 605.5f, 50, kNoSlot}, SlotCase{1, 605, 604.5f, 50, 8},
                      SlotCase{2, 1400, 15.5f, 100, kNoSlot}, SlotCase{2, 1400, 16.5f, 100, 0},
                      SlotCase{2, 1400, 1323.5f, 100, 8}, SlotCase{2, 1400, 1324.5f, 100, kNoSlot},
                      SlotCase{2, 1400, 20, 59.5f, kNoSlot}, SlotCase{2, 1400, 20, 163.5f, 0}));

struct BannerCase {
  const char* name;
  float scale;
  std::uint32_t width;
  UpdateBannerLayout want;
};

class UpdateBanner : public ::testing::TestWithParam<BannerCase> {};

TEST_P(UpdateBanner, BoxAndButtons) {
  const BannerCase& c = GetParam();
  const UpdateBannerLayout l = update_banner_layout(layout_window(c.scale, c.width, 700));
  EXPECT_TRUE(RectNear(l.banner, c.want.banner));
  EXPECT_TRUE(RectNear(l.take_me_there, c.want.take_me_there));
  EXPECT_TRUE(RectNear(l.close, c.want.close));
  EXPECT_TRUE(RectNear(l.text_band, c.want.text_band));
}

INSTANTIATE_TEST_SUITE_P(
    Windows, UpdateBanner,
    ::testing::Values(
        BannerCase{
            "wide",
            1,
            1000,
            {{736, 96, 250, 74}, {769, 130, 116, 26}, {893, 130, 60, 26}, {736, 96, 250, 34}}},
        // Narrower than 264 px: the banner sticks to the left edge.
        BannerCase{"narrow",
                   1,
                   200,
                   {{0, 96, 250, 74}, {33, 130, 116, 26}, {157, 130, 60, 26}, {0, 96, 250, 34}}},
        BannerCase{
            "scale2",
            2,
            1000,
            {{472, 192, 500, 148}, {538, 260, 232, 52}, {786, 260, 120, 52}, {472, 192, 500, 68}}},
        // 33 × 1.5 = 49.5: the buttons' offset is rounded to a whole pixel.
        BannerCase{
            "scale1_5",
            1.5f,
            1000,
            {{604, 144, 375, 111}, {654, 195, 174, 39}, {840, 195, 90, 39}, {604, 144, 375, 51}}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tolvan
