/*
 * Derives the window's frame from its surface size, scale, tab-bar height and drawn side-panel
 * width. layout_metrics gathers these physical-px numbers, and the rectangles, the splitter hit
 * test and the splitter drag all read them afresh on each call, so nothing is cached between
 * calls. A height or width that would be negative becomes 0.
 */
#include "app/layout/main_layout.h"

#include <cmath>

#include "app/layout/file_status_layout.h"
#include "app/layout/git_window_metrics.h"

namespace tolvan {
namespace {

constexpr const GitWindowMetrics& M = kGitMetrics;

// max(0, v) that also turns a NaN into 0.
float non_negative(float v) { return std::fmax(0.0f, v); }

}  // namespace

LayoutMetrics layout_metrics(const GitWindowState& w) {
  return layout_metrics_of(w.scale, static_cast<float>(w.surface_width),
                           static_cast<float>(w.surface_height), w.tab_bar_height,
                           drawn_side_panel_width(w));
}

LayoutMetrics layout_metrics_of(float scale, float width, float height, float tab_bar_height,
                                float side_panel_width) {
  LayoutMetrics m;
  m.scale = scale;
  m.width = width;
  m.height = height;
  // Rounding puts the toolbar's top on a whole pixel: for example, 30 logical px at scale 1.25 is
  // 37.5, which is stored as 38.
  m.title_height = std::round(tab_bar_height * m.scale);
  m.content_top = m.title_height + kGitMetrics.toolbar_height * m.scale;
  m.side_width = side_panel_width * m.scale;
  return m;
}

CaptionBar git_caption_bar(const GitWindowState& w) {
  const LayoutMetrics m = layout_metrics(w);
  return {m.width, m.title_height, m.scale, true};
}

MainLayout main_layout_rects(const GitWindowState& w) {
  const LayoutMetrics m = layout_metrics(w);
  const float s = m.scale;
  const float inset = M.selector_inset * s;
  const float selector_h = M.selector_height * s;
  // The selectors are inset on both sides, so a panel narrower than two insets gives them width 0.
  const float selector_w = non_negative(m.side_width - 2 * inset);
  const float list_top = m.content_top + kGitMetrics.side_list_offset * s;
  MainLayout l;
  l.toolbar = {0, m.title_height, m.width, kGitMetrics.toolbar_height * s};
  l.left_column = {0, m.content_top, m.side_width, non_negative(m.height - m.content_top)};
  l.side_list = {0, list_top, m.side_width, non_negative(m.height - list_top)};
  l.file_status_selector = {inset, m.content_top + inset, selector_w, selector_h};
  l.history_selector = {inset, m.content_top + M.history_selector_top * s, selector_w, selector_h};
  l.main_area = {m.side_width, m.content_top, non_negative(m.width - m.side_width),
                 non_negative(m.height - m.content_top)};
  return l;
}

bool hit_sidebar_splitter(const GitWindowState& w, float x, float y) {
  const LayoutMetrics m = layout_metrics(w);
  // The y range is inclusive at both ends, so a surface shorter than content_top still matches at
  // y == content_top.
  return m.content_top <= y && y <= m.content_top + non_negative(m.height - m.content_top) &&
         std::fabs(x - m.side_width) <= kGitMetrics.splitter_grab * m.scale;
}

void drag_sidebar_splitter(GitWindowState& w, float pointer_x) {
  // fmin/fmax keep a NaN (a zero scale) inside the range instead of storing it.
  w.side_panel_width =
      std::fmax(kMinSidePanelWidth, std::fmin(widest_side_panel(w), pointer_x / w.scale));
}

}  // namespace tolvan
