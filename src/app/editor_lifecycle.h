#pragma once
// Opening and closing the configuration editor on behalf of the Git window, and
// the context the editor is lent for its events. The editor's geometry goes to
// session.json when it closes, read first so the Git window's keys stay.
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "app/model/config_editor_host.h"
#include "app/model/git_window_state.h"
#include "editor/editor_context.h"

namespace tolvan {

class ActiveEventLoop;

// Makes sure init.lua exists before the editor opens it: success when the file
// is there (or was just written), otherwise the Git window's status message
// saying why it could not be created. The program passes the default file's
// writer.
using EnsureConfigFile =
    std::function<std::expected<void, std::string>(const std::filesystem::path& init_lua)>;

// The context for one editor event, from the Git window's state: its theme, UI
// font, chords, clipboard and title-bar height; the caret phase is the shared one
// while blinking is on, and always visible when it is off.
EditorContext editor_context(const GitWindowState& w, const ConfigEditorHost& host,
                             EditorInstant now);

// The configuration button. An open editor is only brought forward (restored
// when minimised, focused). Otherwise init.lua's path from config_path(): without
// one the status message "no config directory available"; a file that cannot be
// created shows the error `ensure_config` gives; then the editor opens over the
// path at the geometry session.json stores, with its caret visible. An editor
// whose window, surface or renderer cannot be made stays closed, and its error
// goes to standard error and the status line: the Git window goes on.
void open_config_editor(GitWindowState& w, ActiveEventLoop& loop, const ConfigEditorHost& host,
                        const EnsureConfigFile& ensure_config);

// Takes the editor out of the window and drops it (closing its window). Its
// geometry replaces session.json's config_window unless it is maximised or
// minimised, when the stored one stays. Nothing without an open editor.
void close_config_editor(GitWindowState& w);

// An editor that could not draw its frame cannot be used: it closes as above
// (edits not saved are lost with it), and `error` goes to standard error and
// the Git window's status line.
void close_failed_config_editor(GitWindowState& w, std::string error);

}  // namespace tolvan
