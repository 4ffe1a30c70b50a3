#pragma once
// The Git window's part of session.json. The window fills a GitWindowSessionState
// from its tabs, layout and geometry; the merge puts it over the session read
// from the file, so the configuration editor's record survives every write.
#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/session/session.h"

namespace tolvan {

struct GitWindowSessionState {
  // Every tab's folder in strip order, exactly as the tab was opened.
  std::vector<std::string> tab_folders;
  std::optional<std::size_t> active_tab;  // none without a tab
  // Window-wide layout, logical pixels.
  std::array<float, 4> history_column_widths{};
  std::array<float, 4> picker_column_widths{};
  float side_panel_width = 0;
  // Side-panel sections: branches, remotes, tags, stashes, submodules.
  std::array<bool, 5> collapsed{};
  // Geometry as the window shell reports it.
  std::int32_t outer_x = 0;  // outer rectangle's left edge, physical pixels
  std::int32_t outer_y = 0;  // outer rectangle's top edge, physical pixels
  double client_width = 0;   // client area, physical pixels
  double client_height = 0;
  double scale_factor = 1;
  bool minimized = false;
  bool maximized = false;
  std::uint32_t surface_width = 0;  // the drawing surface, physical pixels
  std::uint32_t surface_height = 0;
};

// The keys one write of session.json replaces; every key left unset keeps what
// the file holds. The two windows write different keys: the Git window its tabs,
// layout and (in its normal state) geometry, the editor its geometry.
struct SessionPatch {
  std::optional<decltype(Session::git_window)::value_type> git_window;
  std::optional<decltype(Session::config_window)::value_type> config_window;
  std::optional<decltype(Session::git_cols)::value_type> git_cols;
  std::optional<decltype(Session::git_pick_cols)::value_type> git_pick_cols;
  std::optional<decltype(Session::git_side_w)::value_type> git_side_w;
  std::optional<decltype(Session::git_collapsed)::value_type> git_collapsed;
  std::optional<decltype(Session::tabs)> tabs;
  std::optional<decltype(Session::active_tab)> active_tab;  // set to none, too

  bool operator==(const SessionPatch&) const = default;
};

// `session` with the patch's keys put over it.
void apply_session_patch(Session& session, const SessionPatch& patch);

// One patch that writes what `earlier` and then `later` write: each key from
// the later patch when it sets the key, else from the earlier.
SessionPatch combine_session_patches(SessionPatch earlier, SessionPatch later);

// The Git window's patch: the tabs, the active tab and the layout always; the
// geometry only while the window is in its normal state with a surface larger
// than one pixel each way. A minimised, maximised or collapsed window keeps the
// stored geometry, so the next start restores the last normal size rather than
// a full-screen or empty one.
SessionPatch git_window_patch(const GitWindowSessionState& window);

// The session to write: `stored` (as read from the file) with the Git window's
// patch put over it.
Session merge_git_window_session(Session stored, const GitWindowSessionState& window);

// Reads the session at `path`, merges the window's part and writes it back.
// Reports nothing: session errors never reach the user.
void store_git_window_session(const GitWindowSessionState& window,
                              const std::optional<std::filesystem::path>& path = session_path());

}  // namespace tolvan
