/*
 * Tests which table the History layout code treats as on screen and how that table behaves.
 * `history_table_geometry` returns either the History table filling the main area or the commit
 * picker inside a dialog, and returns nothing when neither is shown. Each test builds a window
 * with `table_window`, sometimes adds a dialog, and then checks the functions that work from that
 * one table: separator hits, column resizing, column ranges, the graph's copy of the layout and
 * the row under a point. The History table and the picker get different widths, selections and
 * scrolls, so every check also shows which of the two tables answered.
 */
#include "app/layout/history_table_layout.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "app/layout/dialog_layout.h"
#include "app/layout/main_layout.h"
#include "app/layout/scrollbars.h"
#include "app/layout_fixture.h"

namespace tolvan {
namespace {

using testing::layout_window;
using testing::RectNear;

// Added up from the table's left edge at 210 (scale 1), these widths put the separators at 310,
// 610, 730 and 880.
constexpr std::array<float, 4> kHistoryWidths = {100, 300, 120, 150};
// Cumulative picker offsets are 60, 260, 350 and 460, so the fourth column starts at picker x +
// 350.
constexpr std::array<float, 4> kPickerWidths = {60, 200, 90, 110};

// The 1000 × 700 size is in device pixels, so at scale 2 the window is only 500 logical pixels
// wide and the side panel shrinks to its 130 minimum.
GitWindowState table_window(float scale, ViewMode mode) {
  GitWindowState w = layout_window(scale, 1000, 700);
  // A tab must be open for any table to exist; `NothingWithoutATab` shows that with no tab every
  // query returns nothing.
  testing::open_tab(w);
  w.view.view_mode = mode;
  w.view.layout.history_column_widths = kHistoryWidths;
  w.view.layout.picker_column_widths = kPickerWidths;
  // Ten commits, "c0" newest; the selection is the fifth.
  w.view.commits.resize(10);
  // The hashes are "c0" to "c9", so looking up a selected hash gives its index: "c4" is row 4 here
  // and the picker's "c7" is row 7.
  for (std::size_t i = 0; i < 10; ++i) w.view.commits[i].hash = "c" + std::to_string(i);
  w.view.history_selection = "c4";
  // The scroll is set to a value other than zero and other than the picker's, so a test can tell
  // which table's scroll was returned.
  w.view.history_scroll = 33;
  return w;
}

// The picked commit and scroll differ from the History table's, so a picker result cannot be
// mistaken for the History one.
DialogState picker_dialog() {
  DialogState d;
  d.lines = {"Merge into main", "Merging: select a commit below"};
  d.picker = true;
  d.picked_commit = "c7";
  d.picker_scroll = 55;
  return d;
}

// A dialog with no picker, used to show that any such dialog takes the History table away.
DialogState plain_dialog() {
  DialogState d;
  d.lines = {"Delete?"};
  return d;
}

// Names the table a case expects `history_table_geometry` to return, or none.
enum class Expect { None, HistoryTable, Picker };

struct GeometryCase {
  const char* name;
  float scale;
  ViewMode mode;
  std::optional<DialogState> dialog;
  Expect expect;
  // The expected `bottom_inset`: 0 for the History table, and for the picker its outline
  // thickness, which is 2 at scale 2 but stays at 1 at scale 0.5.
  float inset;
};

class TableGeometry : public ::testing::TestWithParam<GeometryCase> {};

TEST_P(TableGeometry, WhichTableAndItsValues) {
  const GeometryCase& c = GetParam();
  GitWindowState w = table_window(c.scale, c.mode);
  w.view.dialog = c.dialog;
  // The dialog is set after the window is built, so the same base state serves every case.
  const std::optional<HistoryTableLayout> t = history_table_geometry(w);
  if (c.expect == Expect::None) {
    EXPECT_FALSE(t);
    return;
  }
  ASSERT_TRUE(t);
  if (c.expect == Expect::HistoryTable) {
    // In the History view, with no dialog or a plain one, the table is exactly the main area from
    // `main_layout_rects`.
    EXPECT_TRUE(RectNear(t->rect, main_layout_rects(w).main_area));
    EXPECT_EQ(t->column_widths, kHistoryWidths);
    EXPECT_EQ(t->selected_row, std::optional<std::size_t>(4));
    EXPECT_EQ(t->scroll, 33);
  } else {
    // With a picker open, the table is the picker rectangle from `layout_dialog`, whatever the
    // view mode is.
    EXPECT_TRUE(RectNear(t->rect, *layout_dialog(w)->picker));
    EXPECT_EQ(t->column_widths, kPickerWidths);
    EXPECT_EQ(t->selected_row, std::optional<std::size_t>(7));
    EXPECT_EQ(t->scroll, 55);
  }
  // The inset is checked for both tables; for the History table it must be exactly 0.
  EXPECT_EQ(t->bottom_inset, c.inset);
}

INSTANTIATE_TEST_SUITE_P(
    Situations, TableGeometry,
    ::testing::Values(
        GeometryCase{"history_view", 1, ViewMode::History, std::nullopt, Expect::HistoryTable, 0},
        GeometryCase{"history_view_scale2", 2, ViewMode::History, std::nullopt,
                     Expect::HistoryTable, 0},
        GeometryCase{"file_status_view", 1, ViewMode::FileStatus, std::nullopt, Expect::None, 0},
        // A dialog without a picker hides the History table.
        GeometryCase{"plain_dialog_over_history", 1, ViewMode::History, plain_dialog(),
                     Expect::None, 0},
        GeometryCase{"picker_over_history", 1, ViewMode::History, picker_dialog(), Expect::Picker,
                     1},
        GeometryCase{"picker_over_file_status", 1, ViewMode::FileStatus, picker_dialog(),
                     Expect::Picker, 1},
        // The inset is the outline's thickness: never under one pixel.
        GeometryCase{"picker_scale2", 2, ViewMode::History, picker_dialog(), Expect::Picker, 2},
        GeometryCase{"picker_scale_half", 0.5f, ViewMode::History, picker_dialog(), Expect::Picker,
                     1}),
    [](const auto& info) { return std::string(info.param.name); });

// `hit` is the index of the separator grabbed, 0 to 3, or empty when the point misses them all.
struct SeparatorCase {
  float scale;
  std::array<float, 4> widths;
  float x, y;
  std::optional<std::uint8_t> hit;
};

class SeparatorHit : public ::testing::TestWithParam<SeparatorCase> {};

// History table at (210 s, 82 s); with widths 100, 300, 120, 150 the separators
// lie at 310, 610, 730 and 880 (scale 1). The header band is 82..109.
TEST_P(SeparatorHit, HeaderBandAndGrabDistance) {
  const SeparatorCase& c = GetParam();
  GitWindowState w = table_window(c.scale, ViewMode::History);
  w.view.layout.history_column_widths = c.widths;
  // In these cases the grab reach is 5 px at scale 1 (314.5 is 4.5 from 310 and hits, 315.5
  // misses) and 10 px at scale 2.
  EXPECT_EQ(hit_column_separator(w, c.x, c.y), c.hit);
}

// An empty optional, so a case reads as "no separator" rather than a bare default value.
constexpr std::optional<std::uint8_t> kNoSeparator;

// At scale 1 separator 0 (310) is tried from both sides and at both ends of the header band;
// separators 1 to 3 are tried once each.
INSTANTIATE_TEST_SUITE_P(
    Edges, SeparatorHit,
    ::testing::Values(SeparatorCase{1, kHistoryWidths, 314.5f, 90, 0},
                      SeparatorCase{1, kHistoryWidths, 315.5f, 90, kNoSeparator},
                      SeparatorCase{1, kHistoryWidths, 305.5f, 90, 0},
                      SeparatorCase{1, kHistoryWidths, 304.5f, 90, kNoSeparator},
                      SeparatorCase{1, kHistoryWidths, 612, 90, 1},
                      SeparatorCase{1, kHistoryWidths, 728, 90, 2},
                      SeparatorCase{1, kHistoryWidths, 884.5f, 90, 3},
                      SeparatorCase{1, kHistoryWidths, 885.5f, 90, kNoSeparator},
                      // Only inside the header band.
                      SeparatorCase{1, kHistoryWidths, 310, 81.5f, kNoSeparator},
                      SeparatorCase{1, kHistoryWidths, 310, 82.5f, 0},
                      SeparatorCase{1, kHistoryWidths, 310, 108.5f, 0},
                      SeparatorCase{1, kHistoryWidths, 310, 109.5f, kNoSeparator},
                      // Separators 310 and 316 both within reach of 313: the lower one wins.
                      SeparatorCase{1, {100, 6, 120, 150}, 313, 90, 0},
                      SeparatorCase{1, {100, 6, 120, 150}, 315.5f, 90, 1},
                      // Scale 2, a window 500 logical px wide, where the side panel gives way
                      // to its narrowest (130): separator 0 at 460, grab 10 px, band 164..218.
                      SeparatorCase{2, kHistoryWidths, 469.5f, 200, 0},
                      SeparatorCase{2, kHistoryWidths, 470.5f, 200, kNoSeparator},
                      SeparatorCase{2, kHistoryWidths, 450.5f, 200, 0},
                      SeparatorCase{2, kHistoryWidths, 449.5f, 200, kNoSeparator},
                      SeparatorCase{2, kHistoryWidths, 460, 217.5f, 0},
                      SeparatorCase{2, kHistoryWidths, 460, 218.5f, kNoSeparator}));

// In File Status with no dialog there is no table, so even a point on the History separator's
// position misses.
TEST(SeparatorHit, NoneWithoutATable) {
  GitWindowState w = table_window(1, ViewMode::FileStatus);
  EXPECT_FALSE(hit_column_separator(w, 310, 90));
}

// The picker's separators are measured from the picker's own corner and widths.
TEST(SeparatorHit, PickerUsesItsOwnColumns) {
  GitWindowState w = table_window(1, ViewMode::History);
  w.view.dialog = picker_dialog();
  const LayoutRect picker = *layout_dialog(w)->picker;  // (76, 133, 848, 465)
  // With the picker's corner at 76, separator 0 lies at 76 + 60 = 136, not at the History table's
  // 310.
  const float sep0 = picker.x + 60;
  EXPECT_EQ(hit_column_separator(w, sep0 + 4.5f, picker.y + 10), std::optional<std::uint8_t>(0));
  EXPECT_FALSE(hit_column_separator(w, sep0 + 5.5f, picker.y + 10));
  // Shows that the picker's header band is 27 px from its top, the same height as the History
  // header band 82..109.
  EXPECT_FALSE(hit_column_separator(w, sep0, picker.y + 27.5f));
  // The History table's separator 0 (310) does not count while the picker is open.
  EXPECT_FALSE(hit_column_separator(w, 310, 90));
}

// With no tab open the main area shows the empty state: the table that is not
// drawn takes no press on its separators, its widths do not change, and it has
// no scrollbar, however many commits the view still holds.
TEST(TableGeometry, NothingWithoutATab) {
  // 500 commits overflow the table, so a scrollbar exists while the tab is open.
  GitWindowState w = table_window(1, ViewMode::History);
  w.view.commits.resize(500);
  // These asserts confirm the separator and scrollbar exist first, so the later failures can only
  // come from closing the tab.
  ASSERT_TRUE(hit_column_separator(w, 310, 90));  // separator 0, with the tab
  ASSERT_TRUE(history_scrollbar(w));
  // Both the tab list and the active tab are cleared, leaving no tab to lay out.
  w.tabs.clear();
  w.active_tab.reset();
  EXPECT_FALSE(history_table_geometry(w));
  for (const float x : {310.0f, 610.0f, 730.0f, 880.0f})
    EXPECT_FALSE(hit_column_separator(w, x, 90));
  // A drag that would otherwise set column 0 to 290 (500 − 210) must leave the stored widths
  // unchanged.
  resize_column(w, 0, 500);
  EXPECT_EQ(w.view.layout.history_column_widths, kHistoryWidths);
  EXPECT_FALSE(history_scrollbar(w));
  // The point (995, 120) lies in the History scrollbar's band while a tab is open.
  EXPECT_FALSE(hit_scrollbar(w, 995, 120));
}

// `history` and `picker` are the expected width arrays after the drag; only the table on screen
// may change.
struct ResizeCase {
  const char* name;
  float scale;
  ViewMode mode;
  std::optional<DialogState> dialog;
  std::size_t column;
  float x;
  std::array<float, 4> history;
  std::array<float, 4> picker;
};

class ResizeColumn : public ::testing::TestWithParam<ResizeCase> {};

// `resize_column` sets the width to the pointer's distance from the column's left edge, turned
// into logical pixels and kept at 36 or more.
TEST_P(ResizeColumn, WidthFromTheColumnsLeftEdge) {
  const ResizeCase& c = GetParam();
  GitWindowState w = table_window(c.scale, c.mode);
  w.view.dialog = c.dialog;
  resize_column(w, c.column, c.x);
  EXPECT_EQ(w.view.layout.history_column_widths, c.history);
  EXPECT_EQ(w.view.layout.picker_column_widths, c.picker);
}

// A NaN pointer position must become the 36 minimum and must not be stored as NaN.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Worked cases: 650 − 310 = 340; 320 − 310 = 10, raised to 36; (1800 − 1300) / 2 = 250; and for
// the picker 176 − 76 = 100 in column 0.
INSTANTIATE_TEST_SUITE_P(
    Drags, ResizeColumn,
    ::testing::Values(
        // Column 1 starts at 310.
        ResizeCase{"wider",
                   1,
                   ViewMode::History,
                   std::nullopt,
                   1,
                   650,
                   {100, 340, 120, 150},
                   kPickerWidths},
        ResizeCase{"narrower_than_36",
                   1,
                   ViewMode::History,
                   std::nullopt,
                   1,
                   320,
                   {100, 36, 120, 150},
                   kPickerWidths},
        ResizeCase{"left_of_its_edge",
                   1,
                   ViewMode::History,
                   std::nullopt,
                   1,
                   100,
                   {100, 36, 120, 150},
                   kPickerWidths},
        ResizeCase{"not_a_number",
                   1,
                   ViewMode::History,
                   std::nullopt,
                   0,
                   kNaN,
                   {36, 300, 120, 150},
                   kPickerWidths},
        // Scale 2, the side panel given way to 130 in this narrow window: column 3
        // starts at 260 + 2 × 520 = 1300; widths stay logical.
        ResizeCase{"scale2",
                   2,
                   ViewMode::History,
                   std::nullopt,
                   3,
                   1800,
                   {100, 300, 120, 250},
                   kPickerWidths},
        // With the picker open its widths change, from the picker's corner (x 76).
        ResizeCase{"picker",
                   1,
                   ViewMode::History,
                   picker_dialog(),
                   0,
                   176,
                   kHistoryWidths,
                   {100, 200, 90, 110}},
        ResizeCase{"no_table_in_file_status", 1, ViewMode::FileStatus, std::nullopt, 1, 650,
                   kHistoryWidths, kPickerWidths},
        ResizeCase{"no_table_under_plain_dialog", 1, ViewMode::History, plain_dialog(), 1, 650,
                   kHistoryWidths, kPickerWidths},
        ResizeCase{"column_past_the_four", 1, ViewMode::History, std::nullopt, 4, 650,
                   kHistoryWidths, kPickerWidths}),
    [](const auto& info) { return std::string(info.param.name); });

// `want` holds five ranges: the four sized columns, then the Commit column filling what is left.
struct RangesCase {
  const char* name;
  float scale;
  std::array<float, 4> widths;
  std::array<ColumnRange, 5> want;
};

class ColumnRanges : public ::testing::TestWithParam<RangesCase> {};

// History table (210, 82, 790 wide at scale 1): right edge 1000.
TEST_P(ColumnRanges, LimitedToTheTable) {
  const RangesCase& c = GetParam();
  GitWindowState w = table_window(c.scale, ViewMode::History);
  w.view.layout.history_column_widths = c.widths;
  // The geometry is dereferenced without a check, which is fine here because History view with an
  // open tab always has a table.
  const std::array<ColumnRange, 5> got = history_column_ranges(*history_table_geometry(w), c.scale);
  for (std::size_t k = 0; k < 5; ++k) {
    EXPECT_NEAR(got[k].x, c.want[k].x, 1e-3) << "column " << k;
    EXPECT_NEAR(got[k].width, c.want[k].width, 1e-3) << "column " << k;
  }
}

// At scale 2 the widths double to 200, 300, 200 and 100 from 260, so column 3 is cut from 100 to
// 40 at the edge (1000) and Commit gets 0.
INSTANTIATE_TEST_SUITE_P(
    Widths, ColumnRanges,
    ::testing::Values(RangesCase{"commit_takes_the_rest",
                                 1,
                                 kHistoryWidths,
                                 {{{210, 100}, {310, 300}, {610, 120}, {730, 150}, {880, 120}}}},
                      // Wider than the table: later columns start at the right edge, 0 wide, and
                      // the Commit column is empty.
                      RangesCase{"wider_than_the_table",
                                 1,
                                 {100, 600, 200, 150},
                                 {{{210, 100}, {310, 600}, {910, 90}, {1000, 0}, {1000, 0}}}},
                      // The side panel given way to 130 (260 px) in this narrow window.
                      RangesCase{"scale2",
                                 2,
                                 {100, 150, 100, 50},
                                 {{{260, 200}, {460, 300}, {760, 200}, {960, 40}, {1000, 0}}}}),
    [](const auto& info) { return std::string(info.param.name); });

// What the graph drawing reads is the same table: rectangle, scroll, inset and
// selection, and the first four column ranges.
TEST(GraphTableLayout, ConvertedFromThePickersTable) {
  // The picker is open, so the graph layout is built from the picker's table, not the History one.
  GitWindowState w = table_window(1, ViewMode::History);
  w.view.dialog = picker_dialog();
  const HistoryTableLayout t = *history_table_geometry(w);
  // `graph_table_layout` copies the rectangle into separate x, y, w and h fields, together with
  // the scroll, inset and selection.
  const GraphTableLayout g = graph_table_layout(t);
  EXPECT_EQ(g.selected_row, t.selected_row);
  EXPECT_TRUE(RectNear({g.x, g.y, g.w, g.h}, t.rect));
  EXPECT_EQ(g.scroll, 55);
  EXPECT_EQ(g.bottom_inset, 1);
  // The graph takes only the four sized columns; at scale 1 their widths are the picker's logical
  // widths unchanged.
  const std::array<ColumnRange, 4> cols = graph_column_ranges(t, 1);
  EXPECT_EQ(cols[0].x, t.rect.x);
  EXPECT_EQ(cols[0].width, 60);
  // 350 = 60 + 200 + 90, the widths of the picker's first three columns.
  EXPECT_EQ(cols[3].x, t.rect.x + 350);
  EXPECT_EQ(cols[3].width, 110);
}

// `row` is the commit index under `y`, or empty for the header band, a point below the rows, or
// the inset.
struct RowAtCase {
  const char* name;
  bool picker;
  float y;
  std::optional<std::size_t> row;
};

class HistoryRowAt : public ::testing::TestWithParam<RowAtCase> {};

// History table: rows from 109 with scroll 33, down to the window's bottom (700).
// Picker (76, 133, 848, 465), scroll 55, inset 1: rows from 160 down to 597.
TEST_P(HistoryRowAt, RowsBandAndScroll) {
  const RowAtCase& c = GetParam();
  GitWindowState w = table_window(1, ViewMode::History);
  if (c.picker) w.view.dialog = picker_dialog();
  // All cases run at scale 1, where a row is 22 px tall, so a row's index is (y − rows top +
  // scroll) / 22, rounded down.
  EXPECT_EQ(history_row_at(*history_table_geometry(w), 1, c.y), c.row);
}

// Worked: 699.5 gives (590.5 + 33) / 22 ≈ 28.3, so row 28; in the picker 596.5 gives (436.5 + 55)
// / 22 ≈ 22.3, so row 22, and the rows stop at 133 + 465 − 1 = 597.
INSTANTIATE_TEST_SUITE_P(Edges, HistoryRowAt,
                         ::testing::Values(RowAtCase{"header_band", false, 108.5f, std::nullopt},
                                           RowAtCase{"first_pixel_row", false, 109.5f, 1},
                                           // 109 + 44 − 33 = 120: row 2 starts there.
                                           RowAtCase{"before_row2", false, 119.5f, 1},
                                           RowAtCase{"row2", false, 120.5f, 2},
                                           RowAtCase{"last_pixel_row", false, 699.5f, 28},
                                           RowAtCase{"below_window", false, 700.5f, std::nullopt},
                                           RowAtCase{"picker_header", true, 159.5f, std::nullopt},
                                           RowAtCase{"picker_first", true, 160.5f, 2},
                                           RowAtCase{"picker_above_inset", true, 596.5f, 22},
                                           RowAtCase{"picker_inset", true, 597.5f, std::nullopt}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tolvan
