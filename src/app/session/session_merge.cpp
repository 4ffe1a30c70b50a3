#include "app/session/session_merge.h"

#include <cmath>
#include <utility>

#include "platform/numeric.h"

namespace tolvan {
namespace {

// A client size in logical pixels: rounded to the nearest integer, limited to
// the stored range (NaN, from a zero scale factor, gives 0), then raised to at
// least 1 so a window shrunk to nothing still restores as a window.
std::uint32_t logical_size(double physical, double scale) {
  const auto size = saturating_cast<std::uint32_t>(std::round(physical / scale));
  return size < 1 ? 1 : size;
}

}  // namespace

Session merge_git_window_session(Session stored, const GitWindowSessionState& window) {
  Session s = std::move(stored);
  s.tabs = window.tab_folders;
  s.active_tab = window.active_tab;
  s.git_cols = window.history_column_widths;
  s.git_pick_cols = window.picker_column_widths;
  s.git_side_w = window.side_panel_width;
  s.git_collapsed = std::vector<bool>(window.collapsed.begin(), window.collapsed.end());
  const bool normal = !window.minimized && !window.maximized && window.surface_width > 1 &&
                      window.surface_height > 1;
  if (normal) {
    s.git_window = WindowState{window.outer_x, window.outer_y,
                               logical_size(window.client_width, window.scale_factor),
                               logical_size(window.client_height, window.scale_factor)};
  }
  return s;
}

void store_git_window_session(const GitWindowSessionState& window,
                              const std::optional<std::filesystem::path>& path) {
  save_session(merge_git_window_session(load_session(path), window), path);
}

}  // namespace tolvan
