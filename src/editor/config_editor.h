#pragma once
// The configuration editor window: init.lua in a borderless window with a line
// gutter, a scrollbar, a drawn title bar with three caption buttons, a one-line
// status bar and a modal save prompt. ConfigEditor owns the window and its GPU
// side (absent in tests) and holds the editor's state and texts; what it keeps
// between frames is editor_state.h, where things lie editor_layout.h, what
// events do editor_input.h, what it does with its file editor_actions.h, and a
// frame's lists editor_draw.h, none of which needs a window system or GL.
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>

#include "document/document.h"
#include "editor/editor_context.h"
#include "editor/editor_frame.h"
#include "editor/editor_state.h"
#include "editor/editor_text.h"
#include "platform/shell/event_loop.h"
#include "platform/shell/window.h"
#include "platform/shell/window_events.h"
#include "platform/shell/window_state.h"

namespace tolvan {

// The attributes the editor's window is created with, over `base` (the shell's
// defaults with the program icons): the title "tolvan - init.lua", no system
// decorations, and the stored size (at least 320 by 200 logical pixels) and
// position, or 640 by 720 with the placement left to the system.
WindowAttributes config_editor_window_attributes(WindowAttributes base,
                                                 const std::optional<WindowState>& stored);

struct EditorGpu;

class ConfigEditor {
 public:
  // Creates the window with the program icons, its GL surface and renderers
  // when the context lends a GL context and the window has a system window, and
  // the editor over `path`. The GL context is left current on the editor's
  // window. The error says which of the window, its surface or its renderer
  // could not be made.
  static std::expected<std::unique_ptr<ConfigEditor>, std::string> open(
      ActiveEventLoop& loop, const EditorContext& context, const std::filesystem::path& path,
      const std::optional<WindowState>& stored);

  // The plain editor over an existing window, without a GPU side: nothing is
  // drawn, frames are only assembled (tests).
  ConfigEditor(const EditorContext& context, std::unique_ptr<Window> window,
               const std::filesystem::path& path);
  ~ConfigEditor();
  ConfigEditor(const ConfigEditor&) = delete;
  ConfigEditor& operator=(const ConfigEditor&) = delete;

  // The one entry point for the window's events (editor_input.h); a redraw
  // request draws the frame. The error of a frame whose text could not be
  // prepared or drawn.
  std::expected<EditorOutcome, std::string> window_event(const EditorContext& context,
                                                         const WindowEvent& event);

  // What the application asks of the editor; see editor_actions.h.
  EditorOutcome request_close(EditorOutcome outcome);
  EditorOutcome save(EditorOutcome on_success, OutsideChange outside = OutsideChange::Refuse);
  // save(EditorOutcome::Saved): whether the file was written.
  bool save_with_status();
  // The application's reload on a change notice comes through here too.
  void reload(FontSystem& fonts);
  void check_disk(FontSystem& fonts);
  // Reshapes the texts that change only with the font.
  void set_static_texts(FontSystem& fonts, std::string_view family);
  // Asks the shell for one redraw unless one is pending.
  void request_redraw();

  // The geometry to store; none while maximised or minimised.
  std::optional<WindowState> window_state() const;
  // What a press at (x, y) is for the system (the window's hit test).
  HitTestResult hit_test(double x, double y) const;
  // Assembles the frame into lists (clears the redraw mark).
  EditorFrame build_frame(const EditorContext& context);

  Window& window() { return *window_; }
  const Window& window() const { return *window_; }

  // The editor's plain state and texts, read and written by the application
  // and by tests.
  EditorState state;
  EditorText text;

 private:
  std::expected<void, std::string> draw(const EditorContext& context);

  std::unique_ptr<Window> window_;
  std::unique_ptr<EditorGpu> gpu_;
};

}  // namespace tolvan
