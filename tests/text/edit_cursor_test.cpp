/*
 * Checks EditCursor by building an editor from marked text, running one or more actions with the
 * fixed test fonts, and comparing the marked rendering afterwards. The tests cover cursor motions,
 * including over bytes that are not UTF-8, then editing and indentation, pointer actions, copying
 * and deleting selections, attribute spans that follow edits, scrolling, and change records. Each
 * change record, once reversed, must undo its edits exactly, and applied as it is, must redo them.
 */
#include "text/edit_cursor.h"

#include <gtest/gtest.h>

#include "text/text_fixture.h"

namespace tolvan {
namespace {

using testing::fixed_fonts;
using testing::make_editor;
using testing::render_marked;

// In the strings the cases use, "|" is the cursor and "^" the selection anchor; the rendered text
// after an action also brackets a selection that is still held.
struct ActionCase {
  const char* before;
  Action action;
  const char* after;
};

// Each case gets a fresh editor, so no cursor, selection or scroll carries over from one case to
// the next.
void run_cases(std::initializer_list<ActionCase> cases) {
  for (const ActionCase& c : cases) {
    EditCursor editor = make_editor(c.before);
    editor.action(fixed_fonts(), c.action);
    EXPECT_EQ(render_marked(editor), c.after) << "from " << c.before;
  }
}

// Left at a line's start crosses the line end to the previous line's end, Right does the reverse,
// and both stop at the buffer edges; the two-byte é is stepped over in one move.
TEST(EditCursor, CharacterAndLineMotions) {
  run_cases({
      {"ab|c", Action::move(Motion::Left), "a|bc"},
      {"|abc", Action::move(Motion::Left), "|abc"},
      {"ab\n|cd", Action::move(Motion::Left), "ab|\ncd"},
      {"a\xC3\xA9|b", Action::move(Motion::Left),
       "a|\xC3\xA9"
       "b"},
      {"a|\xC3\xA9"
       "b",
       Action::move(Motion::Right), "a\xC3\xA9|b"},
      {"ab|\ncd", Action::move(Motion::Right), "ab\n|cd"},
      {"ab\ncd|", Action::move(Motion::Right), "ab\ncd|"},
      {"ab|c", Action::move(Motion::Home), "|abc"},
      {"a|bc", Action::move(Motion::End), "abc|"},
      {"a\n|\nb", Action::move(Motion::Left), "a|\n\nb"},
      {"a\n|\nb", Action::move(Motion::Right), "a\n\n|b"},
      {"ab\nc|d", Action::move(Motion::BufferStart), "|ab\ncd"},
      {"a|b\ncd", Action::move(Motion::BufferEnd), "ab\ncd|"},
  });
}

// Text that is not UTF-8 (set directly by the buffer's owner) is drawn with one
// replacement character per broken sequence; the cursor steps and deletes by
// those same characters, so it never lands where nothing is drawn.
TEST(EditCursor, BytesThatAreNotUtf8AreOneCharacterPerBrokenSequence) {
  // "\xC3\xA9\xA9" is é plus a stray byte, so Left from the end moves back one byte only;
  // "\xE2\x82" is a cut-off three-byte sequence and counts as one character, so Right crosses both
  // bytes at once.
  run_cases({
      {"a\xA5|", Action::move(Motion::Left), "a|\xA5"},
      {"|\xA5\xA5", Action::move(Motion::Right), "\xA5|\xA5"},
      {"\xC3\xA9\xA9|x", Action::move(Motion::Left), "\xC3\xA9|\xA9x"},
      {"|\xE2\x82x", Action::move(Motion::Right), "\xE2\x82|x"},
      {"\xE2\x82|x", Action::move(Motion::Left), "|\xE2\x82x"},
      {"a\xA5|b", Action::backspace(), "a|b"},
      {"|\xA5\xA5", Action::del(), "|\xA5"},
      {"\xA5|", Action::insert('a'),
       "\xA5"
       "a|"},
  });
}

// PreviousWord goes to a word's start and NextWord to its end, a "." ends a word, and a line end
// is a stop of its own; blanks between words are skipped ("a  |b" goes back to "a"), and é counts
// as a word character.
TEST(EditCursor, WordMotions) {
  run_cases({
      {"foo bar|", Action::move(Motion::PreviousWord), "foo |bar"},
      {"foo |bar", Action::move(Motion::PreviousWord), "|foo bar"},
      {"foo.bar|", Action::move(Motion::PreviousWord), "foo.|bar"},
      {"foo\n|bar", Action::move(Motion::PreviousWord), "foo|\nbar"},
      {"|foo bar", Action::move(Motion::NextWord), "foo| bar"},
      {"foo| bar", Action::move(Motion::NextWord), "foo bar|"},
      {"foo|\nbar", Action::move(Motion::NextWord), "foo\n|bar"},
      {"a\n\n|b", Action::move(Motion::PreviousWord), "a\n|\nb"},
      {"a  |\nb", Action::move(Motion::NextWord), "a  \n|b"},
      {"a  |b", Action::move(Motion::PreviousWord), "|a  b"},
      {"|\xC3\xA9t\xC3\xA9 x", Action::move(Motion::NextWord), "\xC3\xA9t\xC3\xA9| x"},
  });
}

// Each vertical case moves by one row; with no row left in that direction the cursor goes to the
// buffer's start or end instead of staying put.
TEST(EditCursor, VerticalMotions) {
  run_cases({
      {"ab\nc|d", Action::move(Motion::Up), "a|b\ncd"},
      {"a|b\ncd", Action::move(Motion::Down), "ab\nc|d"},
      {"abc|\nd", Action::move(Motion::Down), "abc\nd|"},
      // The first row goes to the start, the last row to the end.
      {"a|b\ncd", Action::move(Motion::Up), "|ab\ncd"},
      {"ab\nc|d", Action::move(Motion::Down), "ab\ncd|"},
      // Without a height a page is the whole text.
      {"ab\nc|d", Action::move(Motion::PageUp), "|ab\ncd"},
      {"a|b\ncd", Action::move(Motion::PageDown), "ab\ncd|"},
  });
}

// Going up through the empty line puts the cursor at column 0 there, yet the next Up returns to
// column 2: the column from before is kept while the cursor moves up and down.
TEST(EditCursor, UpAndDownKeepTheColumnAcrossShortLines) {
  EditCursor editor = make_editor("abc\n\nab|c");
  editor.action(fixed_fonts(), Action::move(Motion::Up));
  EXPECT_EQ(render_marked(editor), "abc\n|\nabc");
  editor.action(fixed_fonts(), Action::move(Motion::Up));
  EXPECT_EQ(render_marked(editor), "ab|c\n\nabc");
}

TEST(EditCursor, PageMotionsMoveByTheViewHeight) {
  EditCursor editor = make_editor("a\nb\nc\nd|\ne");
  editor.buffer().set_size(100, 40);  // two rows
  editor.action(fixed_fonts(), Action::move(Motion::PageUp));
  EXPECT_EQ(render_marked(editor), "a\nb|\nc\nd\ne");
  editor.action(fixed_fonts(), Action::move(Motion::PageDown));
  EXPECT_EQ(render_marked(editor), "a\nb\nc\nd|\ne");
}

// The rows must be shaped at the new width before moving, or Up would see one unwrapped row;
// column 2 of "world" maps to x 20, which is after "he" in "hello ".
TEST(EditCursor, UpAndDownFollowWrappedRows) {
  EditCursor editor = make_editor("hello wo|rld");
  editor.buffer().set_size(50, std::nullopt);  // rows "hello " and "world"
  editor.shape_as_needed(fixed_fonts());
  editor.action(fixed_fonts(), Action::move(Motion::Up));
  EXPECT_EQ(render_marked(editor), "he|llo world");
  editor.action(fixed_fonts(), Action::move(Motion::Down));
  EXPECT_EQ(render_marked(editor), "hello wo|rld");
}

// With a selection ("^" to "|"), inserting or Enter replaces it and Backspace or Delete removes
// only it; Escape drops the selection and leaves the cursor. Backspace at a line's start and
// Delete at its end join the two lines.
TEST(EditCursor, EditingActions) {
  run_cases({
      {"^ab|c", Action::escape(), "ab|c"},
      {"a|b", Action::insert('x'), "ax|b"},
      {"a|", Action::insert(U'\u00E9'), "a\xC3\xA9|"},
      {"^ab|c", Action::insert('x'), "x|c"},
      {"ab|cd", Action::enter(), "ab\n|cd"},
      {"a^bc|d", Action::enter(), "a\n|d"},
      {"ab|c", Action::backspace(), "a|c"},
      {"ab\n|cd", Action::backspace(), "ab|cd"},
      {"|ab", Action::backspace(), "|ab"},
      {"a\n|\nb", Action::backspace(), "a|\nb"},
      {"a\n|\nb", Action::del(), "a\n|b"},
      {"|", Action::enter(), "\n|"},
      {"ab\n|", Action::insert('x'), "ab\nx|"},
      {"a\xC3\xA9|", Action::backspace(), "a|"},
      {"a^b\nc|d", Action::backspace(), "a|d"},
      {"a|bc", Action::del(), "a|c"},
      {"ab|\ncd", Action::del(), "ab|cd"},
      {"ab\ncd|", Action::del(), "ab\ncd|"},
      {"a|\xC3\xA9"
       "b",
       Action::del(), "a|b"},
      {"|a^bc", Action::del(), "|bc"},
  });
}

// Without a selection, indent pads to the next stop of four columns ("ab" at column 2 gets two
// spaces). With one, each line it covers gets four spaces. Unindent takes the indent back to the
// previous stop, 6 spaces to 4 or 4 to 0, and a tab goes whole.
TEST(EditCursor, IndentAndUnindent) {
  run_cases({
      {"ab|", Action::indent(), "ab  |"},
      {"|ab", Action::indent(), "    |ab"},
      {"  |ab", Action::indent(), "    |ab"},
      {"^ab\ncd|", Action::indent(), "    [ab\n    cd|]"},
      // A selection ending at a line's start leaves that line alone.
      {"^ab\n|cd", Action::indent(), "    [ab\n|]cd"},
      {"      a|b", Action::unindent(), "    a|b"},
      {"    a|b", Action::unindent(), "a|b"},
      {"  |ab", Action::unindent(), "|ab"},
      {" | ab", Action::unindent(), "|ab"},
      {"\tab|", Action::unindent(), "ab|"},
      {"ab|", Action::unindent(), "ab|"},
      {"^    ab\n  cd|", Action::unindent(), "[ab\ncd|]"},
  });
}

// With 10 px characters, "g" on row 1 spans x 20 to 30, so x 21 lands before it and x 29 after it.
// A click past either edge clamps to the nearest line end or row. A double click selects the word
// under it, or the run of blanks between words, and a drag extends a selection from the cursor.
TEST(EditCursor, PointerActions) {
  // Every character is 10 px wide and every row 20 px high.
  run_cases({
      {"|abcd\nefgh", Action::click(21, 25), "abcd\nef|gh"},  // left half of "g"
      {"|abcd\nefgh", Action::click(29, 25), "abcd\nefg|h"},  // right half of "g"
      {"|abcd\nefgh", Action::click(500, 5), "abcd|\nefgh"},
      {"|abcd\nefgh", Action::click(-5, 500), "abcd\n|efgh"},
      {"^ab|cd", Action::click(1, 1), "|abcd"},
      {"|foo bar baz", Action::double_click(45, 5), "foo [bar|] baz"},
      {"|foo bar baz", Action::double_click(68, 5), "foo [bar|] baz"},
      {"|foo  bar", Action::double_click(35, 5), "foo[  |]bar"},
      {"a|bcd", Action::drag(34, 5), "a[bc|]d"},
  });
}

// Once a double click has selected "bar", a drag that ends inside "baz" takes in all of "baz", as
// the copied text shows.
TEST(EditCursor, DragAfterDoubleClickExtendsByWords) {
  EditCursor editor = make_editor("|foo bar baz");
  editor.action(fixed_fonts(), Action::double_click(45, 5));
  editor.action(fixed_fonts(), Action::drag(95, 5));
  EXPECT_EQ(render_marked(editor), "foo [bar ba|z]");
  EXPECT_EQ(editor.copy_selection(), "bar baz");
}

// A reversed selection copies and deletes the same text. With no selection, or an empty one,
// nothing is copied or deleted and delete_selection returns false. After a delete no selection
// remains.
TEST(EditCursor, CopyAndDeleteSelection) {
  struct Case {
    const char* before;
    std::optional<std::string> copied;
    const char* after_delete;
  };
  const Case cases[] = {
      {"a^bc|d", "bc", "a|d"},           {"a|bc^d", "bc", "a|d"},
      {"a^b\ncd|", "b\ncd", "a|"},       {"ab|cd", std::nullopt, "ab|cd"},
      {"ab^|cd", std::nullopt, "ab|cd"},  // an empty selection
  };
  for (const Case& c : cases) {
    EditCursor editor = make_editor(c.before);
    EXPECT_EQ(editor.copy_selection(), c.copied) << c.before;
    EXPECT_EQ(editor.delete_selection(), c.copied.has_value()) << c.before;
    EXPECT_EQ(render_marked(editor), c.after_delete) << c.before;
    EXPECT_EQ(editor.selection().kind, SelectionKind::None) << c.before;
  }
}

// The CR LF and LF from the inserted text stay on the lines they end. The red "XY" span moves with
// its bytes to the last line, "3XY", at [1, 3), and the inserted text carries no span.
TEST(EditCursor, InsertStringSplitsLinesAndKeepsSpansAfterTheCursor) {
  const Attrs red = Attrs{}.with_color(0xFFFF0000);
  Buffer buffer(testing::kMetrics);
  buffer.set_text("abXY", Attrs{});
  auto list = buffer.lines()[0].attrs();
  list.add_span(2, 4, red);
  buffer.lines()[0].set_attrs(list);
  EditCursor editor(std::move(buffer));
  editor.set_cursor({0, 2});
  editor.insert_string("1\r\n2\n3");
  EXPECT_EQ(render_marked(editor), "ab1\n2\n3|XY");
  const auto& lines = editor.buffer().lines();
  EXPECT_EQ(lines[0].ending(), LineEnding::CrLf);
  EXPECT_EQ(lines[1].ending(), LineEnding::Lf);
  EXPECT_EQ(lines[2].ending(), LineEnding::None);
  EXPECT_TRUE(lines[0].attrs().spans().empty());
  ASSERT_EQ(lines[2].attrs().spans().size(), 1u);
  EXPECT_EQ(lines[2].attrs().spans()[0], (AttrsSpan{1, 3, red}));
}

// Enter at byte 3, inside red [2, 4), splits the span across the new line end as [2, 3) and [0,
// 1); Backspace joins the lines and the span again.
TEST(EditCursor, SpansFollowTheirTextAcrossLineSplitsAndJoins) {
  const Attrs red = Attrs{}.with_color(0xFFFF0000);
  Buffer buffer(testing::kMetrics);
  buffer.set_text("abXYcd", Attrs{});
  auto list = buffer.lines()[0].attrs();
  list.add_span(2, 4, red);
  buffer.lines()[0].set_attrs(list);
  EditCursor editor(std::move(buffer));
  editor.set_cursor({0, 3});
  const auto spans = [&](std::size_t line) {
    return editor.buffer().lines()[line].attrs().spans();
  };

  editor.action(fixed_fonts(), Action::enter());
  ASSERT_EQ(editor.buffer().line_count(), 2u);
  EXPECT_EQ(spans(0), (std::vector<AttrsSpan>{{2, 3, red}}));
  EXPECT_EQ(spans(1), (std::vector<AttrsSpan>{{0, 1, red}}));

  editor.action(fixed_fonts(), Action::backspace());
  EXPECT_EQ(spans(0), (std::vector<AttrsSpan>{{2, 4, red}}));

  editor.set_cursor({0, 1});
  editor.action(fixed_fonts(), Action::del());  // "aXYcd": the span moves left
  EXPECT_EQ(spans(0), (std::vector<AttrsSpan>{{1, 3, red}}));
  editor.action(fixed_fonts(), Action::insert('z'));  // typed text takes the defaults
  EXPECT_EQ(spans(0), (std::vector<AttrsSpan>{{2, 4, red}}));
  editor.set_cursor({0, 3});
  editor.action(fixed_fonts(), Action::insert('q'));  // inside the span: split around it
  EXPECT_EQ(spans(0), (std::vector<AttrsSpan>{{2, 3, red}, {4, 5, red}}));
}

TEST(EditCursor, TextReplacedUnderTheEditorIsSafeToEdit) {
  EditCursor editor = testing::make_editor("abc\ndef\ngh^i|");
  editor.buffer().set_text("x", Attrs{});
  EXPECT_EQ(editor.selection_bounds(), std::nullopt);
  // Up and then typing run on the one-line text without reaching the lines that were replaced.
  editor.action(fixed_fonts(), Action::move(Motion::Up));
  editor.action(fixed_fonts(), Action::insert('y'));
  EXPECT_EQ(render_marked(editor), "y|");  // the clamped selection held the "x"
}

TEST(EditCursor, ScrollByPixelsClamps) {
  struct Case {
    float pixels;
    Scroll want;
  };
  // Five lines of 20 px in a view of 40 px: the furthest scroll is 60 px.
  const Case cases[] = {
      {30, {1, 10}}, {60, {3, 0}}, {1000, {3, 0}}, {-5, {0, 0}}, {std::nanf(""), {0, 0}},
  };
  for (const Case& c : cases) {
    EditCursor editor = make_editor("|a\nb\nc\nd\ne");
    editor.buffer().set_size(100, 40);
    editor.action(fixed_fonts(), Action::scroll(c.pixels));
    EXPECT_EQ(editor.buffer().scroll(), c.want) << c.pixels;
  }
}

TEST(EditCursor, CursorMovesScrollItIntoView) {
  EditCursor editor = make_editor("|a\nb\nc\nd\ne");
  editor.buffer().set_size(100, 40);
  editor.action(fixed_fonts(), Action::move(Motion::BufferEnd));
  editor.shape_as_needed(fixed_fonts());
  EXPECT_EQ(editor.buffer().scroll(), (Scroll{3, 0}));
  EXPECT_EQ(editor.cursor_position(), std::make_pair(10.0f, 20.0f));
  editor.action(fixed_fonts(), Action::move(Motion::BufferStart));
  editor.shape_as_needed(fixed_fonts());
  EXPECT_EQ(editor.buffer().scroll(), (Scroll{0, 0}));
  // A scroll alone leaves the cursor out of view, with no position.
  editor.action(fixed_fonts(), Action::scroll(60));
  editor.shape_as_needed(fixed_fonts());
  EXPECT_EQ(editor.buffer().scroll(), (Scroll{3, 0}));
  EXPECT_EQ(editor.cursor_position(), std::nullopt);
}

TEST(EditCursor, AnEditFollowsTheCursorWhenTheScrolledLineShrank) {
  // One row in view, scrolled to the third row of a wrapped line; Enter at its
  // start leaves a one-row line 0 above a scroll offset of two rows.
  EditCursor editor = make_editor("|hello world foo");
  editor.buffer().set_size(50, 20);  // rows "hello ", "world ", "foo"
  editor.action(fixed_fonts(), Action::scroll(40));
  editor.shape_as_needed(fixed_fonts());
  ASSERT_EQ(editor.buffer().scroll(), (Scroll{0, 40}));
  editor.action(fixed_fonts(), Action::enter());
  editor.shape_as_needed(fixed_fonts());
  EXPECT_EQ(editor.buffer().scroll(), (Scroll{1, 0}));
  EXPECT_EQ(editor.cursor_position(), std::make_pair(0.0f, 0.0f));
}

// Runs a script of edits while recording, then undoes them with the reversed
// change and redoes them with the change itself.
TEST(EditCursor, ChangeRecordsReverseAndApply) {
  using Step = void (*)(EditCursor&);
  // Each case starts from marked text and runs its steps in order while recording.
  struct Case {
    const char* name;
    const char* start;
    std::vector<Step> steps;
  };
  const Case cases[] = {
      {"typing",
       "ab|",
       {[](EditCursor& e) { e.action(fixed_fonts(), Action::insert('x')); },
        [](EditCursor& e) { e.action(fixed_fonts(), Action::insert('y')); }}},
      {"enter and backspace over a line end",
       "a|b",
       {[](EditCursor& e) { e.action(fixed_fonts(), Action::enter()); },
        [](EditCursor& e) { e.action(fixed_fonts(), Action::move(Motion::Left)); },
        [](EditCursor& e) { e.action(fixed_fonts(), Action::backspace()); },
        [](EditCursor& e) { e.action(fixed_fonts(), Action::backspace()); }}},
      {"replace a multi-line selection",
       "a^b\r\ncd\ne|f",
       {[](EditCursor& e) { e.delete_selection(); },
        [](EditCursor& e) { e.insert_string("1\n2"); }}},
      {"indent lines",
       "^ab\ncd|",
       {[](EditCursor& e) { e.action(fixed_fonts(), Action::indent()); },
        [](EditCursor& e) { e.action(fixed_fonts(), Action::unindent()); },
        [](EditCursor& e) { e.action(fixed_fonts(), Action::unindent()); }}},
      {"delete multi-byte characters",
       "\xC3\xA9|\xE2\x82\xAC",
       {[](EditCursor& e) { e.action(fixed_fonts(), Action::del()); },
        [](EditCursor& e) { e.action(fixed_fonts(), Action::backspace()); }}},
      // An insertion that ends just before a stray continuation byte: undoing it
      // must delete exactly what was inserted.
      {"type before a stray continuation byte", "|\xA5", {[](EditCursor& e) {
         e.action(fixed_fonts(), Action::insert('a'));
       }}},
      {"type between a character and a stray continuation byte",
       "\xC3\xA9|\xA9",
       {[](EditCursor& e) { e.action(fixed_fonts(), Action::insert('x')); },
        [](EditCursor& e) { e.insert_string("\n"); }}},
      {"delete around a broken sequence",
       "x\xF0\x9F|\x98y",
       {[](EditCursor& e) { e.action(fixed_fonts(), Action::del()); },
        [](EditCursor& e) { e.action(fixed_fonts(), Action::backspace()); }}},
  };
  // The original text and cursor are taken before recording starts; undo must bring back both, and
  // redo must bring back the edited text and cursor.
  for (const Case& c : cases) {
    EditCursor editor = make_editor(c.start);
    const std::string original = buffer_text(editor);
    const Cursor cursor = editor.cursor();
    editor.start_change();
    for (Step step : c.steps) step(editor);
    auto change = editor.finish_change();
    ASSERT_TRUE(change) << c.name;
    const std::string edited = buffer_text(editor);
    const Cursor edited_cursor = editor.cursor();

    // The reversed copy leaves *change as it was, so that it can then be used to redo.
    Change undo = *change;
    undo.reverse();
    editor.apply_change(undo);
    EXPECT_EQ(buffer_text(editor), original) << c.name;
    EXPECT_EQ(editor.cursor(), cursor) << c.name;

    editor.apply_change(*change);
    EXPECT_EQ(buffer_text(editor), edited) << c.name;
    EXPECT_EQ(editor.cursor(), edited_cursor) << c.name;
  }
}

// A line ending in a lone "\r" followed by an empty line ending in "\n" (Enter
// typed into a file with old Mac line ends): the deleted text must not read back
// as one "\r\n", which would lose a line on undo.
TEST(EditCursor, UndoingADeletionKeepsEveryLineEnd) {
  EditCursor editor = make_editor("|a\rb");
  editor.action(fixed_fonts(), Action::move(Motion::Right));
  editor.action(fixed_fonts(), Action::move(Motion::Right));
  editor.action(fixed_fonts(), Action::enter());
  ASSERT_EQ(buffer_text(editor), "a\n\nb");
  editor.start_change();
  editor.set_selection({SelectionKind::Normal, {0, 0}});
  editor.delete_selection();
  auto change = editor.finish_change();
  ASSERT_TRUE(change);
  change->reverse();
  editor.apply_change(*change);
  EXPECT_EQ(buffer_text(editor), "a\n\nb");
}

// Whatever bytes a caller inserts, the buffer stays UTF-8: each broken sequence
// becomes one U+FFFD (as a file that is not UTF-8 is shown), and undo and redo
// restore exactly the bytes that were there.
TEST(EditCursor, InsertedTextIsMadeValidUtf8) {
  // Each case inserts raw bytes and gives the marked result that is expected, with each broken
  // sequence shown as the three bytes of U+FFFD.
  struct Case {
    const char* name;
    const char* start;
    std::string inserted;
    const char* want;
  };
  const Case cases[] = {
      {"a stray continuation byte", "|b", "\xA5", "\xEF\xBF\xBD|b"},
      {"half a character does not join the next one", "|\xA9", "\xC3", "\xEF\xBF\xBD|\xA9"},
      {"one replacement per broken sequence", "a|", "\xE2\x82x\xFF\xFE",
       "a\xEF\xBF\xBDx\xEF\xBF\xBD\xEF\xBF\xBD|"},
      {"lines around broken bytes", "|", "\xF0\n\xC0\xAF",
       "\xEF\xBF\xBD\n\xEF\xBF\xBD\xEF\xBF\xBD|"},
      {"valid text is kept as it is", "|", "\xC3\xA9\xF0\x9F\x98\x80", "\xC3\xA9\xF0\x9F\x98\x80|"},
  };
  for (const Case& c : cases) {
    // Names the case in every failure raised inside this loop iteration.
    SCOPED_TRACE(c.name);
    EditCursor editor = make_editor(c.start);
    const std::string before = render_marked(editor);
    editor.start_change();
    editor.insert_string(c.inserted);
    auto change = editor.finish_change();
    ASSERT_TRUE(change);
    EXPECT_EQ(render_marked(editor), c.want);

    // The before text can itself hold bytes that are not UTF-8, so this checks that undo restores
    // those bytes as they were and not as replacement characters.
    Change undo = *change;
    undo.reverse();
    editor.apply_change(undo);
    EXPECT_EQ(render_marked(editor), before);
    editor.apply_change(*change);
    EXPECT_EQ(render_marked(editor), c.want);
  }
}

TEST(EditCursor, ChangeRecordHoldsTheEditsInOrder) {
  EditCursor editor = make_editor("ab|");
  // finish_change with no start_change before it returns nullopt, not an empty record.
  EXPECT_EQ(editor.finish_change(), std::nullopt);  // nothing recorded
  editor.start_change();
  editor.action(fixed_fonts(), Action::insert('x'));
  editor.action(fixed_fonts(), Action::backspace());
  auto change = editor.finish_change();
  ASSERT_TRUE(change);
  // Each item holds a start and an end position, the text, and a flag. Typing "x" at (0, 2) and
  // deleting it give two items with the same positions and text: the first flagged true, the
  // second false.
  EXPECT_EQ(change->items,
            (std::vector<ChangeItem>{{{0, 2}, {0, 3}, "x", true}, {{0, 2}, {0, 3}, "x", false}}));
  // Motions and applying a change record nothing.
  editor.start_change();
  editor.action(fixed_fonts(), Action::move(Motion::Left));
  editor.apply_change(*change);
  // Recording had started, so finish_change returns a record, though one with no items.
  auto quiet = editor.finish_change();
  ASSERT_TRUE(quiet);
  EXPECT_TRUE(quiet->items.empty());
}

}  // namespace
}  // namespace tolvan
