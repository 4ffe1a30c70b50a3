/*
 * Reduces each of the three scrollbars to a Track: its top, length, content height, scroll offset
 * and the right edge of its hit band. The Track is rebuilt from the window state on every call.
 * Drawing, hit testing and dragging all turn that track into a thumb through scrollbar_thumb, and
 * scroll_field maps a scrollbar id to the RepoView offset that a drag writes. A scrollbar with no
 * track or no thumb is skipped by the hit test and ignored by the drag.
 */
#include "app/layout/scrollbars.h"

#include <algorithm>
#include <cmath>

#include "app/layout/file_status_layout.h"
#include "app/layout/git_window_metrics.h"
#include "app/layout/history_table_layout.h"
#include "app/layout/main_layout.h"

namespace tolvan {
namespace {

// Everything a scrollbar is computed from.
struct Track {
  // The track's top, physical px.
  float y0 = 0;
  float length = 1;
  // The height of everything that scrolls, physical px.
  float content = 0;
  float scroll = 0;
  float right = 0;  // right edge of the hit band
};

std::optional<Track> track_of(const GitWindowState& w, ScrollbarId id) {
  const float s = w.scale;
  const RepoView& v = w.view;
  switch (id) {
    case ScrollbarId::History: {
      if (!w.active_tab || v.view_mode != ViewMode::History) return std::nullopt;
      const HistoryTableLayout table = history_view_table(w);
      return Track{history_rows_top(table, s), history_view_rows_height(w),
                   static_cast<float>(v.commits.size()) * kGitMetrics.row_height * s,
                   v.history_scroll, table.rect.right()};
    }
    case ScrollbarId::SidePanel: {
      const LayoutRect list = main_layout_rects(w).side_list;
      // The list's height is floored at 1, so a window too low to show the list still has a track.
      return Track{list.y, std::fmax(1.0f, list.h),
                   static_cast<float>(side_panel_row_count(v)) * kGitMetrics.row_height * s,
                   v.side_scroll, side_panel_thumb_right(w)};
    }
    case ScrollbarId::Diff: {
      const std::optional<DiffContentExtent> e = diff_content_extent(w);
      if (!e) return std::nullopt;
      const LayoutRect area = layout_file_status(w).diff_area;
      return Track{e->area_y, e->area_height, e->content_height, v.diff_scroll, area.x + area.w};
    }
    case ScrollbarId::None:
      break;
  }
  // ScrollbarId::None ends up here and has no track.
  return std::nullopt;
}

std::optional<ScrollbarThumb> thumb_of(const GitWindowState& w, const Track& t) {
  return scrollbar_thumb(t.y0, t.length, t.content, t.scroll, w.scale);
}

// Returns null for None. drag_scrollbar writes through it only after track_of has returned a
// track, which None never gets.
float* scroll_field(RepoView& v, ScrollbarId id) {
  switch (id) {
    case ScrollbarId::History:
      return &v.history_scroll;
    case ScrollbarId::SidePanel:
      return &v.side_scroll;
    case ScrollbarId::Diff:
      return &v.diff_scroll;
    case ScrollbarId::None:
      break;
  }
  return nullptr;
}

}  // namespace

float side_panel_thumb_right(const GitWindowState& w) {
  // With splitter_grab 4 and scale 2, for example, the thumb ends 10 px left of the list's right
  // edge.
  return main_layout_rects(w).side_list.right() - (kGitMetrics.splitter_grab + 1) * w.scale;
}

std::optional<ScrollbarThumb> history_scrollbar(const GitWindowState& w) {
  const std::optional<Track> t = track_of(w, ScrollbarId::History);
  return t ? thumb_of(w, *t) : std::nullopt;
}

std::optional<ScrollbarThumb> side_panel_scrollbar(const GitWindowState& w) {
  const std::optional<Track> t = track_of(w, ScrollbarId::SidePanel);
  return t ? thumb_of(w, *t) : std::nullopt;
}

std::optional<ScrollbarThumb> diff_scrollbar(const GitWindowState& w) {
  const std::optional<Track> t = track_of(w, ScrollbarId::Diff);
  return t ? thumb_of(w, *t) : std::nullopt;
}

std::optional<DiffContentExtent> diff_content_extent(const GitWindowState& w) {
  const RepoView& v = w.view;
  if (v.view_mode != ViewMode::FileStatus || !v.file_selection || v.diff_text.empty()) {
    return std::nullopt;
  }
  const LayoutRect area = layout_file_status(w).diff_area;
  // The text starts kDiffTextInset below the pane's top; as much room again under
  // the last line ends the range with that line wholly in view.
  const float lines = static_cast<float>(diff_line_count(v.diff_text));
  return DiffContentExtent{(lines * kGitMetrics.row_height + 2 * kDiffTextInset) * w.scale, area.y,
                           std::fmax(1.0f, area.h)};
}

std::size_t side_panel_row_count(const RepoView& view) {
  std::size_t local = 0;
  // Branches are split by is_remote into a local count and a remote count, so the first two
  // sections together hold every branch once.
  for (const BranchRef& b : view.branches) local += b.is_remote ? 0 : 1;
  const std::size_t entries[5] = {local, view.branches.size() - local, view.tags.size(),
                                  view.stashes.size(), view.submodules.size()};
  std::size_t rows = 0;
  // Each section adds its header plus its entries unless folded. For example, 3 local branches and
  // 2 remotes, with no tags, stashes or submodules and REMOTES folded, give 5 headers + 3 = 8
  // rows.
  for (std::size_t k = 0; k < 5; ++k) rows += 1 + (view.layout.collapsed[k] ? 0 : entries[k]);
  return rows;
}

std::optional<ScrollbarHit> scrollbar_at(const GitWindowState& w, float x, float y) {
  const float band = kThumbHotWidth * w.scale;
  // Where bands overlap, this order decides the hit: History first, then the side panel, then the
  // diff.
  for (ScrollbarId id : {ScrollbarId::History, ScrollbarId::SidePanel, ScrollbarId::Diff}) {
    const std::optional<Track> t = track_of(w, id);
    if (!t) continue;
    const std::optional<ScrollbarThumb> thumb = thumb_of(w, *t);
    if (!thumb) continue;
    if (t->right - band <= x && x <= t->right && thumb->start <= y &&
        y <= thumb->start + thumb->length) {
      return ScrollbarHit{id, thumb->start};
    }
  }
  return std::nullopt;
}

bool hit_scrollbar(const GitWindowState& w, float x, float y) {
  return scrollbar_at(w, x, y).has_value();
}

void drag_scrollbar(GitWindowState& w, float pointer_y) {
  const ScrollbarId id = w.dragged_scrollbar;
  const std::optional<Track> t = track_of(w, id);
  // The scrollbar may have lost its track since the press, for example after the view left History
  // or the tab closed; the drag then does nothing.
  if (!t) return;
  const std::optional<ScrollbarThumb> thumb = thumb_of(w, *t);
  if (!thumb) return;
  *scroll_field(w.view, id) =
      scroll_at_thumb(t->y0, t->length, t->content, thumb->length, pointer_y - w.scrollbar_grab);
}

}  // namespace tolvan
