#include "app/editor_lifecycle.h"

#include <cstdio>
#include <expected>
#include <memory>
#include <string>
#include <utility>

#include "app/actions/worker_jobs.h"
#include "app/session/session.h"
#include "app/session/session_merge.h"
#include "app/session/session_writer.h"
#include "config/load_config.h"
#include "editor/config_editor.h"
#include "platform/shell/event_loop.h"

namespace tolvan {
namespace {

// An editor failure the Git window survives: the line a fatal error would have
// written, and the same text in the status line.
void report_editor_failure(GitWindowState& w, std::string error) {
  std::fprintf(stderr, "tolvan: %s\n", error.c_str());
  std::fflush(stderr);
  show_window_message(w, std::move(error));
}

}  // namespace

void ConfigEditorDeleter::operator()(ConfigEditor* editor) const noexcept { delete editor; }

EditorContext editor_context(const GitWindowState& w, const ConfigEditorHost& host,
                             EditorInstant now) {
  return EditorContext{.font_system = host.fonts,
                       .theme = w.theme,
                       .ui_font = w.ui_font,
                       .key_chords = w.key_chords,
                       .title_bar_height = w.editor_title_height,
                       .caret_visible = w.cursor_blink ? w.caret_visible : true,
                       .clipboard = w.clipboard.get(),
                       .gl = host.gl,
                       .glyph_cache = host.glyph_cache,
                       .now = now};
}

void open_config_editor(GitWindowState& w, ActiveEventLoop& loop, const ConfigEditorHost& host,
                        const EnsureConfigFile& ensure_config) {
  if (w.config_editor) {
    Window& window = w.config_editor->window();
    window.set_minimized(false);
    window.focus_window();
    return;
  }
  const std::optional<std::filesystem::path> path = config_path();
  if (!path) {
    show_window_message(w, "no config directory available");
    return;
  }
  if (std::expected<void, std::string> ensured = ensure_config(*path); !ensured) {
    show_window_message(w, std::move(ensured.error()));
    return;
  }
  // The writer's view includes what it has not written yet (the editor's own
  // geometry from a close a moment ago).
  const Session session =
      w.ports.session_writer ? w.ports.session_writer->read() : load_session(w.session_file);
  const Instant now = w.ports.clock ? w.ports.clock->now() : std::chrono::steady_clock::now();
  EditorContext context = editor_context(w, host, now);
  context.caret_visible = true;
  std::expected<std::unique_ptr<ConfigEditor>, std::string> editor =
      ConfigEditor::open(loop, context, *path, session.config_window);
  if (!editor) {
    report_editor_failure(w, std::move(editor.error()));
    return;
  }
  w.config_editor = std::move(*editor);
}

void close_config_editor(GitWindowState& w) {
  std::unique_ptr<ConfigEditor, ConfigEditorDeleter> editor = std::move(w.config_editor);
  if (!editor) return;
  if (std::optional<WindowState> geometry = editor->window_state()) {
    // Through the Git window's writer when there is one, so the two windows'
    // writes keep their order and neither is lost to the other's.
    SessionPatch patch;
    patch.config_window = *geometry;
    if (SessionWriter* writer = w.ports.session_writer) {
      writer->write(std::move(patch));
      return;
    }
    Session session = load_session(w.session_file);
    apply_session_patch(session, patch);
    save_session(session, w.session_file);
  }
}

void close_failed_config_editor(GitWindowState& w, std::string error) {
  close_config_editor(w);
  report_editor_failure(w, std::move(error));
}

}  // namespace tolvan
