#pragma once
// The Git window's plain state: everything it keeps between frames that is not a
// GPU or text-system object (tabs and the live view, drags, pointer, configuration
// copies, status message and timers). The GPU side (pipelines, glyph cache, atlas,
// text renderers and buffers, surface) is a separate record; keeping them apart
// lets tab, job and result handling run in tests without a window or a GPU.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/model/pending_open.h"
#include "app/model/repo_tab.h"
#include "app/model/repo_view.h"
#include "app/model/window_ports.h"
#include "app/session/session.h"
#include "config/key_chords.h"
#include "config/load_config.h"
#include "git/git_event.h"
#include "platform/path.h"
#include "theme/theme.h"
#include "ui/double_press.h"

namespace tolvan {

// The limits of a History or commit-picker column's width, logical px; no window
// is wider than the upper one at scale 1.
inline constexpr float kMinColumnWidth = 36;
inline constexpr float kMaxColumnWidth = 16384;

class Clipboard;
class ConfigEditor;

// Deletes the configuration editor out of line, so this header needs only its
// name. Takes over the editor of a std::unique_ptr (ConfigEditor::open's).
struct ConfigEditorDeleter {
  ConfigEditorDeleter() = default;
  ConfigEditorDeleter(std::default_delete<ConfigEditor>) {}  // NOLINT: implicit on purpose
  void operator()(ConfigEditor* editor) const noexcept;
};

// A press-and-drag of the active tab: pending until the pointer has moved far
// enough sideways, then moving.
struct TabDrag {
  enum class State : std::uint8_t { Pending, Moving };
  double press_x = 0;  // pointer x at the press, physical px
  float grab = 0;      // where in the tab the press was, logical px
  State state = State::Pending;

  friend bool operator==(const TabDrag&, const TabDrag&) = default;
};

// Which vertical scrollbar thumb is held.
enum class ScrollbarId : std::uint8_t { History = 0, SidePanel = 1, Diff = 2, None = 3 };

// Which text field is being drag-selected.
enum class TextDrag : std::uint8_t { CommitField = 0, DialogInput = 1, None = 2 };

struct GitWindowState {
  GitWindowPorts ports;
  GitEventSink git_events;  // cloned for every worker thread
  // Path rules for folder keys and the top folder's form; the host's outside tests.
  PathStyle path_style = kHostPathStyle;
  // Where persist_session writes; none writes nothing.
  std::optional<std::filesystem::path> session_file;

  // Window.
  float scale = 1;
  bool maximized = false;
  bool focused = true;
  bool focus_gained_once = false;  // the window has had the focus since its start
  // When the window's first refresh (the start's) was applied, by ports.clock.
  std::optional<Instant> start_refresh_applied_at;
  // The holds of history previews applied since the last frame: their refreshes
  // wait for them, so their git processes start once the frame showing the
  // rows is drawn, not during it. Cleared when every asked-for frame is drawn.
  std::vector<std::shared_ptr<const void>> drawn_preview_holds;
  bool redraw_pending = false;
  // The drawing surface's size, physical px (at least 1 by 1, even minimised).
  std::uint32_t surface_width = 1;
  std::uint32_t surface_height = 1;

  // Tabs and the live view. When active_tab is i, folder equals tabs[i].folder
  // and tabs[i].parked is none.
  std::vector<RepoTab> tabs;
  std::optional<std::size_t> active_tab;
  std::string folder;  // the active tab's folder as opened; empty without a tab
  RepoView view;
  std::vector<float> tab_positions;  // drawn x of each tab, logical px
  float tab_scroll = 0;              // physical px
  float tab_width = 180;             // logical px
  float tab_bar_height = 30;         // logical px
  float editor_title_height = 30;    // logical px, lent to the configuration editor
  std::optional<TabDrag> tab_drag;
  bool tab_scrollbar_drag = false;
  float tab_scrollbar_grab = 0;
  // Folders being opened, oldest first: each waits for git's answer on a worker,
  // and answers are carried out in this order, so tabs come in the order asked.
  std::vector<PendingOpen> opening;

  // Pointer, drags and layout.
  double pointer_x = 0, pointer_y = 0;  // physical px
  std::optional<PreviousPress> last_press;
  std::uint32_t modifiers = 0;
  float side_panel_width = 210;  // logical px
  bool splitter_drag = false;
  std::optional<std::uint8_t> column_drag;  // separator 0..3
  ScrollbarId dragged_scrollbar = ScrollbarId::None;
  float scrollbar_grab = 0;
  TextDrag text_drag = TextDrag::None;

  // Configuration copies.
  Theme theme = Theme::fallback();
  std::vector<KeyChord> key_chords = default_key_chords();
  std::string ui_font = "JetBrains Mono";
  std::chrono::milliseconds blink_period{530};
  bool cursor_blink = true;
  bool tab_reorder = true;
  bool animations = true;
  bool restore_tabs = true;
  bool all_branches = true;

  // Status, timers and the rest.
  std::optional<std::string> status_message;
  std::optional<Instant> status_message_at;  // unset while there is no message
  // The normalize_path key of the tab whose work the message tells of (a job's
  // outcome, a refusal); it shows only while that tab is the active one. None: a
  // message of the window's own (init.lua, a background tab's result, which
  // names its tab), shown on every tab.
  std::optional<std::string> status_message_tab;
  std::optional<std::string> available_version;
  bool git_missing = false;
  std::shared_ptr<Clipboard> clipboard;
  Instant spinner_epoch{};
  Instant last_tick{};
  Instant last_blink{};
  bool caret_visible = true;
  // The configuration editor while it is open; at most one exists.
  std::unique_ptr<ConfigEditor, ConfigEditorDeleter> config_editor;

  // Numbers handed to refreshes, jobs and diff loads, so their results can be told
  // apart. Diff numbers count for the whole window: a result finds the one load
  // its tab's view waits for, never one of another tab or of a closed tab.
  std::uint64_t last_refresh_sequence = 0;
  std::uint64_t last_job_id = 0;
  std::uint64_t last_diff_sequence = 0;
  std::uint64_t last_open_id = 0;
};

// A configured size raised to a floor: none gives `unset`; a value that is not a
// number gives the floor (std::fmax drops the NaN); an infinite size would wreck
// every rectangle of the window, so it counts as unset too.
float configured_size(std::optional<float> value, float floor, float unset);

// The side panel's width stored in the session, kept within the splitter's
// limits (logical px); the default without one.
float stored_side_panel_width(const Session& session);

// The window-wide values a new Git window starts from: the configuration's
// options with their defaults and clamps, and the layout stored in the session.
// No tab is open and no refresh runs; start-up opens them afterwards.
GitWindowState make_git_window_state(GitWindowPorts ports, GitEventSink git_events,
                                     const Config& config, const Session& session);

// Asks the window to redraw unless a redraw is already pending; drawing a frame
// clears the mark.
void request_redraw(GitWindowState& w);

}  // namespace tolvan
