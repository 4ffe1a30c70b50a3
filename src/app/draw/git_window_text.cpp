/*
 * Builds and rescales the Git window's text buffers. for_each_buffer walks the fixed buffers with
 * each one's line height, so the constructor and set_git_text_scale give a buffer the same
 * metrics. The constructor then sets the fixed glyphs and banner labels, and GitWindowUiFont sets
 * again those of them that are in the UI font. Tab titles and the two fields lie outside the walk
 * and are handled on their own.
 */
#include "app/draw/git_window_text.h"

#include <functional>
#include <utility>

#include "platform/unicode.h"

namespace tolvan {
namespace {

// Family of the glyphs that must not change with the user's UI font: the new-tab and stage signs
// and the graph nodes.
constexpr std::string_view kMono = "JetBrains Mono";

// Visits every fixed buffer with its line height (logical px), in the order the
// buffers are listed in GitWindowText.
void for_each_buffer(GitWindowText& t, const std::function<void(Buffer&, float)>& visit) {
  visit(t.new_tab_glyph, kLabelLineHeight);
  for (Buffer& b : t.caption_glyphs) visit(b, kLabelLineHeight);
  for (Buffer& b : t.toolbar_labels) visit(b, kLabelLineHeight);
  for (Buffer& b : t.view_labels) visit(b, kLabelLineHeight);
  visit(t.side_panel_text, kListLineHeight);
  visit(t.empty_state_text, kLabelLineHeight);
  for (Buffer& b : t.history_headers) visit(b, kLabelLineHeight);
  for (Buffer& b : t.history_columns) visit(b, kListLineHeight);
  for (Buffer& b : t.picker_columns) visit(b, kListLineHeight);
  // One line height per dialog buffer by index: title and message are labels, option and choice
  // labels are dialog rows, OK and Cancel are labels. Its size must match dialog_texts, since i
  // indexes both.
  constexpr std::array<float, 6> kDialogLines = {kLabelLineHeight,     kLabelLineHeight,
                                                 kDialogRowLineHeight, kDialogRowLineHeight,
                                                 kLabelLineHeight,     kLabelLineHeight};
  for (std::size_t i = 0; i < t.dialog_texts.size(); ++i) visit(t.dialog_texts[i], kDialogLines[i]);
  for (Buffer& b : t.badge_texts) visit(b, kLabelLineHeight);
  visit(t.status_text, kLabelLineHeight);
  for (Buffer& b : t.update_texts) visit(b, kLabelLineHeight);
  for (Buffer& b : t.file_texts) visit(b, kListLineHeight);
  for (Buffer& b : t.file_status_labels) visit(b, kLabelLineHeight);
  for (Buffer& b : t.stage_glyphs) visit(b, kLabelLineHeight);
  visit(t.menu_text, kMenuLineHeight);
  for (Buffer& b : t.node_glyphs) visit(b, kListLineHeight);
}

}  // namespace

Metrics git_text_metrics(float line_height, float scale) {
  // Both numbers are logical px times scale: at scale 1.5 a list buffer gets 19.5 px type on 33 px
  // lines.
  return Metrics{kUiFontSize * scale, line_height * scale};
}

void set_label_text(Buffer& buffer, FontSystem& fonts, std::string_view text,
                    std::string_view family) {
  Attrs attrs;
  attrs.family = std::string(family);
  // Names from git keep their bytes until here; what is drawn is valid UTF-8.
  if (is_valid_utf8(text)) {
    buffer.set_text(text, attrs);
  } else {
    buffer.set_text(utf8_lossy(text), attrs);
  }
  buffer.shape_until_scroll(fonts);
}

GitWindowText::GitWindowText(FontSystem fonts, std::string_view ui_font, float scale)
    : font_system(std::move(fonts)),
      commit_field(git_text_metrics(kLabelLineHeight, scale), std::string(ui_font)),
      dialog_input(git_text_metrics(kLabelLineHeight, scale), std::string(ui_font)) {
  // Metrics are set before the empty text, so the empty line is shaped at this scale.
  for_each_buffer(*this, [&](Buffer& b, float line_height) {
    b.set_metrics(git_text_metrics(line_height, scale));
    // Empty buffers still carry the UI font, so a later measure of an unset
    // label is that of an empty line in the right face.
    set_label_text(b, font_system, "", ui_font);
  });
  set_label_text(new_tab_glyph, font_system, "+", kMono);
  const std::array<std::string_view, 3> captions = {"–", "□", "✕"};
  for (std::size_t i = 0; i < captions.size(); ++i)
    set_label_text(caption_glyphs[i], font_system, captions[i], ui_font);
  // update_texts[0], the version line, stays empty here; only the two button labels are fixed.
  set_label_text(update_texts[1], font_system, "Take me there", ui_font);
  set_label_text(update_texts[2], font_system, "Close", ui_font);
  set_label_text(stage_glyphs[0], font_system, "+", kMono);
  set_label_text(stage_glyphs[1], font_system, "-", kMono);
  set_label_text(node_glyphs[0], font_system, "●", kMono);
  set_label_text(node_glyphs[1], font_system, "•", kMono);
}

void set_git_text_scale(GitWindowText& text, float scale) {
  for_each_buffer(text, [&](Buffer& b, float line_height) {
    b.set_metrics(git_text_metrics(line_height, scale));
    // Each buffer keeps its text and is shaped again at the new size.
    b.shape_until_scroll(text.font_system);
  });
  // Tab titles are not in for_each_buffer, as their count follows the tabs, so they are rescaled
  // here.
  for (Buffer& b : text.tab_title_buffers) {
    b.set_metrics(git_text_metrics(kLabelLineHeight, scale));
    b.shape_until_scroll(text.font_system);
  }
  for (TextField* field : {&text.commit_field, &text.dialog_input}) {
    field->buffer().set_metrics(git_text_metrics(kLabelLineHeight, scale));
    field->buffer().shape_until_scroll(text.font_system);
  }
}

void GitWindowUiFont::set_ui_font(std::string_view family) {
  // Only the captions and the banner's two button labels are set again; the kMono glyphs keep
  // their family.
  FontSystem& fonts = text_.font_system;
  const std::array<std::string_view, 3> captions = {"–", "□", "✕"};
  for (std::size_t i = 0; i < captions.size(); ++i)
    set_label_text(text_.caption_glyphs[i], fonts, captions[i], family);
  set_label_text(text_.update_texts[1], fonts, "Take me there", family);
  set_label_text(text_.update_texts[2], fonts, "Close", family);
  text_.commit_field.set_font_family(fonts, family);
  text_.dialog_input.set_font_family(fonts, family);
}

}  // namespace tolvan
