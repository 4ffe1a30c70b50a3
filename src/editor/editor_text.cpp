/*
 * Keeps the editor's text buffers sized and filled. The document and gutter buffers use the
 * document metrics, and the title, status, prompt, caption glyph and button label buffers use the
 * chrome metrics, each scaled. set_static_texts fills the texts that never change, and
 * gutter_width reshapes the gutter each time to measure the widest line number.
 */
#include "editor/editor_text.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "editor/editor_layout.h"

namespace tolvan {
namespace {

constexpr std::array<const char*, 3> kCaptionGlyphs = {"–", "□", "✕"};
constexpr std::array<const char*, 3> kButtonLabels = {"Save", "Don't save", "Cancel"};

Attrs family_attrs(std::string_view family) {
  Attrs a;
  a.family = std::string(family);
  return a;
}

// Shaping follows every set, so widths such as first_line_width can be read at once.
void set_shaped(FontSystem& fonts, Buffer& buffer, std::string_view text, const Attrs& attrs) {
  buffer.set_text(text, attrs);
  buffer.shape_until_scroll(fonts);
}

}  // namespace

Metrics editor_document_metrics(float scale) {
  return {kEditorMetrics.font_size * scale, kEditorMetrics.line_height * scale};
}

Metrics editor_chrome_metrics(float scale) {
  return {kEditorMetrics.chrome_font_size * scale, kEditorMetrics.chrome_line_height * scale};
}

void set_editor_scale(EditorState& e, EditorText& text, FontSystem& fonts, float scale) {
  e.scale = scale;
  Buffer& doc = e.document.edit_cursor().buffer();
  doc.set_metrics(editor_document_metrics(scale));
  doc.set_tab_width(2);
  // Only the document is reshaped here; the other buffers take the new metrics without being
  // reshaped.
  doc.shape_until_scroll(fonts);
  text.gutter_buffer.set_metrics(editor_document_metrics(scale));
  for (Buffer* b : {&text.title_buffer, &text.status_buffer, &text.prompt_buffer})
    b->set_metrics(editor_chrome_metrics(scale));
  for (Buffer& b : text.caption_glyphs) b.set_metrics(editor_chrome_metrics(scale));
  for (Buffer& b : text.button_labels) b.set_metrics(editor_chrome_metrics(scale));
}

void set_static_texts(EditorText& text, FontSystem& fonts, std::string_view family) {
  const Attrs attrs = family_attrs(family);
  for (std::size_t i = 0; i < text.caption_glyphs.size(); ++i) {
    set_shaped(fonts, text.caption_glyphs[i], kCaptionGlyphs[i], attrs);
  }
  // The prompt buffer starts with the unsaved-changes question.
  set_shaped(fonts, text.prompt_buffer,
             prompt_question(PromptKind::UnsavedChanges, DiskChange::None), attrs);
  for (std::size_t i = 0; i < text.button_labels.size(); ++i) {
    set_shaped(fonts, text.button_labels[i], kButtonLabels[i], attrs);
  }
}

// The gutter is measured on a row of zeros as wide as the line count's digits, at least two, and
// zero lines count as one. For example, 7 lines measure "00" and 1234 lines measure "0000". The
// result is that width plus the scaled padding, rounded.
float gutter_width(const EditorState& e, EditorText& text, FontSystem& fonts,
                   std::string_view family) {
  const std::size_t n = std::max<std::size_t>(e.document.edit_cursor().buffer().line_count(), 1);
  const std::size_t digits = std::max<std::size_t>(std::to_string(n).size(), 2);
  set_shaped(fonts, text.gutter_buffer, std::string(digits, '0'), family_attrs(family));
  return std::round(kEditorMetrics.gutter_padding * e.scale +
                    text.gutter_buffer.first_line_width());
}

}  // namespace tolvan
