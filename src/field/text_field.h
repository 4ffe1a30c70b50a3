#pragma once
// A text input of the Git window (the commit message and the dialog input): a
// thin model over an edit cursor, without undo. Whether Enter makes a new line is the
// window's decision, not the field's.
#include <cstdint>
#include <string>
#include <string_view>

#include "text/text.h"

namespace tolvan {

class TextField {
 public:
  // An empty field whose buffer has these metrics; the creator and the drawing
  // code set the metrics and size later, the field never changes them.
  TextField(Metrics metrics, std::string font_family);

  EditCursor& edit_cursor() { return edit_cursor_; }
  const EditCursor& edit_cursor() const { return edit_cursor_; }
  Buffer& buffer() { return edit_cursor_.buffer(); }
  const Buffer& buffer() const { return edit_cursor_.buffer(); }

  const std::string& font_family() const { return font_family_; }
  // Normal weight and style in the field's family, no colour.
  Attrs default_attrs() const;
  // The whole text, lines joined by "\n".
  std::string text() const { return buffer_text(edit_cursor_); }

  // Replaces the text (default attributes), drops the selection and puts the
  // cursor at the start.
  void set_text(FontSystem& fonts, std::string_view text);
  // A new family sets the text again in it (so the caret returns to the start);
  // the current family changes nothing.
  void set_font_family(FontSystem& fonts, std::string_view family);
  void apply_action(FontSystem& fonts, const Action& action);
  // Without shift the selection is dropped first; with shift a selection is
  // anchored at the cursor unless one exists, so repeated shift-motions extend it.
  void motion(FontSystem& fonts, Motion motion, bool shift);
  void click(FontSystem& fonts, std::int32_t x, std::int32_t y);
  void double_click(FontSystem& fonts, std::int32_t x, std::int32_t y);
  void scroll_lines(FontSystem& fonts, float lines);
  // Replaces the selection, if any, with `text` (in the line's attributes); the
  // cursor ends after it.
  void insert_text(FontSystem& fonts, std::string_view text);
  // Anchor at the start, cursor at the end of the last line. Does not shape.
  void select_all();

 private:
  EditCursor edit_cursor_;
  std::string font_family_;
};

}  // namespace tolvan
