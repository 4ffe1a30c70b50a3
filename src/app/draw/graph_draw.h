#pragma once
// Drawing the history table's graph column, selection bar, header borders and
// column separators into per-frame instance lists. The nodes come back as
// records for the table's text pass, which draws them as glyphs.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "app/layout/history_table_layout.h"
#include "app/model/graph_lanes.h"
#include "gfx/instances.h"
#include "git/parsers.h"
#include "theme/theme.h"

namespace tolvan {

// A commit's node: its centre in px, its lane colour as 0xFFRRGGBB, and whether
// HEAD points at the commit (the text pass adds the HEAD dot over it).
struct GraphNode {
  float x = 0;
  float y = 0;
  std::uint32_t color = 0;
  bool is_head = false;

  friend bool operator==(const GraphNode&, const GraphNode&) = default;
};

// What the drawing reads of the live repository view: its graph rows (one per
// commit), its commits (for the HEAD flag) and its lane-slot count.
struct GraphViewRows {
  std::span<const GraphRow> graph_rows;
  std::span<const CommitEntry> commits;
  std::uint32_t max_lanes = 0;
};

// Appends the table's selection bar, header lines and column separators to
// `quads`, the visible rows' graph lines to `lines` and their nodes to `nodes`.
// `columns` are the first four columns, the graph column first; `scale` is the
// window's scale factor; the pointer is in px; `column_drag` is the separator
// being dragged, if any. Straight stretches of a lane become one line each, and
// every line is kept below the header band and above the rows' bottom.
void draw_commit_graph(const GraphTableLayout& table, const std::array<ColumnRange, 4>& columns,
                       const GraphViewRows& view, const Theme& theme, float scale, double pointer_x,
                       double pointer_y, std::optional<std::size_t> column_drag,
                       std::vector<QuadInstance>& quads, std::vector<LineInstance>& lines,
                       std::vector<GraphNode>& nodes);

}  // namespace tolvan
