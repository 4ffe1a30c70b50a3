#include "app/draw/graph_draw.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "app/model/graph_lanes.h"
#include "support/test_theme.h"

namespace tolvan {

void PrintTo(const GraphNode& n, std::ostream* os) {
  *os << "node(" << n.x << ", " << n.y << ", 0x" << std::hex << n.color << std::dec
      << (n.is_head ? ", HEAD)" : ")");
}

namespace {

// Seven distinct lane colours, so a counter's palette entry is visible.
const std::vector<Rgb> kPalette = {rgb_hex(0x101010), rgb_hex(0x202020), rgb_hex(0x303030),
                                   rgb_hex(0x404040), rgb_hex(0x505050), rgb_hex(0x606060),
                                   rgb_hex(0x707070)};

// The tests' theme with a palette of greys and the default graph sizes.
Theme test_theme() {
  Theme t = testing::test_theme();
  t.graph_colors = kPalette;
  t.graph_lane_width = 14;
  t.graph_line_width = 1.6f;
  return t;
}

CommitEntry commit(std::string id, std::vector<std::string> parents, bool head = false) {
  CommitEntry c;
  c.hash = std::move(id);
  c.parents = std::move(parents);
  c.is_head = head;
  return c;
}

// Five commits in one lane, the first of them HEAD.
std::vector<CommitEntry> linear_history() {
  return {commit("a", {"b"}, true), commit("b", {"c"}), commit("c", {"d"}), commit("d", {"e"}),
          commit("e", {})};
}

// M merges F into A; both continue down to their common parent B.
std::vector<CommitEntry> merge_history() {
  return {commit("M", {"A", "F"}), commit("A", {"B"}), commit("F", {"B"}), commit("B", {})};
}

// The table at (100, 50), 600 wide; the header band ends at y 77 at scale 1.
// Separators at x 250, 450, 550 and 650; lane k's centre is at 115 + 14 k.
constexpr float kX = 100;
constexpr float kY = 50;
constexpr float kW = 600;
const std::array<ColumnRange, 4> kColumns = {{{100, 150}, {250, 200}, {450, 100}, {550, 100}}};

struct Drawn {
  std::vector<QuadInstance> quads;
  std::vector<LineInstance> lines;
  std::vector<GraphNode> nodes;
};

struct DrawInput {
  std::vector<CommitEntry> commits{};
  float h = 400;
  float scroll = 0;
  float inset = 0;
  float scale = 1;
  std::optional<std::size_t> selected{};
  std::array<ColumnRange, 4> columns = kColumns;
  double pointer_x = 0;
  double pointer_y = 0;
  std::optional<std::size_t> drag{};
};

Drawn draw(const DrawInput& in, const Theme& theme = test_theme()) {
  const GraphLanes lanes = assign_graph_lanes(in.commits);
  GraphTableLayout table;
  table.selected_row = in.selected;
  table.x = kX;
  table.y = kY;
  table.w = kW;
  table.h = in.h;
  table.scroll = in.scroll;
  table.bottom_inset = in.inset;
  Drawn d;
  draw_commit_graph(table, in.columns, GraphViewRows{lanes.rows, in.commits, lanes.max_lanes},
                    theme, in.scale, in.pointer_x, in.pointer_y, in.drag, d.quads, d.lines,
                    d.nodes);
  return d;
}

struct Segment {
  float x0, y0, x1, y1;
};

void expect_segments(const std::vector<LineInstance>& lines, const std::vector<Segment>& want) {
  ASSERT_EQ(lines.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE("line " + std::to_string(i));
    EXPECT_NEAR(lines[i].p0[0], want[i].x0, 1e-3);
    EXPECT_NEAR(lines[i].p0[1], want[i].y0, 1e-3);
    EXPECT_NEAR(lines[i].p1[0], want[i].x1, 1e-3);
    EXPECT_NEAR(lines[i].p1[1], want[i].y1, 1e-3);
  }
}

// ---- A straight lane is one line ----

struct StraightCase {
  const char* name;
  float scale;
  float h;
  float lane_x;
  float first_centre;
  float last_centre;
  float width;
};

const StraightCase kStraightCases[] = {
    {"scale_1", 1, 400, 115, 88, 176, 1.6f},
    {"scale_2", 2, 600, 130, 126, 302, 3.2f},
};

void PrintTo(const StraightCase& c, std::ostream* os) { *os << c.name; }

class StraightLane : public ::testing::TestWithParam<StraightCase> {};

TEST_P(StraightLane, OneLineFromFirstToLastNode) {
  const StraightCase& c = GetParam();
  const Drawn d = draw({.commits = linear_history(), .h = c.h, .scale = c.scale});
  expect_segments(d.lines, {{c.lane_x, c.first_centre, c.lane_x, c.last_centre}});
  EXPECT_FLOAT_EQ(d.lines[0].params[0], c.width);
  EXPECT_EQ(d.lines[0].color, srgb_to_linear(kPalette[0], 1.0f));

  ASSERT_EQ(d.nodes.size(), 5u);
  EXPECT_EQ(d.nodes.front(), (GraphNode{c.lane_x, c.first_centre, pack_argb(kPalette[0]), true}));
  EXPECT_EQ(d.nodes.back(), (GraphNode{c.lane_x, c.last_centre, pack_argb(kPalette[0]), false}));
}

INSTANTIATE_TEST_SUITE_P(Graph, StraightLane, ::testing::ValuesIn(kStraightCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Diagonals, runs and clipping on a merge ----

// The diagonal from lane 0 at a row's centre to lane 1 at its bottom (14 across,
// 11 down) keeps this far from the body's edges: its stroke's half width across
// plus a pixel of fringe along it.
constexpr float kDiagonalPad = 11 / 17.804494f * 0.8f + 14 / 17.804494f * 1.8f;

struct ClipCase {
  const char* name;
  float h;
  float scroll;
  float inset;
  std::vector<Segment> lines;
  std::vector<float> node_ys;
};

const ClipCase kClipCases[] = {
    // Diagonals as met (M's, then B's), then lane 0's run, then lane 1's.
    {"whole_history_visible",
     400,
     0,
     0,
     {{115, 88, 129, 99}, {129, 143, 115, 154}, {115, 88, 115, 154}, {129, 99, 129, 143}},
     {88, 110, 132, 154}},
    // M's centre lies 4 px under the header: its node goes, its lines stop at
    // the header's bottom.
    {"scrolled_under_the_header",
     400,
     15,
     0,
     {{115, 77 + kDiagonalPad, 129, 84},
      {129, 128, 115, 139},
      {115, 77.8f, 115, 139},
      {129, 84, 129, 128}},
     {95, 117, 139}},
    // The body ends at y 127, in F's upper half: lines stop short of it.
    {"cut_by_the_body_bottom",
     77,
     0,
     0,
     {{115, 88, 129, 99}, {115, 88, 115, 126.2f}, {129, 99, 129, 126.2f}},
     {88, 110}},
    // B's row begins exactly where the body ends: nothing of it is drawn, not
    // even its diagonal squeezed onto the bottom edge.
    {"row_starting_at_the_body_bottom",
     93,
     0,
     0,
     {{115, 88, 129, 99}, {115, 88, 115, 142.2f}, {129, 99, 129, 142.2f}},
     {88, 110, 132}},
    // With a picker's inset the rows end one pixel higher.
    {"bottom_inset_shortens_the_body",
     94,
     0,
     1,
     {{115, 88, 129, 99}, {115, 88, 115, 142.2f}, {129, 99, 129, 142.2f}},
     {88, 110, 132}},
};

void PrintTo(const ClipCase& c, std::ostream* os) { *os << c.name; }

class GraphClipping : public ::testing::TestWithParam<ClipCase> {};

TEST_P(GraphClipping, LinesAndNodes) {
  const ClipCase& c = GetParam();
  const Drawn d =
      draw({.commits = merge_history(), .h = c.h, .scroll = c.scroll, .inset = c.inset});
  expect_segments(d.lines, c.lines);
  std::vector<float> ys;
  for (const GraphNode& n : d.nodes) ys.push_back(n.y);
  EXPECT_EQ(ys, c.node_ys);
}

INSTANTIATE_TEST_SUITE_P(Graph, GraphClipping, ::testing::ValuesIn(kClipCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A lane's run ends where the lane pauses or changes colour; runs that ended
// come before the runs still open at the last row, which follow lane by lane.
struct RunCase {
  const char* name;
  std::vector<GraphRow> rows;
  std::vector<Segment> lines;
  std::vector<std::uint32_t> colours;
};

std::vector<GraphRow> tip_reusing_a_free_slot() {
  const std::vector<CommitEntry> commits = {commit("T1", {"R1"}), commit("T2", {"R2"}),
                                            commit("R1", {}),     commit("T3", {"R3"}),
                                            commit("R2", {}),     commit("R3", {})};
  return assign_graph_lanes(commits).rows;
}

const RunCase kRunCases[] = {
    // Lane 0 ends in R1 (row 2) and restarts at T3 (row 3) in a new colour;
    // lane 1 runs from T2 to R2 unbroken.
    {"lane_ends_and_a_new_tip_restarts_it",
     tip_reusing_a_free_slot(),
     {{115, 88, 115, 132}, {115, 154, 115, 198}, {129, 110, 129, 176}},
     {0, 2, 1}},
    {"gap_in_a_lane_of_one_colour_splits_the_run",
     {{{}, {{0, 0, 0}}, 0, 0}, {{}, {}, 1, 0}, {{{0, 0, 0}}, {}, 0, 0}},
     {{115, 88, 115, 99}, {115, 121, 115, 132}},
     {0, 0}},
    {"colour_change_without_a_gap_splits_the_run",
     {{{}, {{0, 0, 0}}, 0, 0}, {{{0, 0, 3}}, {}, 0, 3}},
     {{115, 88, 115, 99}, {115, 99, 115, 110}},
     {0, 3}},
};

void PrintTo(const RunCase& c, std::ostream* os) { *os << c.name; }

class GraphRuns : public ::testing::TestWithParam<RunCase> {};

TEST_P(GraphRuns, SplitAndOrdered) {
  const RunCase& c = GetParam();
  const std::vector<CommitEntry> commits(c.rows.size());
  GraphTableLayout table{std::nullopt, kX, kY, kW, 400, 0, 0};
  Drawn d;
  draw_commit_graph(table, kColumns, GraphViewRows{c.rows, commits, 2}, test_theme(), 1, 0, 0,
                    std::nullopt, d.quads, d.lines, d.nodes);
  expect_segments(d.lines, c.lines);
  for (std::size_t i = 0; i < c.colours.size() && i < d.lines.size(); ++i) {
    EXPECT_EQ(d.lines[i].color, srgb_to_linear(kPalette[c.colours[i]], 1.0f)) << "line " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Graph, GraphRuns, ::testing::ValuesIn(kRunCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(GraphColours, LinesAndNodesTakeTheirLaneColours) {
  const Drawn d = draw({.commits = merge_history()});
  ASSERT_EQ(d.lines.size(), 4u);
  EXPECT_EQ(d.lines[0].color, srgb_to_linear(kPalette[1], 1.0f));
  EXPECT_EQ(d.lines[2].color, srgb_to_linear(kPalette[0], 1.0f));
  EXPECT_EQ(d.lines[3].color, srgb_to_linear(kPalette[1], 1.0f));
  ASSERT_EQ(d.nodes.size(), 4u);
  EXPECT_EQ(d.nodes[2], (GraphNode{129, 132, pack_argb(kPalette[1]), false}));
}

// A colour counter past the palette's end wraps around it.
struct ModuloCase {
  std::uint32_t counter;
  std::size_t entry;
};

void PrintTo(const ModuloCase& c, std::ostream* os) { *os << "counter " << c.counter; }

class GraphColourModulo : public ::testing::TestWithParam<ModuloCase> {};

TEST_P(GraphColourModulo, CounterPicksEntryModuloPaletteLength) {
  const ModuloCase& c = GetParam();
  const std::vector<GraphRow> rows = {
      {{}, {{0, 0, c.counter}}, 0, c.counter},
      {{{0, 0, c.counter}}, {}, 0, c.counter},
  };
  const std::vector<CommitEntry> commits = {commit("x", {"y"}), commit("y", {})};
  GraphTableLayout table{std::nullopt, kX, kY, kW, 400, 0, 0};
  Drawn d;
  draw_commit_graph(table, kColumns, GraphViewRows{rows, commits, 1}, test_theme(), 1, 0, 0,
                    std::nullopt, d.quads, d.lines, d.nodes);
  ASSERT_EQ(d.lines.size(), 1u);
  EXPECT_EQ(d.lines[0].color, srgb_to_linear(kPalette[c.entry], 1.0f));
  ASSERT_EQ(d.nodes.size(), 2u);
  EXPECT_EQ(d.nodes[0].color, pack_argb(kPalette[c.entry]));
}

INSTANTIATE_TEST_SUITE_P(Graph, GraphColourModulo,
                         ::testing::Values(ModuloCase{0, 0}, ModuloCase{6, 6}, ModuloCase{7, 0},
                                           ModuloCase{9, 2}));

// ---- How many lanes fit ----

struct LaneLimitCase {
  const char* name;
  float graph_width;
  std::uint32_t lanes;
  std::size_t nodes;
  std::size_t lines;
};

const LaneLimitCase kLaneLimitCases[] = {
    {"wide_column_draws_every_slot", 150, 2, 4, 4},
    // 8 + 2 × 14 − 1: room for one lane only; F's node and every line touching
    // lane 1 go, lane 0 stays.
    {"narrower_than_two_lanes_draws_lane_0", 35, 1, 3, 1},
    {"zero_width_still_draws_lane_0", 0, 1, 3, 1},
    {"width_not_a_number_draws_lane_0", std::numeric_limits<float>::quiet_NaN(), 1, 3, 1},
};

void PrintTo(const LaneLimitCase& c, std::ostream* os) { *os << c.name; }

class DrawableLanes : public ::testing::TestWithParam<LaneLimitCase> {};

TEST_P(DrawableLanes, LanesBeyondTheColumnAreLeftOut) {
  const LaneLimitCase& c = GetParam();
  DrawInput in{.commits = merge_history()};
  in.columns[0].width = c.graph_width;
  const Drawn d = draw(in);
  EXPECT_EQ(d.nodes.size(), c.nodes);
  EXPECT_EQ(d.lines.size(), c.lines);
  for (const GraphNode& n : d.nodes) EXPECT_LE(n.x, 115 + 14 * (c.lanes - 1));
}

INSTANTIATE_TEST_SUITE_P(Graph, DrawableLanes, ::testing::ValuesIn(kLaneLimitCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Only the visible rows and three more are visited, so a long history under a
// short table gives the visible nodes and one clipped line.
TEST(GraphRows, LongHistoryDrawsOnlyTheVisibleRows) {
  std::vector<CommitEntry> commits{};
  for (int i = 0; i < 400; ++i) {
    commits.push_back(commit("c" + std::to_string(i), {"c" + std::to_string(i + 1)}));
  }
  // Body 77..187 (five rows), scrolled to row 100.
  const Drawn d = draw({.commits = commits, .h = 137, .scroll = 2200});
  ASSERT_EQ(d.nodes.size(), 5u);
  EXPECT_FLOAT_EQ(d.nodes.front().y, 88);
  EXPECT_FLOAT_EQ(d.nodes.back().y, 176);
  expect_segments(d.lines, {{115, 77.8f, 115, 186.2f}});
}

// ---- Selection bar ----

struct SelectionCase {
  const char* name;
  std::size_t row;
  float scroll;
  std::optional<std::pair<float, float>> bar;  // top and height
};

// Body 77..250. The history is empty: the bar follows its rules regardless.
const SelectionCase kSelectionCases[] = {
    {"first_row", 0, 0, std::pair{77.0f, 22.0f}},
    {"half_under_the_header_starts_at_its_bottom", 0, 11, std::pair{77.0f, 11.0f}},
    {"wholly_under_the_header", 0, 22, std::nullopt},
    {"cut_by_the_body_bottom", 7, 0, std::pair{231.0f, 19.0f}},
    {"below_the_body", 8, 0, std::nullopt},
};

void PrintTo(const SelectionCase& c, std::ostream* os) { *os << c.name; }

class SelectionBar : public ::testing::TestWithParam<SelectionCase> {};

TEST_P(SelectionBar, ClippedToTheBody) {
  const SelectionCase& c = GetParam();
  const Drawn d = draw({.h = 200, .scroll = c.scroll, .selected = c.row});
  const auto sel = srgb_to_linear(test_theme().sel, 0.28f);
  std::vector<QuadInstance> bars;
  for (const QuadInstance& q : d.quads) {
    if (q.color == sel) bars.push_back(q);
  }
  if (!c.bar) {
    EXPECT_TRUE(bars.empty());
    return;
  }
  ASSERT_EQ(bars.size(), 1u);
  EXPECT_EQ(bars[0].rect, (std::array<float, 4>{kX, c.bar->first, kW, c.bar->second}));
}

INSTANTIATE_TEST_SUITE_P(Graph, SelectionBar, ::testing::ValuesIn(kSelectionCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Header lines and separators ----

struct HeaderCase {
  const char* name;
  float inset;
  float scale;
  std::vector<std::array<float, 4>> lines;
};

const HeaderCase kHeaderCases[] = {
    {"history_table_has_top_and_side_borders",
     0,
     1,
     {{100, 50, 600, 1}, {100, 50, 1, 27}, {699, 50, 1, 27}, {100, 76, 600, 1}}},
    {"picker_has_only_the_bottom_line", 1, 1, {{100, 76, 600, 1}}},
    {"thickness_follows_the_scale",
     0,
     2,
     {{100, 50, 600, 2}, {100, 50, 2, 54}, {698, 50, 2, 54}, {100, 102, 600, 2}}},
};

void PrintTo(const HeaderCase& c, std::ostream* os) { *os << c.name; }

class HeaderLines : public ::testing::TestWithParam<HeaderCase> {};

// An empty history draws no graph but all of the table's chrome.
TEST_P(HeaderLines, EmptyHistoryStillDrawsTheHeader) {
  const HeaderCase& c = GetParam();
  const Drawn d = draw({.inset = c.inset, .scale = c.scale});
  EXPECT_TRUE(d.lines.empty());
  EXPECT_TRUE(d.nodes.empty());
  ASSERT_EQ(d.quads.size(), c.lines.size() + 4);
  const auto dim = srgb_to_linear(test_theme().dim, 0.5f);
  for (std::size_t i = 0; i < c.lines.size(); ++i) {
    EXPECT_EQ(d.quads[i].rect, c.lines[i]) << "line " << i;
    EXPECT_EQ(d.quads[i].color, dim) << "line " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Graph, HeaderLines, ::testing::ValuesIn(kHeaderCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct SeparatorCase {
  const char* name;
  float scale;
  double pointer_x;
  double pointer_y;
  std::optional<std::size_t> drag{};
  std::array<float, 4> alphas;
};

const SeparatorCase kSeparatorCases[] = {
    {"pointer_within_4_px_in_the_header", 1, 254, 60, std::nullopt, {0.85f, 0.5f, 0.5f, 0.5f}},
    {"pointer_just_beyond_4_px", 1, 254.5, 60, std::nullopt, {0.5f, 0.5f, 0.5f, 0.5f}},
    {"pointer_on_the_header_bottom", 1, 446, 77, std::nullopt, {0.5f, 0.85f, 0.5f, 0.5f}},
    {"pointer_below_the_header", 1, 450, 78, std::nullopt, {0.5f, 0.5f, 0.5f, 0.5f}},
    {"pointer_above_the_table", 1, 450, 49, std::nullopt, {0.5f, 0.5f, 0.5f, 0.5f}},
    {"dragged_separator_wherever_the_pointer_is", 1, 0, 0, 2, {0.5f, 0.5f, 0.85f, 0.5f}},
    {"reach_follows_the_scale", 2, 258, 60, std::nullopt, {0.85f, 0.5f, 0.5f, 0.5f}},
};

void PrintTo(const SeparatorCase& c, std::ostream* os) { *os << c.name; }

class ColumnSeparators : public ::testing::TestWithParam<SeparatorCase> {};

TEST_P(ColumnSeparators, AlphaUnderThePointerAndWhileDragged) {
  const SeparatorCase& c = GetParam();
  const Drawn d = draw({.commits = merge_history(),
                        .scale = c.scale,
                        .pointer_x = c.pointer_x,
                        .pointer_y = c.pointer_y,
                        .drag = c.drag});
  ASSERT_EQ(d.quads.size(), 8u);
  const float e = c.scale;
  for (std::size_t k = 0; k < 4; ++k) {
    const QuadInstance& q = d.quads[4 + k];
    const float sx = kColumns[k].x + kColumns[k].width;
    EXPECT_EQ(q.rect, (std::array<float, 4>{sx - e / 2, kY, e, 27 * c.scale})) << "separator " << k;
    EXPECT_EQ(q.color, srgb_to_linear(test_theme().dim, c.alphas[k])) << "separator " << k;
  }
}

INSTANTIATE_TEST_SUITE_P(Graph, ColumnSeparators, ::testing::ValuesIn(kSeparatorCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A separator on the table's right border (or past it, when the columns are
// wider than the table) is not drawn over the border.
TEST(ColumnSeparators, NoneAtOrPastTheRightBorder) {
  struct Case {
    float author_width;
    std::size_t separators;
  };
  for (const Case c : {Case{48.5f, 4}, Case{49, 3}, Case{500, 3}}) {
    DrawInput in;
    in.columns[3] = {650, c.author_width};
    const Drawn d = draw(in);
    EXPECT_EQ(d.quads.size(), 4 + c.separators) << "author width " << c.author_width;
  }
}

}  // namespace
}  // namespace tolvan
