#pragma once
// The rows' band of a table under a header band (the History table, the commit
// picker): where its rows may be drawn and pressed. The hit tests, the scrolling
// and the graph's drawing all take it from here, so a row is never drawn where a
// press does not find it.
#include <cmath>

#include "app/layout/git_window_metrics.h"

namespace tolvan {

struct TableRowsBand {
  float top = 0;     // the header band's bottom, px
  float height = 0;  // never negative, 0 in a table too low to show a row
  float bottom() const { return top + height; }
};

// From the header band's bottom, max(0, h − header − inset) long; `table_y` and
// `table_h` are the table's rectangle with its header band, all in px.
inline TableRowsBand table_rows_band(float table_y, float table_h, float bottom_inset,
                                     float scale) {
  const float header = kGitMetrics.header_height * scale;
  return {table_y + header, std::fmax(0.0f, table_h - header - bottom_inset)};
}

}  // namespace tolvan
