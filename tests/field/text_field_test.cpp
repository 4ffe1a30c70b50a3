#include "field/text_field.h"

#include <gtest/gtest.h>

#include "support/fixed_fonts.h"
#include "support/marked_text.h"

namespace tolvan {
namespace {

using testing::fixed_fonts;
using testing::render_marked;

TextField field_with(std::string_view text) {
  TextField f(testing::kMetrics, "JetBrains Mono");
  f.set_text(fixed_fonts(), text);
  return f;
}

TEST(TextField, SetTextResetsCursorAndSelection) {
  TextField f = field_with("old");
  f.motion(fixed_fonts(), Motion::End, true);
  f.set_text(fixed_fonts(), "new\r\ntext");
  EXPECT_EQ(render_marked(f.edit_cursor()), "|new\ntext");
  EXPECT_EQ(f.text(), "new\ntext");
  EXPECT_EQ(f.buffer().lines()[1].attrs(), AttrsList(f.default_attrs()));
}

TEST(TextField, SetFontFamily) {
  TextField f = field_with("ab\ncd");
  f.motion(fixed_fonts(), Motion::Right, false);
  f.motion(fixed_fonts(), Motion::Right, true);
  // The same name keeps caret and selection.
  f.set_font_family(fixed_fonts(), "JetBrains Mono");
  EXPECT_EQ(render_marked(f.edit_cursor()), "a[b|]\ncd");
  // A new name keeps the text, in the new family, and puts the caret at the start.
  f.set_font_family(fixed_fonts(), "DejaVu Sans");
  EXPECT_EQ(render_marked(f.edit_cursor()), "|ab\ncd");
  EXPECT_EQ(f.font_family(), "DejaVu Sans");
  EXPECT_EQ(f.buffer().lines()[0].attrs().defaults().family, "DejaVu Sans");
}

TEST(TextField, MotionsWithAndWithoutShift) {
  struct Case {
    const char* text;
    std::vector<std::pair<Motion, bool>> motions;
    const char* want;
  };
  const Case cases[] = {
      // Shift twice keeps the first anchor.
      {"abcd", {{Motion::Right, false}, {Motion::Right, true}, {Motion::Right, true}}, "a[bc|]d"},
      // A plain motion drops the selection.
      {"abcd", {{Motion::End, true}, {Motion::Left, false}}, "abc|d"},
      // Shift back across the anchor.
      {"abcd", {{Motion::Right, false}, {Motion::Right, true}, {Motion::Home, true}}, "[|a]bcd"},
      {"ab\ncd", {{Motion::Down, true}, {Motion::End, true}}, "[ab\ncd|]"},
  };
  for (const Case& c : cases) {
    TextField f = field_with(c.text);
    for (auto [m, shift] : c.motions) f.motion(fixed_fonts(), m, shift);
    EXPECT_EQ(render_marked(f.edit_cursor()), c.want) << c.text;
  }
}

TEST(TextField, InsertTextReplacesTheSelection) {
  struct Case {
    const char* text;
    int selected;  // characters selected from the start with shift-Right
    const char* insert;
    const char* want;
  };
  const Case cases[] = {
      {"abc", 2, "X", "X|c"},
      {"abc", 2, "", "|c"},
      {"abc", 0, "1\n2", "1\n2|abc"},
      {"", 0, "\xE2\x82\xAC", "\xE2\x82\xAC|"},
      // Bytes that are not UTF-8 become U+FFFD: they never join the text's own.
      {"\xA9", 0, "\xC3", "\xEF\xBF\xBD|\xA9"},
  };
  for (const Case& c : cases) {
    TextField f = field_with(c.text);
    for (int i = 0; i < c.selected; ++i) f.motion(fixed_fonts(), Motion::Right, true);
    f.insert_text(fixed_fonts(), c.insert);
    EXPECT_EQ(render_marked(f.edit_cursor()), c.want) << c.text << " + " << c.insert;
  }
}

TEST(TextField, SelectAll) {
  TextField f = field_with("ab\ncde");
  f.select_all();
  EXPECT_EQ(render_marked(f.edit_cursor()), "[ab\ncde|]");
  EXPECT_EQ(f.edit_cursor().copy_selection(), "ab\ncde");
  // An empty field: anchor and cursor both at the start, nothing selected.
  TextField empty = field_with("");
  empty.select_all();
  EXPECT_EQ(empty.edit_cursor().selection(), (Selection{SelectionKind::Normal, {0, 0}}));
  EXPECT_EQ(empty.edit_cursor().cursor(), (Cursor{0, 0}));
  EXPECT_EQ(empty.edit_cursor().selection_bounds(), std::nullopt);
}

TEST(TextField, PointerAndScroll) {
  TextField f = field_with("foo bar\nb\nc\nd");
  f.buffer().set_size(100, 40);
  f.click(fixed_fonts(), 31, 5);
  EXPECT_EQ(f.edit_cursor().cursor(), (Cursor{0, 3}));
  f.double_click(fixed_fonts(), 55, 5);
  EXPECT_EQ(f.edit_cursor().copy_selection(), "bar");
  f.scroll_lines(fixed_fonts(), 1.5f);
  EXPECT_EQ(f.buffer().scroll(), (Scroll{1, 10}));
  f.scroll_lines(fixed_fonts(), -10);
  EXPECT_EQ(f.buffer().scroll(), (Scroll{0, 0}));
}

TEST(TextField, EditingKeepsTheCaretInAOneRowField) {
  // The dialog input is one row high: text typed past its width wraps, and the
  // view follows the caret onto the new row.
  TextField f = field_with("");
  f.buffer().set_size(50, 20);
  f.insert_text(fixed_fonts(), "hello world");
  EXPECT_EQ(f.buffer().scroll(), (Scroll{0, 20}));
  ASSERT_TRUE(f.edit_cursor().cursor_position());
  EXPECT_EQ(f.edit_cursor().cursor_position()->second, 0.0f);
  f.motion(fixed_fonts(), Motion::Home, false);
  EXPECT_EQ(f.buffer().scroll(), (Scroll{0, 0}));
}

}  // namespace
}  // namespace tolvan
