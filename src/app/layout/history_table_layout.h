#pragma once
// The table of commits, shown either as the History view (filling the main area)
// or as the commit picker of the open dialog: its rectangle, column widths, scroll
// and selection; where its columns and separators lie; which row a point is on;
// and the column separators with their drag.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "app/model/git_window_state.h"
#include "ui/layout_rect.h"

namespace tolvan {

// One table column: left edge and width in px.
struct ColumnRange {
  float x = 0;
  float width = 0;
};

// What the drawing reads of the table's layout. For the History table the caller
// passes the view's history selection, the main area, the history scroll and
// inset 0; for the Merge dialog's commit picker the picked row, the picker's
// rectangle, the picker scroll and its bottom inset.
struct GraphTableLayout {
  std::optional<std::size_t> selected_row;
  float x = 0;  // the table's rectangle, header band included, px
  float y = 0;
  float w = 0;
  float h = 0;
  float scroll = 0;        // vertical scroll of the rows, px
  float bottom_inset = 0;  // rows end this far above the rectangle's bottom, px
};

struct HistoryTableLayout {
  std::optional<std::size_t> selected_row;
  LayoutRect rect;  // header band included
  // Graph, Description, Date, Author; logical px. Commit takes what is left.
  std::array<float, 4> column_widths{};
  float scroll = 0;        // px
  float bottom_inset = 0;  // the rows end this far above the rectangle's bottom, px

  friend bool operator==(const HistoryTableLayout&, const HistoryTableLayout&) = default;
};

// The History view's table while a tab is open and no dialog is, or the open
// dialog's commit picker; none otherwise (a dialog without a picker hides the
// History table, and without a tab the main area shows no table).
std::optional<HistoryTableLayout> history_table_geometry(const GitWindowState& w);

// The History view's table in this window, whether or not it shows now: the main
// area, the view's column widths, scroll and selection, no inset.
HistoryTableLayout history_view_table(const GitWindowState& w);

// Column k's left edge (k = 0 to 4): the table's x plus s × the widths before it.
float history_column_left(const HistoryTableLayout& table, float scale, std::size_t k);
// Separator k (0 to 3), on the right edge of column k.
float history_separator_x(const HistoryTableLayout& table, float scale, std::size_t k);

// The five columns as drawn: each start is limited to the table's right edge and
// each width to what remains of the table; the Commit column takes the rest.
std::array<ColumnRange, 5> history_column_ranges(const HistoryTableLayout& table, float scale);

// What the graph drawing reads of the table.
GraphTableLayout graph_table_layout(const HistoryTableLayout& table);
// The first four column ranges, graph first, for the graph drawing.
std::array<ColumnRange, 4> graph_column_ranges(const HistoryTableLayout& table, float scale);

// The rows' band: from the header band's bottom, max(0, h − header − inset) long.
float history_rows_top(const HistoryTableLayout& table, float scale);
float history_rows_bottom(const HistoryTableLayout& table, float scale);
float history_rows_height(const HistoryTableLayout& table, float scale);

// The History view's rows' band as scrolling sees it, physical px: at least 1, so
// that it can stand as the scrollbar's track and the page a jump or the wheel
// scrolls within, in a window too low to show a row.
float history_view_rows_height(const GitWindowState& w);

// The row index under pointer y, ⌊(y − rows top + scroll) / row height⌋ saturated; none
// outside the rows' band. Whether a commit has that index is the caller's business.
std::optional<std::size_t> history_row_at(const HistoryTableLayout& table, float scale, float y);

// The separator under (x, y): only in the header band, the first of 0..3 within
// 5 s of the pointer.
std::optional<std::uint8_t> hit_column_separator(const GitWindowState& w, float x, float y);

// While separator k is held: column k ends at the pointer, at least 36 logical px
// wide, in the picker's widths while a dialog is open, else in the History view's.
void resize_column(GitWindowState& w, std::size_t k, float x);

}  // namespace tolvan
