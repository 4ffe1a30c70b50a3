#include "field/text_field.h"

namespace tolvan {

TextField::TextField(Metrics metrics, std::string font_family)
    : editor_(Buffer(metrics)), font_family_(std::move(font_family)) {
  editor_.buffer().set_text("", default_attrs());
}

Attrs TextField::default_attrs() const {
  Attrs a;
  a.family = font_family_;
  return a;
}

void TextField::set_text(FontSystem& fonts, std::string_view text) {
  editor_.buffer().set_text(text, default_attrs());
  editor_.set_selection({});
  editor_.set_cursor({0, 0});
  editor_.shape_as_needed(fonts);
}

void TextField::set_font_family(FontSystem& fonts, std::string_view family) {
  if (family == font_family_) return;
  font_family_ = family;
  set_text(fonts, buffer_text(editor_));
}

void TextField::apply_action(FontSystem& fonts, const Action& action) {
  editor_.action(fonts, action);
  editor_.shape_as_needed(fonts);
}

void TextField::motion(FontSystem& fonts, Motion motion, bool shift) {
  if (!shift) {
    editor_.set_selection({});
  } else if (editor_.selection().kind == SelectionKind::None) {
    editor_.set_selection({SelectionKind::Normal, editor_.cursor()});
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
  apply_action(fonts, Action::scroll(lines * editor_.buffer().metrics().line_height));
}

void TextField::insert_text(FontSystem& fonts, std::string_view text) {
  editor_.delete_selection();
  editor_.insert_string(text);
  editor_.shape_as_needed(fonts);
}

void TextField::select_all() {
  const auto& lines = editor_.buffer().lines();
  editor_.set_selection({SelectionKind::Normal, Cursor{0, 0}});
  editor_.set_cursor({lines.size() - 1, lines.back().text().size()});
}

}  // namespace tolvan
