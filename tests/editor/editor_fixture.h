/*
 * Provides EditorTest, which builds a ConfigEditor on a RecordingWindow and feeds it window
 * events, along with helpers that make key events and numbered text. Every event and frame takes a
 * fresh EditorContext built from the fixture's fields, so a test can change theme, caret_visible,
 * with_clipboard or now between calls and the next call sees it.
 */
#pragma once
// A configuration editor over a recording window and clipboard, a fixed-advance
// font system (every character 0.6 × the font size wide) and a scratch init.lua.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "config/key_chords.h"
#include "editor/config_editor.h"
#include "editor/editor_input.h"
#include "editor/editor_layout.h"
#include "platform/shell/recording_window.h"
#include "support/files.h"
#include "support/scratch_dir.h"
#include "text/font_system.h"
#include "text/helpers.h"
#include "theme/theme.h"

namespace tolvan::test {

using testing::read_file;
using testing::ScratchDir;
using testing::write_file;

// `count` lines "line 1" ... joined by "\n".
inline std::string numbered_lines(int count) {
  std::string text;
  for (int i = 1; i <= count; ++i) {
    if (i > 1) text += '\n';
    text += "line " + std::to_string(i);
  }
  return text;
}

// The key serves as both logical and unmodified key; `text` is none for chords such as Ctrl+S that
// type nothing.
inline KeyEvent char_key(std::string key, std::optional<std::string> text) {
  KeyEvent e;
  e.logical_key = Key::of(key);
  e.key_without_modifiers = Key::of(key);
  e.text = std::move(text);
  return e;
}

// Named keys carry no text.
inline KeyEvent named_key(NamedKey k) {
  KeyEvent e;
  e.logical_key = Key::of(k);
  e.key_without_modifiers = Key::of(k);
  return e;
}

class EditorTest : public ::testing::Test {
 protected:
  using Clock = std::chrono::steady_clock;

  // Opens the editor on `content` (none: no file) in an 800 × 600 window.
  void open(std::optional<std::string> content = std::string(), PhysicalSize size = {800, 600},
            double scale = 1.0) {
    path = folder.path() / "init.lua";
    if (content) write_file(path, *content);
    // The editor takes ownership of the window, and `window` keeps a raw pointer to it that stays
    // valid while `editor` lives; a second open replaces both.
    auto w = std::make_unique<RecordingWindow>(7);
    w->size = size;
    w->scale = scale;
    w->focused = true;
    window = w.get();
    editor = std::make_unique<ConfigEditor>(context(), std::move(w), path);
    // Anything the window recorded while opening is cleared, so tests see only what their own
    // events cause.
    window->calls.clear();
    window->redraw_requests = 0;
  }

  // Designated initializers must follow EditorContext's member order; clipboard is null when
  // with_clipboard is false.
  EditorContext context() {
    return EditorContext{.font_system = fonts,
                         .theme = theme,
                         .ui_font = "JetBrains Mono",
                         .key_chords = chords,
                         .title_bar_height = 30.0f,
                         .caret_visible = caret_visible,
                         .clipboard = with_clipboard ? &clipboard : nullptr,
                         .now = now};
  }

  EditorOutcome send(const WindowEvent& event) {
    // value() requires the editor to return an outcome for the event.
    return editor->window_event(context(), event).value();
  }
  EditorOutcome press(KeyEvent key, std::uint32_t mods = 0) {
    // Modifiers are sent before every key, so mods of 0 also clears those of an earlier press.
    send(ModifiersChanged{Modifiers{mods}});
    return send(KeyboardInput{std::move(key)});
  }
  // Returns the outcome of the button press; the release follows so no button stays down for later
  // events.
  EditorOutcome click(double x, double y) {
    send(CursorMoved{x, y});
    const EditorOutcome o = send(MouseInput{MouseButton::Left, true});
    send(MouseInput{MouseButton::Left, false});
    return o;
  }
  std::string text() const { return buffer_text(editor->state.document.edit_cursor()); }
  EditorFrame frame() { return editor->build_frame(context()); }

  FontSystem fonts{FixedAdvance{}};
  Theme theme = Theme::fallback();
  std::vector<KeyChord> chords = default_key_chords();
  RecordingClipboard clipboard;
  bool with_clipboard = true;
  bool caret_visible = true;
  Clock::time_point now = Clock::time_point{} + std::chrono::hours(1);
  ScratchDir folder;
  std::filesystem::path path;
  RecordingWindow* window = nullptr;
  std::unique_ptr<ConfigEditor> editor;
};

}  // namespace tolvan::test
