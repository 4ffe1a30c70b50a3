#pragma once
// The configuration editor's text side apart from its document: the buffers of
// the gutter, the title, the status line, the caption glyphs and the save
// prompt, their metrics at a scale, and the gutter's width, which only shaping
// tells.
#include <array>
#include <string_view>

#include "editor/editor_state.h"
#include "text/buffer.h"
#include "text/font_system.h"

namespace tolvan {

struct EditorText {
  Buffer gutter_buffer;  // the line numbers
  Buffer title_buffer;
  Buffer status_buffer;
  std::array<Buffer, 3> caption_glyphs;  // minimise "–", maximise "□", close "✕"
  Buffer prompt_buffer;
  std::array<Buffer, 3> button_labels;  // Save, Don't save, Cancel
};

// The document's and the line numbers' type, and the chrome's smaller one.
Metrics editor_document_metrics(float scale);
Metrics editor_chrome_metrics(float scale);

// A new scale factor: the document and every buffer get their metrics at it.
void set_editor_scale(EditorState& e, EditorText& text, FontSystem& fonts, float scale);

// Reshapes the texts that change only with the font: the caption glyphs, the
// prompt's question and its button labels.
void set_static_texts(EditorText& text, FontSystem& fonts, std::string_view family);

// The gutter's width: the widest line number (at least two digits) shaped in
// `family`, and the padding around it, rounded to whole pixels.
float gutter_width(const EditorState& e, EditorText& text, FontSystem& fonts,
                   std::string_view family);

}  // namespace tolvan
