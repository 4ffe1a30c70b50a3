/*
 * Places the History table, either in the main area or in a dialog's commit picker, and answers
 * questions about it: column edges, the band its rows lie in, which row or column separator a
 * point falls on, and column resizing. history_table_geometry chooses which table is live, and the
 * separator hit test and resize_column both go through it, so a press and a drag act on the table
 * that is shown. Column widths are kept in logical px and multiplied by the scale here.
 */
#include "app/layout/history_table_layout.h"

#include <algorithm>
#include <cmath>

#include "app/layout/dialog_layout.h"
#include "app/layout/git_window_metrics.h"
#include "app/layout/main_layout.h"
#include "app/layout/table_rows_band.h"
#include "platform/numeric.h"

namespace tolvan {
namespace {}  // namespace

std::optional<HistoryTableLayout> history_table_geometry(const GitWindowState& w) {
  const RepoView& v = w.view;
  // An open dialog takes precedence. With a picker, the picker's table is live; without one, no
  // table takes a press, even in the History view.
  if (v.dialog) {
    if (!v.dialog->picker) return std::nullopt;
    const std::optional<DialogLayout> d = layout_dialog(w);
    if (!d || !d->picker) return std::nullopt;
    HistoryTableLayout t;
    t.selected_row = commit_row(v.commits, v.dialog->picked_commit);
    t.rect = *d->picker;
    t.column_widths = v.layout.picker_column_widths;
    t.scroll = v.dialog->picker_scroll;
    // The picker's outline is drawn inside its rectangle; the rows stop above it.
    t.bottom_inset = std::fmax(w.scale, 1.0f);
    return t;
  }
  // Without a tab the main area shows the empty state, not the table: nothing
  // of it may take a press.
  if (!w.active_tab || v.view_mode != ViewMode::History) return std::nullopt;
  return history_view_table(w);
}

HistoryTableLayout history_view_table(const GitWindowState& w) {
  const RepoView& v = w.view;
  HistoryTableLayout t;
  t.selected_row = commit_row(v.commits, v.history_selection);
  t.rect = main_layout_rects(w).main_area;
  t.column_widths = v.layout.history_column_widths;
  t.scroll = v.history_scroll;
  return t;
}

float history_column_left(const HistoryTableLayout& table, float scale, std::size_t k) {
  float sum = 0;
  // A k past the stored widths just sums all of them.
  for (std::size_t i = 0; i < k && i < table.column_widths.size(); ++i) {
    sum += table.column_widths[i];
  }
  return table.rect.x + scale * sum;
}

float history_separator_x(const HistoryTableLayout& table, float scale, std::size_t k) {
  return history_column_left(table, scale, k + 1);
}

std::array<ColumnRange, 5> history_column_ranges(const HistoryTableLayout& table, float scale) {
  const float r = table.rect.x + table.rect.w;
  std::array<ColumnRange, 5> out{};
  float start = table.rect.x;
  // Each column starts where the ones before it end, but no further than the table's right edge,
  // and is cut to the room left; the fifth takes whatever remains. With x 0, width 300, scale 1
  // and widths of 100 each, columns 3 and 4 are both {300, 0}.
  for (std::size_t k = 0; k < 5; ++k) {
    const float x = std::fmin(start, r);
    const float room = std::fmax(0.0f, r - x);
    const float width = k < 4 ? std::fmin(table.column_widths[k] * scale, room) : room;
    out[k] = {x, std::fmax(0.0f, width)};
    if (k < 4) start += table.column_widths[k] * scale;
  }
  return out;
}

GraphTableLayout graph_table_layout(const HistoryTableLayout& table) {
  GraphTableLayout g;
  g.selected_row = table.selected_row;
  g.x = table.rect.x;
  g.y = table.rect.y;
  g.w = table.rect.w;
  g.h = table.rect.h;
  g.scroll = table.scroll;
  g.bottom_inset = table.bottom_inset;
  return g;
}

std::array<ColumnRange, 4> graph_column_ranges(const HistoryTableLayout& table, float scale) {
  const std::array<ColumnRange, 5> all = history_column_ranges(table, scale);
  return {all[0], all[1], all[2], all[3]};
}

float history_rows_top(const HistoryTableLayout& table, float scale) {
  return table_rows_band(table.rect.y, table.rect.h, table.bottom_inset, scale).top;
}

float history_rows_bottom(const HistoryTableLayout& table, float scale) {
  return table_rows_band(table.rect.y, table.rect.h, table.bottom_inset, scale).bottom();
}

float history_rows_height(const HistoryTableLayout& table, float scale) {
  return table_rows_band(table.rect.y, table.rect.h, table.bottom_inset, scale).height;
}

float history_view_rows_height(const GitWindowState& w) {
  // Never below 1, even when the rows band is empty or negative.
  return std::fmax(1.0f, history_rows_height(history_view_table(w), w.scale));
}

std::optional<std::size_t> history_row_at(const HistoryTableLayout& table, float scale, float y) {
  const float top = history_rows_top(table, scale);
  // Both ends of the band count as inside, and a NaN y fails both tests. With scale 2 (44 px
  // rows), top 100, scroll 30 and y 150, the row is ⌊80 / 44⌋ = 1.
  if (!(top <= y && y <= history_rows_bottom(table, scale))) return std::nullopt;
  return saturating_cast<std::size_t>(
      std::floor((y - top + table.scroll) / (kGitMetrics.row_height * scale)));
}

std::optional<std::uint8_t> hit_column_separator(const GitWindowState& w, float x, float y) {
  const std::optional<HistoryTableLayout> t = history_table_geometry(w);
  if (!t) return std::nullopt;
  const float s = w.scale;
  // Separators are grabbed only within the header band. They are tried left to right, so where two
  // press bands overlap the lower k wins.
  if (!(t->rect.y <= y && y <= t->rect.y + kGitMetrics.header_height * s)) return std::nullopt;
  for (std::uint8_t k = 0; k < 4; ++k) {
    if (std::fabs(x - history_separator_x(*t, s, k)) <= kGitMetrics.separator_press_band * s)
      return k;
  }
  return std::nullopt;
}

void resize_column(GitWindowState& w, std::size_t k, float x) {
  if (k >= 4) return;
  const std::optional<HistoryTableLayout> t = history_table_geometry(w);
  if (!t) return;
  // This is the distance from the column's left edge in logical px: x 250, a left edge at 100 and
  // scale 2 give 75.
  const float width = (x - history_column_left(*t, w.scale, k)) / w.scale;
  // Written so that a NaN (zero scale) also falls back to the least width.
  const float clamped = width >= kMinColumnWidth ? width : kMinColumnWidth;
  ViewLayout& layout = w.view.layout;
  (w.view.dialog ? layout.picker_column_widths : layout.history_column_widths)[k] = clamped;
}

}  // namespace tolvan
