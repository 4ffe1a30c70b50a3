#include "app/layout/file_status_layout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <tuple>
#include <vector>

#include "app/layout_fixture.h"

namespace tolvan {
namespace {

using testing::layout_window;
using testing::RectNear;
using testing::SaneRect;
using testing::scaled;

// 1000 × 700 at scale 1: AW 790, AH 618, LH 500, LW 332, HALF 250.
const FileStatusLayout kReference = [] {
  FileStatusLayout l;
  l.staged_header = {210, 82, 332, 27};
  l.staged_list = {210, 109, 332, 223};
  l.unstaged_header = {210, 332, 332, 27};
  l.unstaged_list = {210, 359, 332, 223};
  l.diff_area = {542, 82, 458, 500};
  l.commit_field = {218, 590, 774, 68};
  l.push_after_commit_box = {218, 671.5f, 15, 15};
  l.amend_box = {391.6f, 671.5f, 15, 15};
  l.commit_button = {900, 666, 92, 26};
  l.staged_title = {216, 86, 46.8f, 19};
  l.unstaged_title = {216, 336, 62.4f, 19};
  l.unstage_all_button = LayoutRect{291.4f, 85, 99.8f, 21};
  l.unstage_selected_button = LayoutRect{397.2f, 85, 138.8f, 21};
  l.stage_all_button = LayoutRect{322.6f, 335, 84.2f, 21};
  l.stage_selected_button = LayoutRect{412.8f, 335, 123.2f, 21};
  return l;
}();

void ExpectLayout(const FileStatusLayout& got, const FileStatusLayout& want) {
  EXPECT_TRUE(RectNear(got.staged_header, want.staged_header)) << "staged_header";
  EXPECT_TRUE(RectNear(got.staged_list, want.staged_list)) << "staged_list";
  EXPECT_TRUE(RectNear(got.unstaged_header, want.unstaged_header)) << "unstaged_header";
  EXPECT_TRUE(RectNear(got.unstaged_list, want.unstaged_list)) << "unstaged_list";
  EXPECT_TRUE(RectNear(got.diff_area, want.diff_area)) << "diff_area";
  EXPECT_TRUE(RectNear(got.commit_field, want.commit_field)) << "commit_field";
  EXPECT_TRUE(RectNear(got.push_after_commit_box, want.push_after_commit_box)) << "push box";
  EXPECT_TRUE(RectNear(got.amend_box, want.amend_box)) << "amend_box";
  EXPECT_TRUE(RectNear(got.commit_button, want.commit_button)) << "commit_button";
  EXPECT_TRUE(RectNear(got.staged_title, want.staged_title)) << "staged_title";
  EXPECT_TRUE(RectNear(got.unstaged_title, want.unstaged_title)) << "unstaged_title";
  for (const auto& [g, w, name] :
       {std::tuple{&got.unstage_all_button, &want.unstage_all_button, "Unstage All"},
        std::tuple{&got.unstage_selected_button, &want.unstage_selected_button, "Unstage Selected"},
        std::tuple{&got.stage_all_button, &want.stage_all_button, "Stage All"},
        std::tuple{&got.stage_selected_button, &want.stage_selected_button, "Stage Selected"}}) {
    ASSERT_EQ(g->has_value(), w->has_value()) << name;
    if (*g) {
      EXPECT_TRUE(RectNear(**g, **w)) << name;
    }
  }
}

TEST(FileStatusLayout, ReferenceWindowAtScale1) {
  ExpectLayout(layout_file_status(layout_window(1, 1000, 700)), kReference);
}

// Twice the window at twice the scale is the same picture, pixel for pixel doubled:
// every metric is scaled, the rounded ones included.
TEST(FileStatusLayout, Scale2DoublesEveryRectangle) {
  FileStatusLayout want;
  want.staged_header = scaled(kReference.staged_header, 2);
  want.staged_list = scaled(kReference.staged_list, 2);
  want.unstaged_header = scaled(kReference.unstaged_header, 2);
  want.unstaged_list = scaled(kReference.unstaged_list, 2);
  want.diff_area = scaled(kReference.diff_area, 2);
  want.commit_field = scaled(kReference.commit_field, 2);
  want.push_after_commit_box = scaled(kReference.push_after_commit_box, 2);
  want.amend_box = scaled(kReference.amend_box, 2);
  want.commit_button = scaled(kReference.commit_button, 2);
  want.staged_title = scaled(kReference.staged_title, 2);
  want.unstaged_title = scaled(kReference.unstaged_title, 2);
  want.unstage_all_button = scaled(*kReference.unstage_all_button, 2);
  want.unstage_selected_button = scaled(*kReference.unstage_selected_button, 2);
  want.stage_all_button = scaled(*kReference.stage_all_button, 2);
  want.stage_selected_button = scaled(*kReference.stage_selected_button, 2);
  ExpectLayout(layout_file_status(layout_window(2, 2000, 1400)), want);
}

// An odd list height splits with the extra pixel going to the staged half, and the
// commit field shrinks to its 20 s floor in a low window.
TEST(FileStatusLayout, OddHeightsAndTheCommitFieldFloor) {
  const FileStatusLayout l = layout_file_status(layout_window(1, 1001, 401));
  // AW 791 → LW round(332.22) = 332; AH 319, LH 201, HALF round(100.5) = 101.
  EXPECT_TRUE(RectNear(l.staged_list, {210, 109, 332, 74}));
  EXPECT_TRUE(RectNear(l.unstaged_header, {210, 183, 332, 27}));
  EXPECT_TRUE(RectNear(l.unstaged_list, {210, 210, 332, 73}));
  EXPECT_TRUE(RectNear(l.diff_area, {542, 82, 459, 201}));
  // ROW = 401 − 8 − 26 = 367; the field would be 367 − 8 − 291 = 68 high.
  EXPECT_TRUE(RectNear(l.commit_field, {218, 291, 775, 68}));

  const FileStatusLayout low = layout_file_status(layout_window(1, 1000, 150));
  // AH 68 leaves no list height; ROW = 116 would leave the field 18 px.
  EXPECT_TRUE(RectNear(low.diff_area, {542, 82, 458, 0}));
  EXPECT_TRUE(RectNear(low.commit_field, {218, 90, 774, 20}));
  EXPECT_TRUE(RectNear(low.commit_button, {900, 116, 92, 26}));
}

struct PressAreasCase {
  float scale;
  std::uint32_t width, height;
};

class PressAreas : public ::testing::TestWithParam<PressAreasCase> {};

// In a window large enough to show the view, the areas a press is dispatched by
// (buttons, check boxes with their labels, the commit field and the two lists)
// never share a pixel, so the order in which a press tests them cannot matter.
TEST_P(PressAreas, Disjoint) {
  const PressAreasCase& c = GetParam();
  const float s = c.scale;
  const FileStatusLayout l = layout_file_status(layout_window(s, c.width, c.height));
  const float label = (15 + 6 + 17 * 7.8f) * s;  // box, gap and 17-character label
  std::vector<LayoutRect> areas = {
      l.commit_button,
      {l.push_after_commit_box.x, l.push_after_commit_box.y, label, 15 * s},
      {l.amend_box.x, l.amend_box.y, label, 15 * s},
      l.commit_field,
      l.staged_list,
      l.unstaged_list,
  };
  for (const auto& b : {l.unstage_all_button, l.unstage_selected_button, l.stage_all_button,
                        l.stage_selected_button})
    if (b) areas.push_back(*b);
  for (std::uint32_t py = 0; py < c.height; ++py) {
    for (std::uint32_t px = 0; px < c.width; ++px) {
      const float x = static_cast<float>(px) + 0.5f;
      const float y = static_cast<float>(py) + 0.5f;
      int hits = 0;
      for (const LayoutRect& r : areas) hits += r.contains(x, y) ? 1 : 0;
      ASSERT_LE(hits, 1) << "pixel " << px << ", " << py;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Windows, PressAreas,
                         ::testing::Values(PressAreasCase{1, 1000, 700},
                                           PressAreasCase{1, 800, 400},
                                           PressAreasCase{2, 1600, 1000},
                                           PressAreasCase{1.5f, 1200, 900}));

struct TinyCase {
  float scale;
  std::uint32_t width, height;
};

class TinyFileStatus : public ::testing::TestWithParam<TinyCase> {};

// A window narrower than the side panel or lower than the toolbar collapses the
// view: no size is negative or not a number, except the staged list, whose height
// goes negative so that it holds no point at all.
TEST_P(TinyFileStatus, CollapsesWithoutNegativeSizes) {
  const TinyCase& c = GetParam();
  const FileStatusLayout l = layout_file_status(layout_window(c.scale, c.width, c.height));
  for (const LayoutRect& r :
       {l.staged_header, l.unstaged_header, l.unstaged_list, l.diff_area, l.commit_field,
        l.push_after_commit_box, l.amend_box, l.commit_button}) {
    EXPECT_TRUE(SaneRect(r));
  }
  for (const auto& b : {l.unstage_all_button, l.unstage_selected_button, l.stage_all_button,
                        l.stage_selected_button}) {
    if (b) {
      EXPECT_TRUE(SaneRect(*b));
    }
  }
  EXPECT_TRUE(std::isfinite(l.staged_list.y) && std::isfinite(l.staged_list.h));
  EXPECT_LT(l.staged_list.h, 0);
  for (float y = l.staged_list.y - 40 * c.scale; y < l.staged_list.y + 40 * c.scale; y += 0.5f) {
    EXPECT_FALSE(l.staged_list.contains(l.staged_list.x, y)) << y;
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, TinyFileStatus,
                         ::testing::Values(TinyCase{1, 1, 1}, TinyCase{2, 1, 1},
                                           TinyCase{1, 150, 90}, TinyCase{1, 1000, 150},
                                           TinyCase{2, 300, 200}));

struct RowCase {
  float scale;
  float scroll;
  float y;
  std::size_t row;
};

class FileListRow : public ::testing::TestWithParam<RowCase> {};

// Rows are 22 s high from the list's top, moved up by the scroll offset; a point
// above the list gives row 0 rather than wrapping.
TEST_P(FileListRow, RowUnderThePoint) {
  const RowCase& c = GetParam();
  const LayoutRect list{210 * c.scale, 109 * c.scale, 332 * c.scale, 223 * c.scale};
  EXPECT_EQ(file_list_row_at(list, c.scroll, c.y, c.scale), c.row);
}

INSTANTIATE_TEST_SUITE_P(Edges, FileListRow,
                         ::testing::Values(RowCase{1, 0, 109.5f, 0}, RowCase{1, 0, 130.5f, 0},
                                           RowCase{1, 0, 131.5f, 1}, RowCase{1, 10, 120.5f, 0},
                                           RowCase{1, 10, 121.5f, 1}, RowCase{1, 0, 100, 0},
                                           RowCase{1, 0, -1e30f, 0}, RowCase{2, 0, 261.5f, 0},
                                           RowCase{2, 0, 262.5f, 1}, RowCase{2, 44, 218.5f, 1}));

struct BoxCase {
  float x, y;
  bool inside;
};

class FileRowBox : public ::testing::TestWithParam<BoxCase> {};

// Row 2 of the reference staged list scrolled by 5: the row starts at 148, its box
// at (520, 151), 16 px square, 6 px inside the list's right edge at 542.
TEST_P(FileRowBox, BoxEdges) {
  const BoxCase& c = GetParam();
  const LayoutRect box = file_row_box(kReference.staged_list, 5, 2, 1);
  EXPECT_TRUE(RectNear(box, {520, 151, 16, 16}));
  EXPECT_EQ(box.contains(c.x, c.y), c.inside);
}

INSTANTIATE_TEST_SUITE_P(Edges, FileRowBox,
                         ::testing::Values(BoxCase{519.5f, 159, false}, BoxCase{520.5f, 159, true},
                                           BoxCase{535.5f, 159, true}, BoxCase{536.5f, 159, false},
                                           BoxCase{528, 150.5f, false}, BoxCase{528, 151.5f, true},
                                           BoxCase{528, 166.5f, true},
                                           BoxCase{528, 167.5f, false}));

TEST(FileRowBox, Scale2) {
  const FileStatusLayout l = layout_file_status(layout_window(2, 2000, 1400));
  EXPECT_TRUE(RectNear(file_row_box(l.unstaged_list, 0, 1, 2), {1040, 768, 32, 32}));
}

// Every header button is there, right of its header's title with the 6 s gap,
// inside its header, whose own height lies inside the lists' pane; and each list
// shows at least one file row.
::testing::AssertionResult HeaderButtonsClear(const GitWindowState& w) {
  const FileStatusLayout l = layout_file_status(w);
  const float s = w.scale;
  const LayoutRect& staged = l.staged_header;
  const LayoutRect pane = {staged.x, staged.y, staged.w, l.diff_area.h};
  const struct {
    const char* name;
    const std::optional<LayoutRect>& button;
    const LayoutRect& header;
    const LayoutRect& title;
  } buttons[] = {
      {"Unstage All", l.unstage_all_button, l.staged_header, l.staged_title},
      {"Unstage Selected", l.unstage_selected_button, l.staged_header, l.staged_title},
      {"Stage All", l.stage_all_button, l.unstaged_header, l.unstaged_title},
      {"Stage Selected", l.stage_selected_button, l.unstaged_header, l.unstaged_title},
  };
  constexpr float kEps = 1e-3f;
  for (const auto& b : buttons) {
    if (!b.button) return ::testing::AssertionFailure() << b.name << " is left out";
    const LayoutRect& r = *b.button;
    if (r.x < b.title.right() + 6 * s - kEps)
      return ::testing::AssertionFailure() << b.name << " overlaps its title";
    if (r.x < b.header.x - kEps || r.right() > b.header.right() + kEps || r.y < b.header.y ||
        r.bottom() > b.header.bottom() + kEps)
      return ::testing::AssertionFailure() << b.name << " leaves its header";
    if (r.x < pane.x - kEps || r.right() > pane.right() + kEps || r.y < pane.y - kEps ||
        r.bottom() > pane.bottom() + kEps)
      return ::testing::AssertionFailure() << b.name << " leaves the lists' pane";
  }
  if (l.unstage_all_button->bottom() > l.unstaged_header.y + kEps)
    return ::testing::AssertionFailure() << "the staged header's buttons reach the unstaged header";
  if (l.staged_list.h < 22 * s - kEps || l.unstaged_list.h < 22 * s - kEps)
    return ::testing::AssertionFailure() << "a list shows no row";
  return ::testing::AssertionSuccess();
}

// The minimum size keeps every header button clear of its title and inside its
// pane, at the minimum and at every size above it, whatever width the user gave
// the side panel (the drawn panel gives way); and it is the least such size: one
// pixel narrower or lower, something gives.
TEST(WindowMinimum, HeaderButtonsClearFromTheMinimumUp) {
  for (const float scale : {1.0f, 1.25f, 1.5f, 2.0f}) {
    for (const float tab_bar : {20.0f, 30.0f, 45.0f}) {
      const WindowMinimum m = minimum_window_size(scale, tab_bar);
      for (const float side : {130.0f, 210.0f, 333.3f, 420.0f}) {
        SCOPED_TRACE(::testing::Message()
                     << "scale " << scale << ", title band " << tab_bar << ", side " << side);
        auto window = [&](std::uint32_t W, std::uint32_t H) {
          GitWindowState w = layout_window(scale, W, H);
          w.tab_bar_height = tab_bar;
          w.side_panel_width = side;
          return w;
        };
        EXPECT_EQ(minimum_window_size(window(m.width, m.height)), m);
        for (std::uint32_t W = m.width; W < m.width + 400; W += 37) {
          for (std::uint32_t H = m.height; H < m.height + 300; H += 29) {
            ASSERT_TRUE(HeaderButtonsClear(window(W, H))) << W << " x " << H;
          }
        }
        EXPECT_FALSE(HeaderButtonsClear(window(m.width - 1, m.height + 200)));
        EXPECT_FALSE(HeaderButtonsClear(window(m.width + 200, m.height - 1)));
      }
    }
  }
  // The window's defaults at scale 1: the 800 × 500 and 520 × 360 windows where
  // the buttons lay over the title and the side panel are below it.
  EXPECT_EQ(minimum_window_size(1, 30), (WindowMinimum{867, 298}));
}

// Below the minimum (a window manager that ignores it, a display smaller than
// it) a header button without room is left out rather than drawn over its title,
// the side panel or the other header; the ones that fit stay.
TEST(WindowMinimum, BelowItButtonsWithoutRoomAreLeftOut) {
  struct Case {
    const char* name;
    float scale;
    std::uint32_t width, height;
    bool unstage_all, unstage_selected, stage_all, stage_selected;
  };
  const Case cases[] = {
      {"800 x 500: the left buttons would cover the titles", 1, 800, 500, false, true, false, true},
      {"520 x 360: over the side panel", 1, 520, 360, false, false, false, false},
      {"900 x 500: the side panel gives way and all fit", 1, 900, 500, true, true, true, true},
      // Lists 47 px high: the unstaged header starts 24 px down and has 23 of its own.
      {"too low for the unstaged header's buttons", 1, 1200, 247, true, true, false, false},
      {"too low for any", 1, 1200, 210, false, false, false, false},
      {"1600 x 1000 at scale 2", 2, 1600, 1000, false, true, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const GitWindowState w = layout_window(c.scale, c.width, c.height);
    const FileStatusLayout l = layout_file_status(w);
    EXPECT_EQ(l.unstage_all_button.has_value(), c.unstage_all);
    EXPECT_EQ(l.unstage_selected_button.has_value(), c.unstage_selected);
    EXPECT_EQ(l.stage_all_button.has_value(), c.stage_all);
    EXPECT_EQ(l.stage_selected_button.has_value(), c.stage_selected);
    for (const auto& [button, title, header] :
         {std::tuple{&l.unstage_all_button, &l.staged_title, &l.staged_header},
          std::tuple{&l.unstage_selected_button, &l.staged_title, &l.staged_header},
          std::tuple{&l.stage_all_button, &l.unstaged_title, &l.unstaged_header},
          std::tuple{&l.stage_selected_button, &l.unstaged_title, &l.unstaged_header}}) {
      if (!*button) continue;
      EXPECT_GE((*button)->x, title->right());
      EXPECT_GE((*button)->x, layout_metrics(w).side_width);
      EXPECT_LE((*button)->right(), header->right() + 1e-3f);
    }
  }
}

}  // namespace
}  // namespace tolvan
