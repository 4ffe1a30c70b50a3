#include "app/model/graph_lanes.h"

#include <algorithm>
#include <cstddef>
#include <utility>

namespace tolvan {
namespace {

// What a slot waited for before the current commit was placed. The top edges
// need only this, so the row does not copy the waited-for ids.
enum class Before : std::uint8_t { Free, ThisCommit, Other };

// The first free slot, or a new one appended (with colour counter 0).
std::uint32_t take_free_slot(LaneSlots& lanes, std::vector<std::uint32_t>& colours) {
  for (std::size_t k = 0; k < lanes.size(); ++k) {
    if (!lanes[k]) return static_cast<std::uint32_t>(k);
  }
  lanes.emplace_back();
  colours.push_back(0);
  return static_cast<std::uint32_t>(lanes.size() - 1);
}

}  // namespace

std::vector<std::uint32_t> lanes_expecting(const LaneSlots& lanes, std::string_view id) {
  std::vector<std::uint32_t> out;
  for (std::size_t k = 0; k < lanes.size(); ++k) {
    if (lanes[k] && *lanes[k] == id) out.push_back(static_cast<std::uint32_t>(k));
  }
  return out;
}

GraphLanes assign_graph_lanes(std::span<const CommitEntry> commits) {
  LaneSlots lanes;
  std::vector<std::uint32_t> colours;
  std::uint32_t counter = 0;

  GraphLanes result;
  result.rows.reserve(commits.size());
  std::vector<Before> before;
  std::vector<std::uint32_t> before_colours;
  std::vector<std::uint32_t> merge_lanes;

  for (const CommitEntry& commit : commits) {
    const std::string& id = commit.hash;
    before.clear();
    for (const auto& slot : lanes) {
      before.push_back(!slot ? Before::Free : *slot == id ? Before::ThisCommit : Before::Other);
    }
    before_colours = colours;

    GraphRow row;
    const std::vector<std::uint32_t> arrived = lanes_expecting(lanes, id);
    std::uint32_t node_lane = 0;
    if (!arrived.empty()) {
      // The commit arrived on several lanes when several children named it:
      // it continues the first, the others end in its node.
      node_lane = arrived.front();
      for (std::size_t i = 1; i < arrived.size(); ++i) lanes[arrived[i]].reset();
    } else {
      // A tip no lane waited for: a new line of descent with its own colour.
      node_lane = take_free_slot(lanes, colours);
      colours[node_lane] = counter++;
    }
    row.node_lane = node_lane;
    row.node_color = colours[node_lane];

    if (commit.parents.empty()) {
      lanes[node_lane].reset();
    } else {
      lanes[node_lane] = commit.parents.front();
    }

    merge_lanes.clear();
    for (std::size_t p = 1; p < commit.parents.size(); ++p) {
      const std::string& parent = commit.parents[p];
      const std::vector<std::uint32_t> waiting = lanes_expecting(lanes, parent);
      std::uint32_t j = 0;
      if (!waiting.empty()) {
        j = waiting.front();
      } else {
        j = take_free_slot(lanes, colours);
        lanes[j] = parent;
        colours[j] = counter++;
      }
      merge_lanes.push_back(j);
    }

    for (std::size_t k = 0; k < before.size(); ++k) {
      const auto lane = static_cast<std::uint32_t>(k);
      if (before[k] == Before::Free) continue;
      const std::uint32_t to = before[k] == Before::ThisCommit ? node_lane : lane;
      row.top.push_back({lane, to, before_colours[k]});
    }

    for (std::size_t k = 0; k < lanes.size(); ++k) {
      if (!lanes[k]) continue;
      const auto lane = static_cast<std::uint32_t>(k);
      const bool merged_into =
          lane != node_lane &&
          std::find(merge_lanes.begin(), merge_lanes.end(), lane) != merge_lanes.end();
      if (merged_into) {
        row.bottom.push_back({node_lane, lane, colours[k]});
        // A merge into a lane that was already running through this row: the
        // lane itself goes on below the diagonal that joins it.
        if (k < before.size() && before[k] == Before::Other) {
          row.bottom.push_back({lane, lane, colours[k]});
        }
      } else {
        row.bottom.push_back({lane, lane, colours[k]});
      }
    }

    result.rows.push_back(std::move(row));
  }

  result.max_lanes = std::max<std::uint32_t>(1, static_cast<std::uint32_t>(lanes.size()));
  return result;
}

}  // namespace tolvan
