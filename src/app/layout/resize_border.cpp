/*
 * Asks the generic border test first, then drops its answer wherever a scrollbar thumb, the
 * side-panel splitter or a column separator claims the press.
 */
#include "app/layout/resize_border.h"

#include "app/layout/history_table_layout.h"
#include "app/layout/main_layout.h"
#include "app/layout/scrollbars.h"
#include "ui/window_border.h"

namespace tolvan {

std::optional<ResizeDirection> resize_border_at(const GitWindowState& w, float x, float y) {
  const auto dir = hit_resize_border(w.maximized, x, y, w.scale, w.surface_width, w.surface_height);
  if (!dir) return std::nullopt;
  if (hit_scrollbar(w, x, y) || hit_sidebar_splitter(w, x, y) || hit_column_separator(w, x, y))
    return std::nullopt;
  return dir;
}

}  // namespace tolvan
