/*
 * Turns the Git window's state into a SessionPatch and lays patches over a stored Session key by
 * key. git_window_patch always sets the tabs, the active tab and the layout, and sets the geometry
 * only in the normal state, converted from physical to logical pixels. apply_session_patch
 * overwrites only the keys a patch sets, and combine_session_patches folds two patches so that the
 * later one wins for each key. store_git_window_session reads, merges and writes back, so unset
 * keys such as config_window keep what was read.
 */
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
  // A physical 2400 at scale 2 gives 1200, and 0.4 at scale 1 rounds to 0, which is then raised to
  // 1.
  const auto size = saturating_cast<std::uint32_t>(std::round(physical / scale));
  return size < 1 ? 1 : size;
}

}  // namespace

void apply_session_patch(Session& session, const SessionPatch& patch) {
  if (patch.git_window) session.git_window = *patch.git_window;
  if (patch.config_window) session.config_window = *patch.config_window;
  if (patch.git_cols) session.git_cols = *patch.git_cols;
  if (patch.git_pick_cols) session.git_pick_cols = *patch.git_pick_cols;
  if (patch.git_side_w) session.git_side_w = *patch.git_side_w;
  if (patch.git_collapsed) session.git_collapsed = *patch.git_collapsed;
  if (patch.tabs) session.tabs = *patch.tabs;
  if (patch.active_tab) session.active_tab = *patch.active_tab;
}

SessionPatch combine_session_patches(SessionPatch earlier, SessionPatch later) {
  // Both patches arrive by value, so moving out of later's fields leaves every caller's patch as
  // it was.
  const auto take = [](auto& into, auto& from) {
    if (from) into = std::move(from);
  };
  take(earlier.git_window, later.git_window);
  take(earlier.config_window, later.config_window);
  take(earlier.git_cols, later.git_cols);
  take(earlier.git_pick_cols, later.git_pick_cols);
  take(earlier.git_side_w, later.git_side_w);
  take(earlier.git_collapsed, later.git_collapsed);
  take(earlier.tabs, later.tabs);
  take(earlier.active_tab, later.active_tab);
  return earlier;
}

SessionPatch git_window_patch(const GitWindowSessionState& window) {
  SessionPatch p;
  p.tabs = window.tab_folders;
  // emplace sets the key even when window.active_tab is empty, so a patch with no tab clears a
  // stored active tab.
  p.active_tab.emplace(window.active_tab);  // none without a tab, and written so
  p.git_cols = window.history_column_widths;
  p.git_pick_cols = window.picker_column_widths;
  p.git_side_w = window.side_panel_width;
  p.git_collapsed = std::vector<bool>(window.collapsed.begin(), window.collapsed.end());
  const bool normal = !window.minimized && !window.maximized && window.surface_width > 1 &&
                      window.surface_height > 1;
  if (normal) {
    p.git_window = WindowState{window.outer_x, window.outer_y,
                               logical_size(window.client_width, window.scale_factor),
                               logical_size(window.client_height, window.scale_factor)};
  }
  return p;
}

Session merge_git_window_session(Session stored, const GitWindowSessionState& window) {
  apply_session_patch(stored, git_window_patch(window));
  return stored;
}

void store_git_window_session(const GitWindowSessionState& window,
                              const std::optional<std::filesystem::path>& path) {
  // The read comes right before the write, so the editor's record is the one the file holds now.
  save_session(merge_git_window_session(load_session(path), window), path);
}

}  // namespace tolvan
