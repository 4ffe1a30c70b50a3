#include "app/draw/graph_draw.h"

#include <algorithm>
#include <cmath>

#include "app/layout/git_window_metrics.h"
#include "app/layout/table_rows_band.h"
#include "platform/numeric.h"

namespace tolvan {
namespace {

constexpr float kSelectionAlpha = 0.28f;
constexpr float kDividerAlpha = 0.5f;
constexpr float kHotDividerAlpha = 0.85f;

// The palette entry a colour counter stands for. Themes always carry at least
// one graph colour; grey keeps an empty palette drawable instead of dividing
// by zero.
Rgb palette_entry(const std::vector<Rgb>& palette, std::uint32_t counter) {
  if (palette.empty()) return rgb_hex(0x808080);
  return palette[counter % palette.size()];
}

// A straight stretch of one lane, grown half-row by half-row.
struct Run {
  bool active = false;
  float start = 0;
  float end = 0;
  std::uint32_t color = 0;
};

struct FinishedRun {
  std::uint32_t lane = 0;
  Run run;
};

class GraphLines {
 public:
  GraphLines(float body_top, float body_bottom, float width, const std::vector<Rgb>& palette)
      : top_(body_top), bottom_(body_bottom), width_(width), palette_(palette) {}

  // Keeps both ends of a segment far enough inside [top, bottom] that its
  // anti-aliased stroke (width across, one pixel of fringe along) does not
  // reach over the header band or below the rows. Returns the clamped y values.
  std::pair<float, float> clamp(float x0, float y0, float x1, float y1) const {
    const float dx = x1 - x0;
    const float dy = y1 - y0;
    const float len = std::fmax(std::sqrt(dx * dx + dy * dy), 0.0001f);
    const float pad = std::fabs(dy) / len * width_ / 2 + std::fabs(dx) / len * (1 + width_ / 2);
    const float lo = top_ + pad;
    const float hi = std::fmax(lo, bottom_ - pad);
    return {std::clamp(y0, lo, hi), std::clamp(y1, lo, hi)};
  }

  LineInstance line(float x0, float y0, float x1, float y1, std::uint32_t counter) const {
    LineInstance l{};
    l.p0 = {x0, y0};
    l.p1 = {x1, y1};
    l.params = {width_, 0, 0, 0};
    l.color = srgb_to_linear(palette_entry(palette_, counter), 1.0f);
    return l;
  }

  void diagonal(std::vector<LineInstance>& out, float x0, float y0, float x1, float y1,
                std::uint32_t counter) const {
    const auto [c0, c1] = clamp(x0, y0, x1, y1);
    out.push_back(line(x0, c0, x1, c1, counter));
  }

  void vertical(std::vector<LineInstance>& out, float x, const Run& run) const {
    const auto [c0, c1] = clamp(x, run.start, x, run.end);
    if (!(c1 > c0)) return;  // nothing of it is inside the rows
    out.push_back(line(x, c0, x, c1, run.color));
  }

 private:
  float top_;
  float bottom_;
  float width_;
  const std::vector<Rgb>& palette_;
};

}  // namespace

void draw_commit_graph(const GraphTableLayout& table, const std::array<ColumnRange, 4>& columns,
                       const GraphViewRows& view, const Theme& theme, float scale, double pointer_x,
                       double pointer_y, std::optional<std::size_t> column_drag,
                       std::vector<QuadInstance>& quads, std::vector<LineInstance>& lines,
                       std::vector<GraphNode>& nodes) {
  const float s = scale;
  const float t = kGitMetrics.row_height * s;
  const float header = kGitMetrics.header_height * s;
  const TableRowsBand rows = table_rows_band(table.y, table.h, table.bottom_inset, s);
  const float o = rows.top;       // body top
  const float u = rows.bottom();  // body bottom
  auto row_top = [&](std::size_t i) { return static_cast<float>(i) * t + o - table.scroll; };

  // The selection bar is clipped to the body, so a row half under the header
  // shows only its visible half.
  if (table.selected_row) {
    const float v = row_top(*table.selected_row);
    if (u > v && o < v + t) {
      const float top = std::max(o, v);
      const float bottom = std::min(u, v + t);
      quads.push_back(
          {{table.x, top, table.w, bottom - top}, srgb_to_linear(theme.sel, kSelectionAlpha)});
    }
  }

  if (!view.graph_rows.empty()) {
    const float lane_spacing = theme.graph_lane_width * s;
    const float lw = std::fmax(theme.graph_line_width * s, 1.0f);
    const float graph_x = columns[0].x;
    const float graph_w = columns[0].width;
    auto lane_x = [&](std::uint32_t k) {
      return graph_x + kGitMetrics.graph_left * s + static_cast<float>(k) * lane_spacing +
             lane_spacing / 2;
    };

    // Lanes that would fall outside a narrow graph column are left out, but
    // lane 0 always shows.
    std::int64_t drawable = saturating_cast<std::int32_t>(
        std::floor((graph_w - kGitMetrics.graph_left * s) / lane_spacing));
    drawable = std::max<std::int64_t>(drawable, 1);
    drawable = std::min<std::int64_t>(drawable, std::max<std::uint32_t>(view.max_lanes, 1));
    const auto lanes = static_cast<std::uint32_t>(drawable);

    const auto row_count = static_cast<std::int64_t>(view.graph_rows.size());
    const std::int64_t first =
        std::max<std::int64_t>(saturating_cast<std::int64_t>(std::floor(table.scroll / t)), 0);
    const std::int64_t page =
        std::max<std::int64_t>(saturating_cast<std::int64_t>(std::floor(rows.height / t)), 0);
    const std::int64_t last =
        first >= row_count ? first : std::min(row_count, first + std::min(page, row_count) + 3);

    const GraphLines draw(o, u, lw, theme.graph_colors);
    std::vector<Run> runs(lanes);
    std::vector<FinishedRun> finished;
    auto add_segment = [&](std::uint32_t k, float y0, float y1, std::uint32_t c) {
      Run& run = runs[k];
      if (run.active && run.color == c && std::fabs(y0 - run.end) < 0.5f) {
        run.end = y1;
        return;
      }
      if (run.active) finished.push_back({k, run});
      run = Run{true, y0, y1, c};
    };

    for (std::int64_t i = first; i < last; ++i) {
      const auto index = static_cast<std::size_t>(i);
      const GraphRow& row = view.graph_rows[index];
      const float top = row_top(index);
      const float bottom = top + t;
      const float centre = top + t / 2;
      // A row that only touches the body's edge has nothing inside it; drawing
      // its diagonals would flatten them into a stroke along that edge.
      if (top >= u || bottom <= o) continue;

      if (centre > o) {
        for (const GraphEdge& e : row.top) {
          if (e.from_lane >= lanes || e.to_lane >= lanes) continue;
          if (e.from_lane == e.to_lane) {
            add_segment(e.from_lane, top, centre, e.color);
          } else {
            draw.diagonal(lines, lane_x(e.from_lane), top, lane_x(e.to_lane), centre, e.color);
          }
        }
      }
      if (centre < u) {
        for (const GraphEdge& e : row.bottom) {
          if (e.from_lane >= lanes || e.to_lane >= lanes) continue;
          if (e.from_lane == e.to_lane) {
            add_segment(e.from_lane, centre, bottom, e.color);
          } else {
            draw.diagonal(lines, lane_x(e.from_lane), centre, lane_x(e.to_lane), bottom, e.color);
          }
        }
      }
      if (o <= centre && centre <= u && row.node_lane < lanes) {
        const bool head = index < view.commits.size() && view.commits[index].is_head;
        nodes.push_back({lane_x(row.node_lane), centre,
                         pack_argb(palette_entry(theme.graph_colors, row.node_color)), head});
      }
    }

    for (const FinishedRun& f : finished) draw.vertical(lines, lane_x(f.lane), f.run);
    for (std::uint32_t k = 0; k < lanes; ++k) {
      if (runs[k].active) draw.vertical(lines, lane_x(k), runs[k]);
    }
  }

  const float e = std::fmax(s, 1.0f);
  const auto divider = srgb_to_linear(theme.dim, kDividerAlpha);
  // The picker sits inside a dialog that draws its own outline, so only the
  // History table gets the header's top and side borders.
  if (table.bottom_inset <= 0) {
    quads.push_back({{table.x, table.y, table.w, e}, divider});
    quads.push_back({{table.x, table.y, e, header}, divider});
    quads.push_back({{table.x + table.w - e, table.y, e, header}, divider});
  }
  quads.push_back({{table.x, o - e, table.w, e}, divider});

  for (std::size_t k = 0; k < columns.size(); ++k) {
    const float sx = columns[k].x + columns[k].width;
    if (!(sx < table.x + table.w - e)) continue;
    const bool in_header = pointer_y >= table.y && pointer_y <= o;
    const bool hot = column_drag == k || (in_header && std::fabs(pointer_x - sx) <=
                                                           kGitMetrics.separator_hover_band * s);
    quads.push_back({{sx - e / 2, table.y, e, header},
                     srgb_to_linear(theme.dim, hot ? kHotDividerAlpha : kDividerAlpha)});
  }
}

}  // namespace tolvan
