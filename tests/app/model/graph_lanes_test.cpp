#include "app/model/graph_lanes.h"

#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "git/parsers.h"
#include "git/refresh.h"
#include "support/scratch_repo.h"

namespace tolvan {

void PrintTo(const GraphEdge& e, std::ostream* os) {
  *os << "(" << e.from_lane << "," << e.to_lane << "," << e.color << ")";
}

void PrintTo(const GraphRow& r, std::ostream* os) {
  *os << "{top";
  for (const auto& e : r.top) PrintTo(e, os);
  *os << " bottom";
  for (const auto& e : r.bottom) PrintTo(e, os);
  *os << " node " << r.node_lane << " colour " << r.node_color << "}";
}

namespace {

// A commit by its id and parents only: all the lane assignment reads.
CommitEntry commit(std::string id, std::vector<std::string> parents) {
  CommitEntry c;
  c.hash = std::move(id);
  c.parents = std::move(parents);
  return c;
}

using Edges = std::vector<GraphEdge>;

struct LaneCase {
  const char* name;
  std::vector<CommitEntry> commits;  // log order
  std::vector<GraphRow> rows;
  std::uint32_t max_lanes;
};

const LaneCase kLaneCases[] = {
    {"linear_history_stays_in_one_slot",
     {commit("A", {"B"}), commit("B", {"C"}), commit("C", {})},
     {
         {Edges{}, Edges{{0, 0, 0}}, 0, 0},
         {Edges{{0, 0, 0}}, Edges{{0, 0, 0}}, 0, 0},
         {Edges{{0, 0, 0}}, Edges{}, 0, 0},
     },
     1},
    {"merge_opens_a_lane_that_ends_in_the_common_parent",
     {commit("M", {"A", "F"}), commit("A", {"B"}), commit("F", {"B"}), commit("B", {})},
     {
         {Edges{}, Edges{{0, 0, 0}, {0, 1, 1}}, 0, 0},
         {Edges{{0, 0, 0}, {1, 1, 1}}, Edges{{0, 0, 0}, {1, 1, 1}}, 0, 0},
         {Edges{{0, 0, 0}, {1, 1, 1}}, Edges{{0, 0, 0}, {1, 1, 1}}, 1, 1},
         {Edges{{0, 0, 0}, {1, 0, 1}}, Edges{}, 0, 0},
     },
     2},
    // Slot 0 frees when R1 ends; the later tip T3 takes it with a new colour
    // while lane 1 keeps its column and colour.
    {"new_tip_takes_the_first_free_slot_and_a_new_colour",
     {commit("T1", {"R1"}), commit("T2", {"R2"}), commit("R1", {}), commit("T3", {"R3"}),
      commit("R2", {}), commit("R3", {})},
     {
         {Edges{}, Edges{{0, 0, 0}}, 0, 0},
         {Edges{{0, 0, 0}}, Edges{{0, 0, 0}, {1, 1, 1}}, 1, 1},
         {Edges{{0, 0, 0}, {1, 1, 1}}, Edges{{1, 1, 1}}, 0, 0},
         {Edges{{1, 1, 1}}, Edges{{0, 0, 2}, {1, 1, 1}}, 0, 2},
         {Edges{{0, 0, 2}, {1, 1, 1}}, Edges{{0, 0, 2}}, 1, 1},
         {Edges{{0, 0, 2}}, Edges{}, 0, 2},
     },
     2},
    // M's second parent B is already awaited on lane 0: the merge joins it with
    // a diagonal and lane 0 runs on through the row.
    {"merge_into_a_lane_already_running_keeps_that_lane",
     {commit("X", {"B"}), commit("M", {"A", "B"}), commit("A", {"B"}), commit("B", {})},
     {
         {Edges{}, Edges{{0, 0, 0}}, 0, 0},
         {Edges{{0, 0, 0}}, Edges{{1, 0, 0}, {0, 0, 0}, {1, 1, 1}}, 1, 1},
         {Edges{{0, 0, 0}, {1, 1, 1}}, Edges{{0, 0, 0}, {1, 1, 1}}, 1, 1},
         {Edges{{0, 0, 0}, {1, 0, 1}}, Edges{}, 0, 0},
     },
     2},
    // C arrives on two lanes and is itself a merge: its second parent reuses
    // slot 1, which ended in C's node, so no vertical edge continues there.
    {"merge_parent_reuses_a_slot_that_ended_in_the_same_commit",
     {commit("X", {"C"}), commit("Y", {"C"}), commit("C", {"D", "E"}), commit("D", {}),
      commit("E", {})},
     {
         {Edges{}, Edges{{0, 0, 0}}, 0, 0},
         {Edges{{0, 0, 0}}, Edges{{0, 0, 0}, {1, 1, 1}}, 1, 1},
         {Edges{{0, 0, 0}, {1, 0, 1}}, Edges{{0, 0, 0}, {0, 1, 2}}, 0, 0},
         {Edges{{0, 0, 0}, {1, 1, 2}}, Edges{{1, 1, 2}}, 0, 0},
         {Edges{{1, 1, 2}}, Edges{}, 1, 2},
     },
     2},
    {"octopus_merge_opens_one_lane_per_further_parent_in_order",
     {commit("O", {"A", "B", "C"}), commit("A", {}), commit("B", {}), commit("C", {})},
     {
         {Edges{}, Edges{{0, 0, 0}, {0, 1, 1}, {0, 2, 2}}, 0, 0},
         {Edges{{0, 0, 0}, {1, 1, 1}, {2, 2, 2}}, Edges{{1, 1, 1}, {2, 2, 2}}, 0, 0},
         {Edges{{1, 1, 1}, {2, 2, 2}}, Edges{{2, 2, 2}}, 1, 1},
         {Edges{{2, 2, 2}}, Edges{}, 2, 2},
     },
     3},
    // A history cut off by the log limit: the last lane runs on out of the table.
    {"parent_beyond_the_log_keeps_its_lane_open",
     {commit("A", {"B"}), commit("B", {"Z"})},
     {
         {Edges{}, Edges{{0, 0, 0}}, 0, 0},
         {Edges{{0, 0, 0}}, Edges{{0, 0, 0}}, 0, 0},
     },
     1},
    {"empty_history_still_has_one_lane", {}, {}, 1},
};

void PrintTo(const LaneCase& c, std::ostream* os) { *os << c.name; }

class LaneAssignment : public ::testing::TestWithParam<LaneCase> {};

TEST_P(LaneAssignment, RowsAndSlotCount) {
  const LaneCase& c = GetParam();
  const GraphLanes lanes = assign_graph_lanes(c.commits);
  ASSERT_EQ(lanes.rows.size(), c.rows.size());
  for (std::size_t i = 0; i < c.rows.size(); ++i) {
    EXPECT_EQ(lanes.rows[i], c.rows[i]) << "row " << i << " (" << c.commits[i].hash << ")";
  }
  EXPECT_EQ(lanes.max_lanes, c.max_lanes);
}

INSTANTIATE_TEST_SUITE_P(Graph, LaneAssignment, ::testing::ValuesIn(kLaneCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct ExpectingCase {
  const char* name;
  LaneSlots lanes;
  const char* id;
  std::vector<std::uint32_t> expected;
};

const ExpectingCase kExpectingCases[] = {
    {"every_waiting_slot_ascending", {"a1", std::nullopt, "a1", "b2"}, "a1", {0, 2}},
    {"free_slots_never_match", {std::nullopt, std::nullopt}, "", {}},
    {"prefix_is_not_the_id", {"a1b2", "a1"}, "a1", {1}},
    {"ids_compare_case_sensitively", {"A1", "a1"}, "a1", {1}},
    {"nobody_waits", {"a1"}, "c3", {}},
};

void PrintTo(const ExpectingCase& c, std::ostream* os) { *os << c.name; }

class LanesExpecting : public ::testing::TestWithParam<ExpectingCase> {};

TEST_P(LanesExpecting, Slots) {
  const ExpectingCase& c = GetParam();
  EXPECT_EQ(lanes_expecting(c.lanes, c.id), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Graph, LanesExpecting, ::testing::ValuesIn(kExpectingCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Commits in `repo` and returns the new commit's abbreviated id.
std::string commit_change(const testing::ScratchRepo& repo, const std::string& message) {
  repo.git({"commit", "-q", "--allow-empty", "-m", message});
  return repo.head_short();
}

std::string merge(const testing::ScratchRepo& repo, const std::string& branch) {
  repo.git({"merge", "-q", "--no-ff", "-m", "merge " + branch, branch});
  return repo.head_short();
}

// The ids of git's own log (abbreviated hashes and abbreviated parents) meet in
// the lanes: the branch joins in its own lane and ends in the fork point.
TEST(LaneAssignmentOnGitLog, BranchAndMergeFromARealRepository) {
  testing::ScratchRepo repo;
  const std::string c1 = commit_change(repo, "c1");
  const std::string c2 = commit_change(repo, "c2");
  repo.git({"checkout", "-q", "-b", "feature", c1});
  const std::string f1 = commit_change(repo, "f1");
  repo.git({"checkout", "-q", "main"});
  const std::string c3 = commit_change(repo, "c3");
  const std::string m = merge(repo, "feature");

  const std::vector<CommitEntry> commits =
      parse_log(query_log(repo.path(), log_arguments(true)).output);
  ASSERT_EQ(commits.size(), 5u);
  const GraphLanes lanes = assign_graph_lanes(commits);
  ASSERT_EQ(lanes.rows.size(), 5u);

  const std::map<std::string, std::uint32_t> expected_lane = {
      {m, 0}, {c3, 0}, {f1, 1}, {c2, 0}, {c1, 0}};
  for (std::size_t i = 0; i < commits.size(); ++i) {
    ASSERT_TRUE(expected_lane.contains(commits[i].hash)) << commits[i].hash;
    EXPECT_EQ(lanes.rows[i].node_lane, expected_lane.at(commits[i].hash)) << commits[i].subject;
  }
  EXPECT_EQ(lanes.max_lanes, 2u);
  EXPECT_EQ(commits.back().hash, c1);
  EXPECT_EQ(lanes.rows.back().top, (std::vector<GraphEdge>{{0, 0, 0}, {1, 0, 1}}));
  EXPECT_TRUE(lanes.rows.back().bottom.empty());
}

}  // namespace
}  // namespace tolvan
