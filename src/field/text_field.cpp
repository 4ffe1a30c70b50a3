/*
 * Wraps an edit cursor as a single-field editor: every edit, motion, click or scroll goes through
 * the cursor and is then reshaped with the given FontSystem, so layout follows the text. The
 * field's family is the one state beyond the cursor, and default_attrs carries it into each
 * replacement text.
 */
#include "field/text_field.h"

namespace tolvan {

TextField::TextField(Metrics metrics, std::string font_family)
    : edit_cursor_(Buffer(metrics)), font_family_(std::move(font_family)) {
  // Gives the empty buffer the field's family before anything is typed.
  edit_cursor_.buffer().set_text("", default_attrs());
}

Attrs TextField::default_attrs() const {
  Attrs a;
  a.family = font_family_;
  return a;
}

void TextField::set_text(FontSystem& fonts, std::string_view text) {
  edit_cursor_.buffer().set_text(text, default_attrs());
  edit_cursor_.set_selection({});
  edit_cursor_.set_cursor({0, 0});
  edit_cursor_.shape_as_needed(fonts);
}

void TextField::set_font_family(FontSystem& fonts, std::string_view family) {
  if (family == font_family_) return;
  // Assigned before set_text, so default_attrs inside it already gives the new family.
  font_family_ = family;
  set_text(fonts, buffer_text(edit_cursor_));
}

void TextField::apply_action(FontSystem& fonts, const Action& action) {
  edit_cursor_.action(fonts, action);
  edit_cursor_.shape_as_needed(fonts);
}

void TextField::motion(FontSystem& fonts, Motion motion, bool shift) {
  if (!shift) {
    edit_cursor_.set_selection({});
  } else if (edit_cursor_.selection().kind == SelectionKind::None) {
    // Anchors at the pre-move position, so the move below stretches the selection from there.
    edit_cursor_.set_selection({SelectionKind::Normal, edit_cursor_.cursor()});
  }
  apply_action(fonts, Action::move(motion));
}

void TextField::click(FontSystem& fonts, std::int32_t x, std::int32_t y) {
  apply_action(fonts, Action::click(x, y));
}

void TextField::double_click(FontSystem& fonts, std::int32_t x, std::int32_t y) {
  apply_action(fonts, Action::double_click(x, y));
}

void TextField::scroll_lines(FontSystem& fonts, float lines) {
  // Converts lines to pixels: 3 lines at a line height of 20 scroll by 60.
  apply_action(fonts, Action::scroll(lines * edit_cursor_.buffer().metrics().line_height));
}

void TextField::insert_text(FontSystem& fonts, std::string_view text) {
  // Deleting first makes typing or pasting replace the selected text.
  edit_cursor_.delete_selection();
  edit_cursor_.insert_string(text);
  edit_cursor_.shape_as_needed(fonts);
}

void TextField::select_all() {
  const auto& lines = edit_cursor_.buffer().lines();
  edit_cursor_.set_selection({SelectionKind::Normal, Cursor{0, 0}});
  // Assumes the buffer holds at least one line, as lines.back() needs.
  edit_cursor_.set_cursor({lines.size() - 1, lines.back().text().size()});
}

}  // namespace tolvan
