#pragma once
// What the application lends the configuration editor for one event, and what
// the editor answers.
#include <chrono>
#include <cstdint>
#include <span>
#include <string_view>

#include "config/key_chords.h"

namespace tolvan {

class Clipboard;
class FontSystem;
class GlContext;
class GlyphCache;
struct Theme;

using EditorInstant = std::chrono::steady_clock::time_point;

// The editor's answer to one event; the application acts on it.
enum class EditorOutcome : std::uint8_t {
  Close = 0,         // close the editor and store its geometry
  CloseAndExit = 1,  // as Close, then store the Git window's session and end the program
  Nothing = 2,
  Saved = 3,  // the document was saved with the save chord: apply the configuration
};

// Built afresh for every event; the editor keeps none of these references.
struct EditorContext {
  FontSystem& font_system;
  const Theme& theme;
  std::string_view ui_font;
  // The configured chords, searched first match first.
  std::span<const KeyChord> key_chords;
  // The `tab_bar_height` option in logical pixels; only read when the editor opens.
  float title_bar_height = 30.0f;
  // The caret's blink phase (always true when blinking is off).
  bool caret_visible = true;
  // Null when the system clipboard could not be opened.
  Clipboard* clipboard = nullptr;
  // The shared GL context and glyph cache; null where nothing is drawn (tests of
  // the plain state).
  const GlContext* gl = nullptr;
  GlyphCache* glyph_cache = nullptr;
  // When the event happened, for the double-press test.
  EditorInstant now = std::chrono::steady_clock::now();
};

}  // namespace tolvan
