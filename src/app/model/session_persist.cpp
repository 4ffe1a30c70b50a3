/*
 * Gathers the Git window's tabs, active tab, layout, splitter width and window geometry into a
 * GitWindowSessionState and stores it. When a session writer port is set, that writer gets the
 * patch; otherwise the state goes to session_file. persist_window_geometry differs from
 * persist_session only in calling the writer's write_geometry.
 */
#include "app/model/session_persist.h"

#include "platform/shell/window.h"

namespace tolvan {

std::vector<std::string> tab_paths(std::span<const RepoTab> tabs) {
  std::vector<std::string> paths;
  paths.reserve(tabs.size());
  for (const RepoTab& tab : tabs) paths.push_back(tab.folder);
  return paths;
}

GitWindowSessionState git_window_session_state(const GitWindowState& w) {
  GitWindowSessionState s;
  s.tab_folders = tab_paths(w.tabs);
  s.active_tab = w.active_tab;
  s.history_column_widths = w.view.layout.history_column_widths;
  s.picker_column_widths = w.view.layout.picker_column_widths;
  s.side_panel_width = w.side_panel_width;
  s.collapsed = w.view.layout.collapsed;
  s.maximized = w.maximized;
  s.surface_width = w.surface_width;
  s.surface_height = w.surface_height;
  // The position is the window's outer corner, while the stored size is its client area.
  if (const Window* window = w.ports.window) {
    const PhysicalPosition pos = window->outer_position();
    const PhysicalSize size = window->inner_size();
    s.outer_x = pos.x;
    s.outer_y = pos.y;
    s.client_width = size.width;
    s.client_height = size.height;
    s.scale_factor = window->scale_factor();
    s.minimized = window->is_minimized();
  } else {
    // Without a window there is no geometry to store; the stored one stays.
    s.minimized = true;
  }
  return s;
}

void persist_session(const GitWindowState& w) {
  if (SessionWriter* writer = w.ports.session_writer) {
    // Returning here keeps the state from also being written straight to the file.
    writer->write(git_window_patch(git_window_session_state(w)));
    return;
  }
  store_git_window_session(git_window_session_state(w), w.session_file);
}

void persist_window_geometry(const GitWindowState& w) {
  if (SessionWriter* writer = w.ports.session_writer) {
    writer->write_geometry(git_window_patch(git_window_session_state(w)));
    return;
  }
  // Without a writer there is no geometry-only path, so the whole state is stored, just as
  // persist_session does.
  store_git_window_session(git_window_session_state(w), w.session_file);
}

}  // namespace tolvan
