#include "app/layout/scrollbars.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/layout/main_layout.h"
#include "app/layout_fixture.h"

namespace tolvan {
namespace {

using testing::layout_window;

std::vector<CommitEntry> commits(std::size_t n) {
  std::vector<CommitEntry> out(n);
  for (std::size_t i = 0; i < n; ++i) out[i].hash = std::to_string(i);
  return out;
}

struct HistoryCase {
  const char* name;
  float scale;
  std::uint32_t height;
  std::size_t commit_count;
  ViewMode mode;
  std::optional<ScrollbarThumb> want;
};

class HistoryThumb : public ::testing::TestWithParam<HistoryCase> {};

// The track runs from TOP + 27 s to the window's bottom.
TEST_P(HistoryThumb, OnlyInTheHistoryView) {
  const HistoryCase& c = GetParam();
  GitWindowState w = layout_window(c.scale, 1000, c.height);
  testing::open_tab(w);
  w.view.view_mode = c.mode;
  w.view.commits = commits(c.commit_count);
  const std::optional<ScrollbarThumb> got = history_scrollbar(w);
  ASSERT_EQ(got.has_value(), c.want.has_value());
  if (!got) return;
  EXPECT_NEAR(got->start, c.want->start, 1e-3);
  EXPECT_NEAR(got->length, c.want->length, 1e-3);
}

INSTANTIATE_TEST_SUITE_P(
    Windows, HistoryThumb,
    ::testing::Values(
        // Track 593 for 27 rows (594 px): they fit with the pixel to spare.
        HistoryCase{"rows_fit", 1, 702, 27, ViewMode::History, std::nullopt},
        HistoryCase{"one_pixel_less", 1, 701, 27, ViewMode::History,
                    ScrollbarThumb{109, 592.f * 592.f / 594.f}},
        HistoryCase{"long_history", 1, 300, 500, ViewMode::History, ScrollbarThumb{109, 24}},
        HistoryCase{"long_history_scale2", 2, 600, 500, ViewMode::History, ScrollbarThumb{218, 48}},
        HistoryCase{"file_status_view", 1, 300, 500, ViewMode::FileStatus, std::nullopt},
        // A window lower than the header band still has a 1 px track.
        HistoryCase{"tiny_window", 1, 1, 500, ViewMode::History, ScrollbarThumb{109, 1}}),
    [](const auto& info) { return std::string(info.param.name); });

std::string diff_of(std::size_t lines) {
  std::string out;
  for (std::size_t i = 0; i < lines; ++i) out += "+line\n";
  return out;
}

struct TinyCase {
  float scale;
  std::uint32_t width, height;
  ViewMode mode;
};

class TinyWindowThumbs : public ::testing::TestWithParam<TinyCase> {};

// A window lower than its toolbar still gives every scrollbar a 1 px track: the
// thumbs are finite, inside their track and can be dragged without producing a
// scroll offset that is not a number.
TEST_P(TinyWindowThumbs, FiniteAndDraggable) {
  const TinyCase& c = GetParam();
  GitWindowState w = layout_window(c.scale, c.width, c.height);
  testing::open_tab(w);
  w.view.view_mode = c.mode;
  w.view.commits = commits(300);
  for (int i = 0; i < 40; ++i) w.view.tags.push_back("t" + std::to_string(i));
  w.view.file_selection = FileSelection{{"a"}, "a", 0, false};
  w.view.diff_text = diff_of(200);
  for (const ScrollbarId id : {ScrollbarId::History, ScrollbarId::SidePanel, ScrollbarId::Diff}) {
    const std::optional<ScrollbarThumb> t = id == ScrollbarId::History     ? history_scrollbar(w)
                                            : id == ScrollbarId::SidePanel ? side_panel_scrollbar(w)
                                                                           : diff_scrollbar(w);
    if (t) {
      EXPECT_TRUE(std::isfinite(t->start));
      EXPECT_GT(t->length, 0);
      EXPECT_LE(t->length, 1);
    }
    w.dragged_scrollbar = id;
    w.scrollbar_grab = 0;
    drag_scrollbar(w, 10000);
  }
  EXPECT_TRUE(std::isfinite(w.view.history_scroll));
  EXPECT_TRUE(std::isfinite(w.view.side_scroll));
  EXPECT_TRUE(std::isfinite(w.view.diff_scroll));
  EXPECT_GE(w.view.history_scroll + w.view.side_scroll + w.view.diff_scroll, 0);
}

INSTANTIATE_TEST_SUITE_P(Sizes, TinyWindowThumbs,
                         ::testing::Values(TinyCase{1, 1, 1, ViewMode::History},
                                           TinyCase{2, 1, 1, ViewMode::History},
                                           TinyCase{1, 1, 1, ViewMode::FileStatus},
                                           TinyCase{2, 300, 120, ViewMode::FileStatus}));

TEST(SidePanelRowCount, HeadersAndOpenSections) {
  RepoView v;
  v.branches = {{"main", true, false}, {"dev", false, false}, {"origin/main", false, true}};
  v.tags = {"v1", "v2", "v3"};
  v.stashes = {"stash@{0}: WIP"};
  v.submodules = {"lib/a", "lib/b"};
  EXPECT_EQ(side_panel_row_count(v), 5u + 2 + 1 + 3 + 1 + 2);
  v.layout.collapsed = {false, true, true, false, false};  // remotes and tags folded
  EXPECT_EQ(side_panel_row_count(v), 5u + 2 + 1 + 2);
  v.layout.collapsed = {true, true, true, true, true};
  EXPECT_EQ(side_panel_row_count(v), 5u);
  EXPECT_EQ(side_panel_row_count(RepoView{}), 5u);
}

// The side-panel list starts at 154 (scale 1); 30 rows of 22 px in a 246 px track.
TEST(SidePanelThumb, FromTheRowsAndFolding) {
  GitWindowState w = layout_window(1, 1000, 400);
  testing::open_tab(w);
  for (int i = 0; i < 25; ++i) w.view.tags.push_back("t" + std::to_string(i));
  const std::optional<ScrollbarThumb> t = side_panel_scrollbar(w);
  ASSERT_TRUE(t);
  EXPECT_NEAR(t->start, 154, 1e-3);
  EXPECT_NEAR(t->length, 246.f * 246.f / 660.f, 1e-3);
  w.view.layout.collapsed[2] = true;  // five headers fit
  EXPECT_FALSE(side_panel_scrollbar(w));
}

struct LineCountCase {
  const char* text;
  std::size_t lines;
};

class DiffLines : public ::testing::TestWithParam<LineCountCase> {};

TEST_P(DiffLines, FinalLineFeedStartsNoLine) {
  EXPECT_EQ(diff_line_count(GetParam().text), GetParam().lines);
}

INSTANTIATE_TEST_SUITE_P(Texts, DiffLines,
                         ::testing::Values(LineCountCase{"", 0}, LineCountCase{"x\n", 1},
                                           LineCountCase{"x", 1}, LineCountCase{"a\nb", 2},
                                           LineCountCase{"a\nb\nc\n", 3}, LineCountCase{"a\n\n", 2},
                                           LineCountCase{"\n", 1}, LineCountCase{"a\r\nb\r\n", 2},
                                           // A lone CR ends a line, as the text layer draws it.
                                           LineCountCase{"a\rb\rc", 3}, LineCountCase{"a\r", 1},
                                           LineCountCase{"a\r\rb\n", 3}));

GitWindowState diff_window(float scale, std::string diff) {
  GitWindowState w = layout_window(scale, static_cast<std::uint32_t>(1000 * scale),
                                   static_cast<std::uint32_t>(700 * scale));
  testing::open_tab(w);
  w.view.view_mode = ViewMode::FileStatus;
  w.view.file_selection = FileSelection{{"a.txt"}, "a.txt", 0, false};
  w.view.diff_text = std::move(diff);
  return w;
}

TEST(DiffExtent, PresentOnlyForAShownDiff) {
  GitWindowState w = diff_window(1, "x\n");
  std::optional<DiffContentExtent> e = diff_content_extent(w);
  ASSERT_TRUE(e);
  EXPECT_EQ(e->content_height, 6 + 22 + 6);  // one line between the text's insets
  EXPECT_EQ(e->area_y, 82);
  EXPECT_EQ(e->area_height, 500);

  e = diff_content_extent(diff_window(2, "a\nb"));
  ASSERT_TRUE(e);
  EXPECT_EQ(e->content_height, 2 * (6 + 44 + 6));
  EXPECT_EQ(e->area_y, 164);
  EXPECT_EQ(e->area_height, 1000);

  GitWindowState empty = diff_window(1, "");
  EXPECT_FALSE(diff_content_extent(empty));
  EXPECT_FALSE(diff_scrollbar(empty));
  GitWindowState history = diff_window(1, diff_of(100));
  history.view.view_mode = ViewMode::History;
  EXPECT_FALSE(diff_content_extent(history));
  EXPECT_FALSE(diff_scrollbar(history));
  GitWindowState unselected = diff_window(1, diff_of(100));
  unselected.view.file_selection.reset();
  EXPECT_FALSE(diff_content_extent(unselected));

  // A window too low for the lists still gives a 1 px area.
  GitWindowState low = diff_window(1, "x\n");
  low.surface_height = 150;
  EXPECT_EQ(diff_content_extent(low)->area_height, 1);
}

TEST(DiffThumb, OverTheDiffArea) {
  // 500 px area from 82, 50 lines (1100 px) and the text's 6 px above and below
  // them, scrolled to the end.
  GitWindowState w = diff_window(1, diff_of(50));
  w.view.diff_scroll = 612;
  const std::optional<ScrollbarThumb> t = diff_scrollbar(w);
  ASSERT_TRUE(t);
  const float length = 500.f * 500.f / 1112.f;
  EXPECT_NEAR(t->length, length, 1e-3);
  EXPECT_NEAR(t->start, 82 + 500 - length, 1e-3);
}

struct HitCase {
  const char* name;
  float x, y;
  std::optional<ScrollbarId> hit;
};

// History: 1000 × 300, 500 commits, right edge 1000, thumb 109..133, band 991..1000.
// Side panel: 60 tags, right edge 210, track 154..300 (146), thumb 154..178; its
// band, 196..205, ends 1 px left of the splitter's (206..214).
class HitHistoryAndSide : public ::testing::TestWithParam<HitCase> {};

TEST_P(HitHistoryAndSide, BandAndThumbEdges) {
  const HitCase& c = GetParam();
  GitWindowState w = layout_window(1, 1000, 300);
  testing::open_tab(w);
  w.view.commits = commits(500);
  for (int i = 0; i < 60; ++i) w.view.tags.push_back("t" + std::to_string(i));
  const std::optional<ScrollbarHit> got = scrollbar_at(w, c.x, c.y);
  EXPECT_EQ(hit_scrollbar(w, c.x, c.y), c.hit.has_value());
  ASSERT_EQ(got.has_value(), c.hit.has_value());
  if (got) {
    EXPECT_EQ(got->id, *c.hit);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Edges, HitHistoryAndSide,
    ::testing::Values(HitCase{"history_left_of_band", 990.5f, 120, std::nullopt},
                      HitCase{"history_band_left", 991.5f, 120, ScrollbarId::History},
                      HitCase{"history_band_right", 999.5f, 120, ScrollbarId::History},
                      HitCase{"history_past_edge", 1000.5f, 120, std::nullopt},
                      HitCase{"history_above_thumb", 995, 108.5f, std::nullopt},
                      HitCase{"history_thumb_top", 995, 109.5f, ScrollbarId::History},
                      HitCase{"history_thumb_bottom", 995, 132.5f, ScrollbarId::History},
                      HitCase{"history_below_thumb", 995, 133.5f, std::nullopt},
                      HitCase{"side_left_of_band", 195.5f, 160, std::nullopt},
                      HitCase{"side_band_left", 196.5f, 160, ScrollbarId::SidePanel},
                      HitCase{"side_band_right", 204.5f, 160, ScrollbarId::SidePanel},
                      HitCase{"side_past_band", 205.5f, 160, std::nullopt},
                      HitCase{"side_in_splitter", 207.5f, 160, std::nullopt},
                      HitCase{"side_past_edge", 210.5f, 160, std::nullopt},
                      HitCase{"side_above_thumb", 200, 153.5f, std::nullopt},
                      HitCase{"side_thumb_bottom", 200, 177.5f, ScrollbarId::SidePanel},
                      HitCase{"side_below_thumb", 200, 178.5f, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// The diff pane's thumb at scale 2: area (1084, 164, 916, 1000), band 1982..2000,
// 100 lines (4400 px) and 12 px of inset above and below: thumb length 1000 × 1000
// / 4424 from 164.
TEST(DiffThumbHit, BandAndThumbEdgesAtScale2) {
  GitWindowState w = diff_window(2, diff_of(100));
  w.view.commits = commits(500);  // the History thumb is not there in File Status
  const float length = 1000.f * 1000.f / 4424.f;
  const struct {
    float x, y;
    bool hit;
  } rows[] = {{1981.5f, 200, false},
              {1982.5f, 200, true},
              {1999.5f, 200, true},
              {2000.5f, 200, false},
              {1990, 163.5f, false},
              {1990, 164.5f, true},
              {1990, 164 + length - 0.5f, true},
              {1990, 164 + length + 0.5f, false}};
  for (const auto& r : rows) {
    const std::optional<ScrollbarHit> got = scrollbar_at(w, r.x, r.y);
    EXPECT_EQ(got.has_value(), r.hit) << r.x << ", " << r.y;
    if (got) {
      EXPECT_EQ(got->id, ScrollbarId::Diff);
      EXPECT_EQ(got->thumb_y, 164);
    }
  }
}

// Along the whole side panel, at any scale and panel width, no point is both on
// the side panel's thumb and on the splitter: each can be grabbed, and a press on
// the thumb never resizes the panel.
TEST(SidePanelThumb, NeverSharesAPointWithTheSplitter) {
  for (const float scale : {1.0f, 1.25f, 2.0f}) {
    for (const float side : {130.0f, 210.0f, 420.0f}) {
      SCOPED_TRACE(::testing::Message() << "scale " << scale << ", side " << side);
      GitWindowState w = layout_window(scale, static_cast<std::uint32_t>(3000 * scale),
                                       static_cast<std::uint32_t>(700 * scale));
      testing::open_tab(w);
      w.side_panel_width = side;
      for (int i = 0; i < 300; ++i) w.view.tags.push_back("t" + std::to_string(i));
      const std::optional<ScrollbarThumb> thumb = side_panel_scrollbar(w);
      ASSERT_TRUE(thumb);
      const float y = thumb->start + thumb->length / 2;
      const float edge = side * scale;
      int on_thumb = 0, on_splitter = 0;
      for (float x = edge - 20 * scale; x <= edge + 10 * scale; x += 0.25f) {
        const std::optional<ScrollbarHit> hit = scrollbar_at(w, x, y);
        const bool thumb_hit = hit && hit->id == ScrollbarId::SidePanel;
        const bool splitter_hit = hit_sidebar_splitter(w, x, y);
        EXPECT_FALSE(thumb_hit && splitter_hit) << "x " << x;
        on_thumb += thumb_hit;
        on_splitter += splitter_hit;
      }
      // The thumb's whole 9 s band and the splitter's 8 s, in quarter pixels.
      EXPECT_GE(on_thumb, static_cast<int>(9 * scale * 4));
      EXPECT_GE(on_splitter, static_cast<int>(8 * scale * 4));
    }
  }
}

struct DragCase {
  const char* name;
  ScrollbarId id;
  float grab;
  float pointer_y;
  float want_scroll;
};

// History: 1000 × 300 at scale 1, 500 commits: track 109 + 191, thumb 24, travel
// 167, scrollable 11000 − 191 = 10809. Side panel: 60 tags, 65 rows (1430 px) on a
// track 154 + 146, thumb 24, travel 122, scrollable 1284. Diff: not shown (History).
class DragScrollbar : public ::testing::TestWithParam<DragCase> {};

TEST_P(DragScrollbar, ThumbFollowsThePointer) {
  const DragCase& c = GetParam();
  GitWindowState w = layout_window(1, 1000, 300);
  testing::open_tab(w);
  w.view.commits = commits(500);
  for (int i = 0; i < 60; ++i) w.view.tags.push_back("t" + std::to_string(i));
  w.view.history_scroll = 7;
  w.view.side_scroll = 9;
  w.view.diff_scroll = 11;
  w.dragged_scrollbar = c.id;
  w.scrollbar_grab = c.grab;
  drag_scrollbar(w, c.pointer_y);
  const float* field = c.id == ScrollbarId::SidePanel ? &w.view.side_scroll
                       : c.id == ScrollbarId::Diff    ? &w.view.diff_scroll
                                                      : &w.view.history_scroll;
  EXPECT_NEAR(*field, c.want_scroll, 1e-2);
  // The other offsets stay.
  if (c.id != ScrollbarId::History) {
    EXPECT_EQ(w.view.history_scroll, 7);
  }
  if (c.id != ScrollbarId::SidePanel) {
    EXPECT_EQ(w.view.side_scroll, 9);
  }
  if (c.id != ScrollbarId::Diff) {
    EXPECT_EQ(w.view.diff_scroll, 11);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Drags, DragScrollbar,
    ::testing::Values(
        DragCase{"history_middle", ScrollbarId::History, 10, 109 + 83.5f + 10, 83.5f / 167 * 10809},
        DragCase{"history_above_track", ScrollbarId::History, 10, 50, 0},
        DragCase{"history_below_track", ScrollbarId::History, 0, 900, 10809},
        DragCase{"side_middle", ScrollbarId::SidePanel, 5, 154 + 61 + 5, 61.f / 122 * 1284},
        DragCase{"side_below_track", ScrollbarId::SidePanel, 5, 1000, 1284},
        DragCase{"none_dragged", ScrollbarId::None, 0, 200, 7},
        // The diff pane is not shown in the History view: its drag does nothing.
        DragCase{"diff_not_shown", ScrollbarId::Diff, 0, 200, 11}),
    [](const auto& info) { return std::string(info.param.name); });

// After a drag the recomputed thumb sits where the pointer put it, so the thumb
// does not jump away from the pointer.
TEST(DragScrollbar, ThumbLandsUnderThePointer) {
  for (const float scale : {1.0f, 2.0f}) {
    GitWindowState w = diff_window(scale, diff_of(300));
    const ScrollbarThumb before = *diff_scrollbar(w);
    w.dragged_scrollbar = ScrollbarId::Diff;
    w.scrollbar_grab = before.length / 3;
    const float pointer = before.start + w.scrollbar_grab + 123.25f * scale;
    drag_scrollbar(w, pointer);
    EXPECT_NEAR(diff_scrollbar(w)->start, pointer - w.scrollbar_grab, 1e-2) << scale;
  }
}

// A history drag stops once the view has switched to File Status.
TEST(DragScrollbar, HistoryDragStopsOutsideTheHistoryView) {
  GitWindowState w = layout_window(1, 1000, 300);
  testing::open_tab(w);
  w.view.commits = commits(500);
  w.view.view_mode = ViewMode::FileStatus;
  w.dragged_scrollbar = ScrollbarId::History;
  drag_scrollbar(w, 200);
  EXPECT_EQ(w.view.history_scroll, 0);
}

}  // namespace
}  // namespace tolvan
