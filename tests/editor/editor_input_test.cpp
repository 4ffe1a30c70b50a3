// The editor's input: keys after chord lookup, typing, the clipboard, presses,
// double presses, drags, the wheel, focus, resize and scale.
#include <gtest/gtest.h>

#include <functional>

#include "editor_fixture.h"

namespace tolvan::test {
namespace {

// Shorter names for the modifier bits, ORed together to build a Step's mods; kSuper is listed
// because the key tables expect Super to act as Ctrl.
constexpr std::uint32_t kCtrl = Modifiers::kControl;
constexpr std::uint32_t kShift = Modifiers::kShift;
constexpr std::uint32_t kAlt = Modifiers::kAlt;
constexpr std::uint32_t kSuper = Modifiers::kSuper;

using ConfigEditorInputTest = EditorTest;

// One key press for the table-driven tests: the key event plus the modifier bits that press(key,
// mods) sends with it.
struct Step {
  KeyEvent key;
  std::uint32_t mods = 0;
};

// A character key step; a nullopt text stands for a chord press that produces no text, so only the
// chord lookup can give it an effect.
Step ch(std::string key, std::optional<std::string> text, std::uint32_t mods = 0) {
  return {char_key(std::move(key), std::move(text)), mods};
}
// A named key step (arrows, Home, Enter, Tab and so on), which carries no text of its own.
Step nk(NamedKey k, std::uint32_t mods = 0) { return {named_key(k), mods}; }

TEST_F(ConfigEditorInputTest, KeySequences) {
  // Each case opens start, sends steps in order, then checks the whole text and the outcome of the
  // final press only.
  struct Case {
    const char* name;
    std::string start;
    std::vector<Step> steps;
    std::string text;
    EditorOutcome last;
  };
  // Traces: "backspace and delete" goes End, Backspace to "ab", then Home, Delete to "b"; in the
  // undo case the text after each redo is "a ", so both Ctrl+Shift+Z and Ctrl+Y redo; two Tabs
  // then Shift+Tab leave one indent level, which is two spaces before x.
  const Case cases[] = {
      {"typing replaces nothing at the start",
       "x",
       {ch("a", "a"), ch("B", "B")},
       "aBx",
       EditorOutcome::Nothing},
      {"ctrl+shift+s matches no chord and types nothing",
       "x",
       {ch("S", std::nullopt, kCtrl | kShift)},
       "x",
       EditorOutcome::Nothing},
      {"ctrl+w and ctrl+o belong to the Git window",
       "x",
       {ch("w", "w", kCtrl), ch("o", "o", kCtrl)},
       "x",
       EditorOutcome::Nothing},
      {"ctrl with a produced text types nothing",
       "x",
       {ch("k", "k", kCtrl)},
       "x",
       EditorOutcome::Nothing},
      {"ctrl+alt+q without a chord types what the key produces",
       "x",
       {ch("q", "@", kCtrl | kAlt)},
       "@x",
       EditorOutcome::Nothing},
      {"control characters are dropped",
       "",
       {ch("a", std::string("\x01z\x7f", 3))},
       "z",
       EditorOutcome::Nothing},
      {"undo and both redo chords",
       "",
       {ch("a", "a"), nk(NamedKey::Space), ch("z", std::nullopt, kCtrl),
        ch("z", std::nullopt, kCtrl | kShift), ch("z", std::nullopt, kCtrl),
        ch("y", std::nullopt, kCtrl)},
       "a ",
       EditorOutcome::Nothing},
      {"super stands for ctrl",
       "abc",
       {ch("a", std::nullopt, kSuper), nk(NamedKey::Backspace)},
       "",
       EditorOutcome::Nothing},
      {"select all then type",
       "old\ntext",
       {ch("a", std::nullopt, kCtrl), ch("n", "n")},
       "n",
       EditorOutcome::Nothing},
      {"enter replaces the selection with a line break",
       "ab",
       {nk(NamedKey::ArrowRight, kShift), nk(NamedKey::Enter)},
       "\nb",
       EditorOutcome::Nothing},
      {"backspace and delete without a selection",
       "abc",
       {nk(NamedKey::End), nk(NamedKey::Backspace), nk(NamedKey::Home), nk(NamedKey::Delete)},
       "b",
       EditorOutcome::Nothing},
      {"word motions with ctrl",
       "one two",
       {nk(NamedKey::End), nk(NamedKey::ArrowLeft, kCtrl | kShift), nk(NamedKey::Delete)},
       "one ",
       EditorOutcome::Nothing},
      {"ctrl+end goes to the end of the text",
       "a\nb",
       {nk(NamedKey::End, kCtrl), ch("z", "z")},
       "a\nbz",
       EditorOutcome::Nothing},
      {"escape drops the selection",
       "ab",
       {nk(NamedKey::End, kShift), nk(NamedKey::Escape), ch("z", "z")},
       "abz",
       EditorOutcome::Nothing},
      {"tab indents and shift+tab unindents",
       "x",
       {nk(NamedKey::Tab), nk(NamedKey::Tab), nk(NamedKey::Tab, kShift)},
       "  x",
       EditorOutcome::Nothing},
      {"an unbound named key does nothing", "x", {nk(NamedKey::F5)}, "x", EditorOutcome::Nothing},
  };
  // open() replaces the document for each case, so no selection, cursor or undo history carries
  // over from the case before.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    open(c.start);
    EditorOutcome last = EditorOutcome::Nothing;
    // last keeps only the final step's outcome; earlier outcomes are overwritten.
    for (const Step& s : c.steps) last = press(s.key, s.mods);
    EXPECT_EQ(text(), c.text);
    EXPECT_EQ(last, c.last);
  }
}

// Typing x first makes the document dirty, so the save has something to write and the dirty flag
// has something to clear.
TEST_F(ConfigEditorInputTest, SaveChordSavesAndAnswersSaved) {
  open("return {}");
  press(char_key("x", "x"));
  // Both counters are cleared so that the one redraw expected below comes from the save alone, not
  // from the earlier typing.
  window->redraw_requests = 0;
  editor->state.redraw_pending = false;
  EXPECT_EQ(press(char_key("s", std::nullopt), kCtrl), EditorOutcome::Saved);
  // The cursor was at the start, so the typed x comes before the loaded text.
  EXPECT_EQ(read_file(path), "xreturn {}");
  EXPECT_FALSE(editor->state.document.dirty);
  EXPECT_EQ(window->redraw_requests, 1);
}

// A key event with pressed false must change nothing and must not ask the window for a redraw.
TEST_F(ConfigEditorInputTest, ReleasesAreDropped) {
  open("x");
  KeyEvent release = char_key("a", "a");
  release.pressed = false;
  send(KeyboardInput{release});
  EXPECT_EQ(text(), "x");
  EXPECT_EQ(window->redraw_requests, 0);
}

TEST_F(ConfigEditorInputTest, Clipboard) {
  // clipboard says whether the fixture offers a clipboard at all; held is its content before the
  // steps and held_after its content after them.
  struct Case {
    const char* name;
    bool clipboard;
    std::optional<std::string> held;
    std::vector<Step> steps;
    std::string text;
    std::optional<std::string> held_after;
  };
  // The document is always "X" with the cursor before it, so pasted text lands in front of X;
  // "paste replaces the selection" selects X with Shift+End and then pastes "p", leaving "p".
  // Paste never changes what the clipboard holds.
  const Case cases[] = {
      {"paste turns windows line ends into line feeds",
       true,
       "a\r\nb",
       {ch("v", std::nullopt, kCtrl)},
       "a\nbX",
       "a\r\nb"},
      {"paste keeps a tab", true, "\t", {ch("v", std::nullopt, kCtrl)}, "\tX", "\t"},
      {"paste of bytes that are not UTF-8 gives replacement characters",
       true,
       "\xA5\r\n\xC3",
       {ch("v", std::nullopt, kCtrl)},
       "\xEF\xBF\xBD\n\xEF\xBF\xBDX",
       "\xA5\r\n\xC3"},
      {"undo of typing before pasted broken bytes leaves them as they were",
       true,
       "\xA5",
       {ch("v", std::nullopt, kCtrl), nk(NamedKey::Home), ch("a", "a"),
        ch("z", std::nullopt, kCtrl)},
       "\xEF\xBF\xBDX",
       "\xA5"},
      {"paste replaces the selection",
       true,
       "p",
       {nk(NamedKey::End, kShift), ch("v", std::nullopt, kCtrl)},
       "p",
       "p"},
      {"paste of an empty clipboard does nothing",
       true,
       std::nullopt,
       {ch("v", std::nullopt, kCtrl)},
       "X",
       std::nullopt},
      {"copy puts the selection on the clipboard",
       true,
       std::nullopt,
       {ch("a", std::nullopt, kCtrl), ch("c", std::nullopt, kCtrl)},
       "X",
       "X"},
      {"copy without a selection keeps the clipboard",
       true,
       "keep",
       {ch("c", std::nullopt, kCtrl)},
       "X",
       "keep"},
      {"cut moves the selection",
       true,
       std::nullopt,
       {ch("a", std::nullopt, kCtrl), ch("x", std::nullopt, kCtrl)},
       "",
       "X"},
      {"cut without a clipboard still deletes",
       false,
       std::nullopt,
       {ch("a", std::nullopt, kCtrl), ch("x", std::nullopt, kCtrl)},
       "",
       std::nullopt},
      {"paste without a clipboard does nothing",
       false,
       "p",
       {ch("v", std::nullopt, kCtrl)},
       "X",
       "p"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both clipboard settings are applied before open() so each case starts from its own clipboard
    // state.
    with_clipboard = c.clipboard;
    clipboard.text = c.held;
    open("X");
    for (const Step& s : c.steps) press(s.key, s.mods);
    EXPECT_EQ(text(), c.text);
    EXPECT_EQ(clipboard.text, c.held_after);
  }
}

// Close, maximise and minimise sit at x 780, 730 and 680 in the title bar; y 3 lies in the top
// resize band unless the window is maximised, when the band is gone and the button takes the
// press.
TEST_F(ConfigEditorInputTest, CaptionButtonsAndBorder) {
  // An 800 × 600 window at scale 1 with a 30-pixel title bar.
  struct Case {
    const char* name;
    double x, y;
    bool maximized;
    EditorOutcome outcome;
    // Empty means that no maximize, restore or minimize call is expected.
    std::string call;  // the one window call expected, if any
    HitTestResult hit;
  };
  const Case cases[] = {
      {"close", 780, 15, false, EditorOutcome::Close, "", HitTestResult::normal()},
      {"maximise", 730, 15, false, EditorOutcome::Nothing, "maximize", HitTestResult::normal()},
      {"restore", 730, 15, true, EditorOutcome::Nothing, "restore", HitTestResult::normal()},
      {"minimise", 680, 15, false, EditorOutcome::Nothing, "minimize", HitTestResult::normal()},
      {"free title bar moves", 300, 15, false, EditorOutcome::Nothing, "", HitTestResult::move()},
      {"top of the close button resizes", 780, 3, false, EditorOutcome::Nothing, "",
       HitTestResult::resize(ResizeDirection::North)},
      {"maximised: the top of the close button closes", 780, 3, true, EditorOutcome::Close, "",
       HitTestResult::normal()},
      {"bottom-right corner", 797, 597, false, EditorOutcome::Nothing, "",
       HitTestResult::resize(ResizeDirection::SouthEast)},
      {"status bar", 300, 590, false, EditorOutcome::Nothing, "", HitTestResult::normal()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    open("x");
    // Both the editor's flag and the recording window's flag are set, so hit_test and the click
    // act on the same state.
    editor->state.maximized = c.maximized;
    window->maximized = c.maximized;
    EXPECT_EQ(editor->hit_test(c.x, c.y), c.hit);
    // Cleared after hit_test, so only the calls made by the click are counted.
    window->calls.clear();
    EXPECT_EQ(click(c.x, c.y), c.outcome);
    // Only the calls that change the window state are kept; other recorded calls are ignored.
    std::vector<std::string> state_calls;
    for (const auto& call : window->calls) {
      if (call == "maximize" || call == "restore" || call == "minimize")
        state_calls.push_back(call);
    }
    EXPECT_EQ(state_calls,
              c.call.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.call});
    // Only maximize and restore flip the editor's own maximized flag; close and minimise leave it
    // as it was.
    if (c.call == "maximize" || c.call == "restore") {
      EXPECT_EQ(editor->state.maximized, !c.maximized);
    }
  }
}

// 200 lines overflow the view, so the layout has a thumb; at x 799 it lies on the window's edge.
TEST_F(ConfigEditorInputTest, ThumbAtTheRightEdgeIsDraggedNotResized) {
  open(numbered_lines(200));
  const EditorLayout l = editor_layout(editor->state, 0);
  ASSERT_TRUE(l.thumb);
  const double y = l.thumb->start + 5;
  // At the thumb, hit_test answers normal instead of a resize, so the press reaches the editor as
  // a scrollbar press.
  EXPECT_EQ(editor->hit_test(799, y), HitTestResult::normal());
  send(CursorMoved{799, y});
  send(MouseInput{MouseButton::Left, true});
  EXPECT_TRUE(editor->state.scrollbar_drag);
  // Dragging the thumb to the bottom shows the end of the text.
  send(CursorMoved{799, 10000});
  // The drag is clamped: the largest scroll offset is the content height less the track length.
  EXPECT_FLOAT_EQ(editor->state.document.scroll_offset(), l.content_height - l.track);
  send(MouseInput{MouseButton::Left, false});
  EXPECT_FALSE(editor->state.scrollbar_drag);
  // After the release the move must not scroll, which shows the drag ended with the button.
  send(CursorMoved{799, 0});
  EXPECT_FLOAT_EQ(editor->state.document.scroll_offset(), l.content_height - l.track);
}

TEST_F(ConfigEditorInputTest, PressInTheTextPlacesTheCursorAndDragSelects) {
  // Two six-character lines, so a selection across the line break can be checked as text.
  open("abcdef\nghijkl");
  // Fixed advance: 9 pixels a character at 15 px; the gutter is 16 + 2 × 9 = 34,
  // the text starts at 34 + 12 = 46 and 30 + 8 = 38.
  send(CursorMoved{46 + 2 * 9 + 1, 38 + 5});
  send(MouseInput{MouseButton::Left, true});
  EXPECT_TRUE(editor->state.selecting);
  EXPECT_EQ(editor->state.document.edit_cursor().cursor(), (Cursor{0, 2}));
  send(CursorMoved{46 + 4 * 9 + 1, 38 + 22 + 5});
  EXPECT_EQ(editor->state.document.edit_cursor().copy_selection(), "cdef\nghij");
  send(MouseInput{MouseButton::Left, false});
  EXPECT_FALSE(editor->state.selecting);
  // With the button up, the move leaves the selection alone.
  send(CursorMoved{46 + 6 * 9, 38 + 5});
  EXPECT_EQ(editor->state.document.edit_cursor().copy_selection(), "cdef\nghij");
}

TEST_F(ConfigEditorInputTest, DoublePress) {
  using std::chrono::milliseconds;
  // gap is the time between the presses and dx, dy the offset of the second press from the first.
  struct Case {
    const char* name;
    milliseconds gap;
    double dx, dy;
    bool first_by_system;  // the first press was taken by the system's hit test
    bool word;
  };
  // By these cases, 400 ms and a 3-pixel offset still count as a double press, while 500 ms or a
  // 6-pixel offset on either axis does not.
  const Case cases[] = {
      {"close in time and place", milliseconds(400), 3, 3, false, true},
      {"half a second apart", milliseconds(500), 0, 0, false, false},
      {"six pixels apart", milliseconds(100), 6, 0, false, false},
      {"six pixels apart vertically", milliseconds(100), 0, 6, false, false},
      {"a press the system took still counts", milliseconds(100), 0, 0, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    open("hello world");
    // Column 2 of "hello world", so a double press selects the word "hello".
    const double x = 46 + 2 * 9, y = 38 + 5;
    if (c.first_by_system) {
      // The first press reaches the editor only as a system hit-test press answered with move; it
      // still starts the pair.
      send(HitTestPress{x, y, HitTestResult::move()});
    } else {
      click(x, y);
    }
    // now is the fixture's clock, so the gap is applied without waiting.
    now += c.gap;
    click(x + c.dx, y + c.dy);
    EXPECT_EQ(editor->state.document.edit_cursor().copy_selection() ==
                  std::optional<std::string>("hello"),
              c.word);
  }
}

TEST_F(ConfigEditorInputTest, CursorShapes) {
  struct Case {
    const char* name;
    double x, y;
    bool maximized;
    bool prompt;
    CursorIcon icon;
  };
  // At the edges, corners and thumb, resize cursors win; when maximised, the edges show the text
  // cursor; while the prompt shows, text under it gets the default arrow, but the edges still
  // resize.
  const Case cases[] = {
      {"left edge", 2, 300, false, false, CursorIcon::EwResize},
      {"bottom edge", 300, 598, false, false, CursorIcon::NsResize},
      {"top-right corner", 798, 2, false, false, CursorIcon::NeswResize},
      {"top-left corner", 2, 2, false, false, CursorIcon::NwseResize},
      {"maximised edge", 2, 300, true, false, CursorIcon::Text},
      {"text", 300, 300, false, false, CursorIcon::Text},
      {"gutter", 20, 300, false, false, CursorIcon::Text},
      {"title bar", 300, 15, false, false, CursorIcon::Default},
      {"status bar", 300, 590, false, false, CursorIcon::Default},
      {"text under the prompt", 100, 100, false, true, CursorIcon::Default},
      {"edge under the prompt", 2, 300, false, true, CursorIcon::EwResize},
      {"thumb", 792, 45, false, false, CursorIcon::Default},
      {"thumb on the border", 798, 45, false, false, CursorIcon::EwResize},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // 200 lines, so a scrollbar thumb exists for the thumb cases.
    open(numbered_lines(200));
    editor->state.maximized = c.maximized;
    if (c.prompt) editor->state.save_prompt = EditorOutcome::Close;
    // Reset before each move so an icon set in the previous case cannot pass as this case's
    // result.
    window->cursor = CursorIcon::Default;
    send(CursorMoved{c.x, c.y});
    EXPECT_EQ(window->cursor, c.icon);
  }
}

// Each notch scrolls 3 lines of 22 pixels; a delta of -2 scrolls down 132, then +1 scrolls back up
// 66.
TEST_F(ConfigEditorInputTest, WheelScrollsThreeLinesANotchUnlessThePromptShows) {
  open(numbered_lines(200));
  send(MouseWheel{0, -2});
  EXPECT_FLOAT_EQ(editor->state.document.scroll_offset(), 2 * 3 * 22);
  send(MouseWheel{0, 1});
  EXPECT_FLOAT_EQ(editor->state.document.scroll_offset(), 3 * 22);
  // With the prompt shown the wheel leaves the offset as it is, yet a redraw is still asked for
  // once.
  editor->state.save_prompt = EditorOutcome::Close;
  editor->state.redraw_pending = false;
  window->redraw_requests = 0;
  send(MouseWheel{0, -1});
  EXPECT_FLOAT_EQ(editor->state.document.scroll_offset(), 3 * 22);
  EXPECT_EQ(window->redraw_requests, 1);
}

TEST_F(ConfigEditorInputTest, FocusReloadsAChangedFileOnlyWithoutUnsavedEdits) {
  // Each pass reopens the file as "old"; the dirty pass types x first.
  for (const bool dirty : {false, true}) {
    SCOPED_TRACE(dirty ? "dirty" : "clean");
    open("old");
    if (dirty) press(char_key("x", "x"));
    // Focus is lost before the outside write, so regaining it is what makes the editor look at the
    // file again.
    send(Focused{false});
    EXPECT_FALSE(editor->state.focused);
    write_file(path, "new");
    // Make sure the last-write time differs even on coarse file systems.
    std::filesystem::last_write_time(
        path, std::filesystem::last_write_time(path) + std::chrono::hours(1));
    // A clean document takes the new content; a dirty one keeps "xold" and the outside text is not
    // loaded.
    send(Focused{true});
    EXPECT_TRUE(editor->state.focused);
    EXPECT_EQ(text(), dirty ? "xold" : "new");
  }
}

// With unsaved edits the text stays whatever happens on disk; the status line
// says when the file differs from what the editor last loaded or saved, and
// drops that once it no longer does.
TEST_F(ConfigEditorInputTest, FocusNotesAnOutsideChangeUnderUnsavedEdits) {
  // The status line shown when nothing is wrong and no outside change is noted.
  const std::string ready = "Ctrl+S saves and applies";
  struct Case {
    const char* name;
    std::function<void(const std::filesystem::path&)> outside;
    std::string status;
    bool is_error;
  };
  // Moves the last-write time forward an hour without changing the bytes.
  const auto later = [](const std::filesystem::path& p) {
    std::filesystem::last_write_time(p,
                                     std::filesystem::last_write_time(p) + std::chrono::hours(1));
  };
  // Going by these cases, the editor compares content: a new time alone, or a rewrite with the
  // same bytes, leaves the ready status and no error.
  const Case cases[] = {
      {"rewritten", [](const std::filesystem::path& p) { write_file(p, "new"); },
       "init.lua changed on disk; saving will overwrite it", true},
      {"deleted", [](const std::filesystem::path& p) { std::filesystem::remove(p); },
       "init.lua deleted on disk; saving will write it again", true},
      {"only touched", later, ready, false},
      {"rewritten as it was",
       [&](const std::filesystem::path& p) {
         write_file(p, "old");
         later(p);
       },
       ready, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    open("old");
    press(char_key("x", "x"));
    send(Focused{false});
    // Each case alters the file in its own way while focus is away.
    c.outside(path);
    // Cleared so that exactly one redraw can be tied to the focus event.
    window->redraw_requests = 0;
    editor->state.redraw_pending = false;
    send(Focused{true});
    EXPECT_EQ(text(), "xold");
    EXPECT_EQ(editor->state.status_text, c.status);
    EXPECT_EQ(editor->state.status_is_error, c.is_error);
    EXPECT_EQ(window->redraw_requests, 1);

    // The file back as the editor saw it: nothing is left to overwrite.
    write_file(path, "old");
    send(Focused{true});
    EXPECT_EQ(editor->state.status_text, ready);
    EXPECT_FALSE(editor->state.status_is_error);
    EXPECT_EQ(editor->state.outside_change, DiskChange::None);
  }
}

// A zero width is stored as 1; maximized follows the window; at scale 2 the text metrics become
// (30, 44), twice the 15-pixel font and 22-pixel lines of scale 1, and the title, buttons and
// caption glyphs scale with them.
TEST_F(ConfigEditorInputTest, WindowEventsOfSizeAndScale) {
  open("x");
  window->maximized = true;
  send(Resized{0, 500});
  EXPECT_TRUE(editor->state.maximized);
  EXPECT_EQ(editor->state.surface_width, 1u);
  EXPECT_EQ(editor->state.surface_height, 500u);
  send(ScaleFactorChanged{2.0});
  EXPECT_EQ(editor->state.scale, 2.0f);
  EXPECT_EQ(editor->state.document.edit_cursor().buffer().metrics(), (Metrics{30, 44}));
  EXPECT_EQ(editor->text.gutter_buffer.metrics(), (Metrics{30, 44}));
  EXPECT_EQ(editor->text.title_buffer.metrics(), (Metrics{26, 38}));
  EXPECT_EQ(editor->text.button_labels[2].metrics(), (Metrics{26, 38}));
  EXPECT_EQ(editor->text.caption_glyphs[0].metrics(), (Metrics{26, 38}));
}

TEST_F(ConfigEditorInputTest, UnlistedEventsAndOtherButtonsAreDroppedWithoutARedraw) {
  open("x");
  // A window move and presses of the right and middle buttons are all ignored and ask for no
  // redraw.
  const WindowEvent dropped[] = {Moved{1, 2}, MouseInput{MouseButton::Right, true},
                                 MouseInput{MouseButton::Middle, false}};
  for (const WindowEvent& e : dropped) EXPECT_EQ(send(e), EditorOutcome::Nothing);
  EXPECT_EQ(window->redraw_requests, 0);
  // A modifiers change is stored and asks for one redraw.
  send(ModifiersChanged{Modifiers{kShift}});
  EXPECT_EQ(editor->state.modifiers, kShift);
  EXPECT_EQ(window->redraw_requests, 1);
}

TEST_F(ConfigEditorInputTest, GutterWidthFollowsTheDigitsOfTheLineCount) {
  struct Case {
    int lines;
    float width;  // 16 + digits × 9 at scale 1
  };
  // Width = 16 + digits × 9 with at least two digits: 1, 9 and 99 lines give 34, 100 gives 43 and
  // 1000 gives 52.
  const Case cases[] = {{1, 34}, {9, 34}, {99, 34}, {100, 43}, {1000, 52}};
  for (const Case& c : cases) {
    open(numbered_lines(c.lines));
    EXPECT_EQ(gutter_width(editor->state, editor->text, fonts, "JetBrains Mono"), c.width)
        << c.lines;
    // The gutter buffer holds one zero per digit of the line count, never fewer than two.
    EXPECT_EQ(buffer_text(editor->text.gutter_buffer),
              std::string(std::max<std::size_t>(std::to_string(c.lines).size(), 2), '0'));
  }
}

TEST(NormalizeNewlines, OnlyWindowsLineEndsChange) {
  // Only each CR LF pair becomes LF; a lone CR stays, and "\n\r\n" becomes "\n\n".
  EXPECT_EQ(normalize_newlines("a\r\nb\rc\n\r\n\r"), "a\nb\rc\n\n\r");
}

}  // namespace
}  // namespace tolvan::test
