#pragma once
// The Git window's frame: the title/tab band, the toolbar, the left column with
// its two view selectors and side-panel list, and the main area, recomputed from
// the window's numbers on every use so that drawing and input always agree. The
// side-panel splitter between the left column and the main area lives here too.
#include "app/model/git_window_state.h"
#include "ui/caption_buttons.h"
#include "ui/layout_rect.h"

namespace tolvan {

// The handful of numbers every layout starts from, physical px.
struct LayoutMetrics {
  float scale = 1;
  float width = 0;  // the surface
  float height = 0;
  // The title/tab band: tab_bar_height × scale, rounded half away from zero.
  float title_height = 0;
  // Where the side panel and the main area start: below the title band and the
  // toolbar.
  float content_top = 0;
  float side_width = 0;  // the side panel as drawn: drawn_side_panel_width × scale
};
LayoutMetrics layout_metrics(const GitWindowState& w);
// The same from the numbers themselves: the surface's width × height (physical
// px), the title band's height and the side panel's width (logical px).
LayoutMetrics layout_metrics_of(float scale, float width, float height, float tab_bar_height,
                                float side_panel_width);

// The title band as its caption buttons see it: the configuration button and the
// three system buttons at its right end.
CaptionBar git_caption_bar(const GitWindowState& w);

struct MainLayout {
  LayoutRect toolbar;
  LayoutRect left_column;
  LayoutRect side_list;
  LayoutRect file_status_selector;
  LayoutRect history_selector;
  LayoutRect main_area;

  friend bool operator==(const MainLayout&, const MainLayout&) = default;
};
MainLayout main_layout_rects(const GitWindowState& w);

// The splitter is a band kGitMetrics.splitter_grab either side of the side
// panel's right edge, over the whole height below the toolbar. The side panel's
// scrollbar lies left of it (scrollbars.h), so each has its own place to be
// grabbed.
bool hit_sidebar_splitter(const GitWindowState& w, float x, float y);

// While the splitter is held: the side panel ends at the pointer, kept between the
// narrowest and widest side panel that construction also allows, and never so
// wide that the main area of this window loses room for the lists' header buttons.
inline constexpr float kMinSidePanelWidth = 130;  // logical px
inline constexpr float kMaxSidePanelWidth = 420;  // logical px
void drag_sidebar_splitter(GitWindowState& w, float pointer_x);

}  // namespace tolvan
