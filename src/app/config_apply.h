#pragma once
// Applying init.lua to the running program: after a save in the configuration
// editor and whenever the watcher sees the file change, the configuration is
// loaded again and copied into the Git window (and the editor, when open), so a
// change takes effect without a restart. The UI thread never waits for the
// load: it runs on a thread of its own (ConfigReloads, lent through the host),
// and its result is applied when its end is posted back; a load that passes 2 s
// is given up on and the defaults apply meanwhile.
#include <cstdint>
#include <optional>
#include <string_view>

#include "app/model/config_editor_host.h"
#include "app/model/git_window_state.h"
#include "config/load_config.h"

namespace tolvan {

// A Lua error's first line: the text up to its first line feed, without a
// carriage return just before it.
std::string_view first_error_line(std::string_view error);

// Asks host.config_loads for init.lua as it is now and returns at once; the
// result comes through config_load_ended, or expire_config_load gives the
// defaults when it takes longer than 2 s. While a load stuck past its time runs
// on, a different text waits for its end, and the Git window's status message
// and the editor's status line say "init.lua: an earlier load is still running;
// restart tolvan to load it now" (marked "config_still_running"). The same
// bytes as a stuck load's show its answer again at once. Marks
// "config_request" (platform/trace.h).
void apply_config(GitWindowState& w, const ConfigEditorHost& host);

// ThreadMessage::ConfigLoaded: the load's result, when it is the running load's and
// came within its time, goes to apply_config_load; a text that waited starts
// loading.
void config_load_ended(GitWindowState& w, const ConfigEditorHost& host, std::uint64_t load);

// The pass before each wait: once the running load's 2 s are up, the defaults
// apply with "init.lua: took longer than 2 s; using defaults" (and, when a newer
// text waits, the still-running message above). The load's deadline, for the
// pass to wake at; none when nothing is waited for.
std::optional<Instant> expire_config_load(GitWindowState& w, const ConfigEditorHost& host);

// Copies one load into the Git window and the editor:
// - the status message: an error shows "init.lua: " and the error's first line;
//   a clean load removes a message beginning "init.lua: " (others stay);
// - theme (or the built-in "eink", or the fallback), UI font, blink, key chords
//   and flags; tab width (at least 48, else 180) with every tab put at its new
//   slot at once and the strip's scroll kept within its overflow; tab-bar height
//   (at least 20, else 30) for both windows' title bars;
// - the Git window's labels and fields in the UI font; a refresh of the active
//   tab when the history's all-branches flag changed; a redraw;
// - an open editor: title-bar height, fonts, highlighting in the new theme, and
//   its status line, "Saved and applied", "Lua error, using defaults: " with
//   the whole error, or for a load that ran out of time "Saved, but init.lua
//   took longer than 2 s; using defaults". A read-only document keeps its notice
//   after a clean load: nothing of it was saved or applied; a failed save keeps
//   its message until a save succeeds; unsaved edits over a file changed on disk
//   keep the notice that saving will overwrite it.
// Marks "config_applied" (platform/trace.h).
void apply_config_load(GitWindowState& w, const ConfigEditorHost& host, const ConfigLoad& load);

// ThreadMessage::ConfigChanged: an open editor without unsaved edits reloads its
// document when the file's last-write time differs from the one it last saw
// (appearing or disappearing counts), one with unsaved edits keeps them and
// notes a file changed or deleted meanwhile (ConfigEditor::check_disk); then
// apply_config, then a redraw.
void config_changed(GitWindowState& w, const ConfigEditorHost& host);

}  // namespace tolvan
