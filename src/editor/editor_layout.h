#pragma once
// The configuration editor's frame in physical px, which input and drawing
// share: the title bar and its caption buttons, the gutter and the text area,
// the status bar, the scrollbar's track and thumb, the save prompt's box and
// buttons; and what a point is on (a caption button, the thumb, the system's
// move and resize, the pointer's shape). Worked out from the state alone, with
// no window system or GPU.
#include <array>
#include <cstdint>
#include <optional>

#include "editor/editor_state.h"
#include "platform/shell/window.h"
#include "platform/shell/window_events.h"
#include "ui/caption_buttons.h"
#include "ui/layout_rect.h"
#include "ui/scrollbar_thumb.h"

namespace tolvan {

// The editor's fixed sizes, in logical px; multiplied by the scale factor
// wherever they are used.
struct EditorMetrics {
  float font_size = 15;    // the document's and the line numbers' type
  float line_height = 22;  // one line of the document; a wheel notch scrolls kLinesPerWheelNotch
  // The title, the status line, the caption glyphs and the prompt's texts.
  float chrome_font_size = 13;
  float chrome_line_height = 19;
  float status_bar_height = 24;
  float text_inset = 12;         // the text's margin after the gutter and before the scrollbar
  float text_top = 8;            // from the title bar to the first line
  float gutter_padding = 16;     // around the widest line number
  float chrome_text_inset = 12;  // the title and the status line from the window's left edge
  float caret_width = 2;
  // The save prompt: its box, the padding inside it (left of its text, below and
  // right of the buttons), its text's top inside it, and its buttons.
  float prompt_width = 380;
  float prompt_height = 116;
  float prompt_padding = 16;
  float prompt_text_top = 18;
  float prompt_button_width = 100;
  float prompt_button_height = 28;
  float prompt_button_gap = 8;
};

inline constexpr EditorMetrics kEditorMetrics{};

struct EditorLayout {
  float scale = 1;
  float width = 1;  // the surface
  float height = 1;
  float title_height = 0;  // the title bar: title_bar_height × scale, rounded
  float text_bottom = 0;   // where the text area ends; the status bar spans it to the bottom
  float gutter_width = 0;
  float text_x = 0;  // where the document's first visible line is drawn
  float text_y = 0;
  float line_height = kEditorMetrics.line_height;
  float track = 1;  // the scrollbar's, from the title bar to the status bar, at least 1
  float content_height = 0;
  // The scrollbar's thumb along the text's height; none when the text fits.
  std::optional<ScrollbarThumb> thumb;
  LayoutRect prompt_box;
  LayoutPoint prompt_text;                   // where the prompt's question starts
  std::array<LayoutRect, 3> prompt_buttons;  // Save, Don't save, Cancel
};

// The layout with the given gutter width (the gutter needs the font system).
EditorLayout editor_layout(const EditorState& e, float gutter_width);

// The title bar as its caption buttons see it: minimise, maximise and close at its
// right end, no configuration button.
CaptionBar editor_caption_bar(const EditorState& e);

// The caption button at (x, y): on the title bar's rows, the last three caption
// widths of it, right to left close, maximise, minimise.
CaptionButton editor_caption_at(const EditorState& e, double x, double y);

// Whether (x, y) is on the scrollbar's thumb: in the band of the hot thumb's
// width at the window's right edge, from the thumb's start to its end.
bool editor_thumb_hit(const EditorState& e, double x, double y);

// What a press at (x, y) is for the system: a resize on the border (where the
// thumb does not lie), a move on the free part of the title bar, else it reaches
// the program. While the prompt shows, every press reaches the program.
HitTestResult editor_hit_test(const EditorState& e, double x, double y);

// The pointer's shape over (x, y) while nothing is dragged: a resize arrow on
// the border, the text cursor over the text (not over the thumb, nor while the
// prompt shows), else the arrow.
CursorIcon editor_cursor_at(const EditorState& e, double x, double y);

}  // namespace tolvan
