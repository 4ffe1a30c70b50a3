/*
 * Builds the Git window's starting state from the configuration and the stored session, clamping
 * each configured or stored size into its range. request_redraw asks the window for a redraw at
 * most once while redraw_pending stays set.
 */
#include "app/model/git_window_state.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/shell/window.h"

namespace tolvan {
namespace {

// Used for the History columns when the session stores none; the picker's columns fall back to the
// History widths.
constexpr std::array<float, 4> kDefaultColumnWidths{150, 360, 120, 140};

// Stored widths are clamped on reading like a drag clamps them, and at most as
// wide as the widest window: a width from a damaged file would otherwise draw
// the columns after it over the side panel, and be written back.
std::array<float, 4> stored_column_widths(const std::optional<std::array<float, 4>>& stored,
                                          const std::array<float, 4>& fallback) {
  if (!stored) return fallback;
  std::array<float, 4> widths = *stored;
  for (float& w : widths) {
    // Written so that NaN also takes the least width.
    w = w >= kMinColumnWidth ? static_cast<float>(std::fmin(w, kMaxColumnWidth)) : kMinColumnWidth;
  }
  return widths;
}

}  // namespace

// An unset or positive-infinite value gives `unset`; any other value is raised to `floor`, so a
// tab bar height of 12 gives 20, and NaN gives `floor` because fmax drops NaN.
float configured_size(std::optional<float> value, float floor, float unset) {
  if (!value || (std::isinf(*value) && *value > 0)) return unset;
  return static_cast<float>(std::fmax(*value, floor));
}

float stored_side_panel_width(const Session& session) {
  // Defaults to 210 and is clamped to [130, 420]; a stored NaN becomes 130.
  return static_cast<float>(
      std::fmin(std::fmax(session.git_side_w.value_or(210.0f), 130.0f), 420.0f));
}

GitWindowState make_git_window_state(GitWindowPorts ports, GitEventSink git_events,
                                     const Config& config, const Session& session) {
  GitWindowState w;
  w.ports = ports;
  w.git_events = std::move(git_events);
  w.session_file = session_path();

  w.ui_font = config.ui_font.value_or("JetBrains Mono");
  w.tab_bar_height = configured_size(config.tab_bar_height, 20, 30);
  w.editor_title_height = w.tab_bar_height;
  w.tab_width = configured_size(config.tab_bar_width, 48, 180);

  ViewLayout layout;
  layout.history_column_widths = stored_column_widths(session.git_cols, kDefaultColumnWidths);
  layout.picker_column_widths =
      stored_column_widths(session.git_pick_cols, layout.history_column_widths);
  if (session.git_collapsed) {
    const auto& flags = *session.git_collapsed;
    // Copies only as many flags as both the stored list and the layout hold, so a list of either
    // length fits.
    for (std::size_t i = 0; i < layout.collapsed.size() && i < flags.size(); ++i)
      layout.collapsed[i] = flags[i];
  }
  w.view = fresh_view(layout);
  w.side_panel_width = stored_side_panel_width(session);

  // The configured theme comes first, then the built-in "eink" theme, then the fallback.
  if (config.theme) {
    w.theme = *config.theme;
  } else if (auto eink = builtin_theme("eink")) {
    w.theme = std::move(*eink);
  } else {
    w.theme = Theme::fallback();
  }
  w.key_chords = config.keys;

  // Without a clock, every timestamp starts at a default Instant.
  const Instant now = ports.clock ? ports.clock->now() : Instant{};
  w.spinner_epoch = now;
  w.last_tick = now;
  w.last_blink = now;
  // A period below 50 ms would blink the caret every frame.
  w.blink_period = std::chrono::milliseconds(std::max<std::uint64_t>(
      std::min<std::uint64_t>(config.cursor_blink_ms.value_or(530), 86'400'000), 50));

  w.tab_reorder = config.tab_reorder.value_or(true);
  w.animations = config.animations.value_or(true);
  w.restore_tabs = config.restore_tabs.value_or(true);
  w.all_branches = config.git_history_all_branches.value_or(true);
  w.cursor_blink = config.cursor_blink.value_or(true);

  if (ports.window != nullptr) {
    const PhysicalSize size = ports.window->inner_size();
    // Each side is at least 1 px, and the scale is read only when a window exists.
    w.surface_width = std::max<std::uint32_t>(size.width, 1);
    w.surface_height = std::max<std::uint32_t>(size.height, 1);
    w.scale = static_cast<float>(ports.window->scale_factor());
  }
  return w;
}

void request_redraw(GitWindowState& w) {
  // Repeated requests are dropped while one is pending; the flag is set even without a window.
  if (w.redraw_pending) return;
  if (w.ports.window != nullptr) w.ports.window->request_redraw();
  w.redraw_pending = true;
}

}  // namespace tolvan
