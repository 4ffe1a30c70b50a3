#pragma once
// The history graph's lane layout: one row of edges per commit, computed once when
// a snapshot is applied so that drawing any window of rows needs no look-ahead.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "git/parsers.h"

namespace tolvan {

// A line between two lane slots across half a row. `color` is a counter: it
// stands for entry color mod n of the theme's n graph colours, so a palette of
// any length can be swapped in without recomputing the layout.
struct GraphEdge {
  std::uint32_t from_lane = 0;
  std::uint32_t to_lane = 0;
  std::uint32_t color = 0;

  friend bool operator==(const GraphEdge&, const GraphEdge&) = default;
};

// One commit's row: `top` runs from the row's top edge down to the node's
// height, `bottom` from the node's height down to the row's bottom edge.
struct GraphRow {
  std::vector<GraphEdge> top;
  std::vector<GraphEdge> bottom;
  std::uint32_t node_lane = 0;
  std::uint32_t node_color = 0;

  friend bool operator==(const GraphRow&, const GraphRow&) = default;
};

// What the Git window stores in its view after a load: `rows` one per commit in
// log order, `max_lanes` the number of lane slots used, at least 1 so that the
// drawing always has a lane to put a node on.
struct GraphLanes {
  std::vector<GraphRow> rows;
  std::uint32_t max_lanes = 1;

  friend bool operator==(const GraphLanes&, const GraphLanes&) = default;
};

// Each slot holds the id of the commit its lane waits for; none is a free slot.
using LaneSlots = std::vector<std::optional<std::string>>;

// The slots, ascending, whose lane waits for `id` (ids compare as exact texts).
std::vector<std::uint32_t> lanes_expecting(const LaneSlots& lanes, std::string_view id);

// Assigns lanes to `commits`, given in log order (children before parents).
// A commit continues the first lane that waits for it, or takes the first free
// slot with a new colour; its first parent keeps its lane, each further parent
// joins the lane already waiting for it or opens one with a new colour. Slots
// are never removed, so a lane keeps its column while others end.
GraphLanes assign_graph_lanes(std::span<const CommitEntry> commits);

}  // namespace tolvan
