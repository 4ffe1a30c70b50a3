// Keyboard input of the Git window, driven through the key events the shell
// reports: which input has the keyboard, the field keys, a dialog's keys, the
// Ctrl+Enter commit, the chords with a recording clipboard, select all, Ctrl+Tab,
// the caret phase, and keys with no tab open.
#include "app/input/keyboard_input.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/input/dialogs.h"
#include "app/window_harness.h"
#include "field/text_field.h"
#include "platform/shell/recording_window.h"
#include "support/fixed_fonts.h"
#include "support/marked_text.h"

namespace tolvan {
namespace {

using testing::fixed_fonts;
using testing::kMetrics;
using testing::render_marked;
using testing::WindowHarness;
using Lines = std::vector<CommandLine>;

// Drives handle_keyboard_input through KeyFixture, which joins a WindowHarness, a commit field
// wired into the window as its commit draft, a dialog input and a recording clipboard. Each press
// first stores the held modifiers in the window's state and then hands the key event over together
// with both fields. Cases start from text written with "|" for the cursor and "^" for the anchor,
// and expected text shows a selection in brackets with the cursor inside at the end it sits on.
// Results are read back from the fields, the queued jobs, the clipboard, the dialog, the tabs and
// the caret state. kFolder is the one tab a fixture opens by default.
constexpr const char* kFolder = "/r/a";
constexpr std::uint32_t kCtrl = Modifiers::kControl;
constexpr std::uint32_t kShift = Modifiers::kShift;
constexpr std::uint32_t kAlt = Modifiers::kAlt;
constexpr std::uint32_t kSuper = Modifiers::kSuper;

// Keys as the shell reports them: a named key, or a character key as the layout
// reads it with the held modifiers (`logical`), without them (`base`), and the
// text the press produced.
KeyEvent named(NamedKey k, std::optional<std::string> text = std::nullopt) {
  KeyEvent e;
  // Both readings are the same named key, and the text stays optional because the cases show named
  // keys act alike with or without it, as Backspace does with and without "\b".
  e.logical_key = Key::of(k);
  e.key_without_modifiers = Key::of(k);
  e.text = std::move(text);
  return e;
}
// Lets the layout's reading differ from the base key, as in chr("A", "a", "A") under Shift or
// chr("@", "q", "@") under Alt, and lets a press produce no text at all.
KeyEvent chr(std::string logical, std::string base, std::optional<std::string> text) {
  KeyEvent e;
  e.logical_key = Key::of(std::move(logical));
  e.key_without_modifiers = Key::of(std::move(base));
  e.text = std::move(text);
  return e;
}
// A plain press, where both readings and the produced text are the same string, as an unmodified
// letter gives.
KeyEvent typed(const std::string& s) { return chr(s, s, s); }
// A chord key: Ctrl held produces no text.
KeyEvent chord(const std::string& s) { return chr(s, s, std::nullopt); }

// One step of a key sequence; mods 0 means nothing held, and each step sets the window's modifiers
// anew, so they never carry over from the step before.
struct Press {
  KeyEvent key;
  std::uint32_t mods = 0;
};

// Sets a field's text with "|" as the cursor and "^" as the selection's anchor.
void set_marked(TextField& field, std::string_view marked) {
  // The text goes in first and the marks are then placed on it, so the cursor and anchor index the
  // new text; shape_as_needed runs last, on the field's final text and marks.
  const testing::MarkedText m = testing::parse_marked(marked);
  field.set_text(fixed_fonts(), m.text);
  testing::place_marks(field.edit_cursor(), m);
  field.edit_cursor().shape_as_needed(fixed_fonts());
}

// A commit carrying only its hash, which is all the Merge picker's picked_commit is compared by.
CommitEntry commit(std::string hash) {
  CommitEntry c;
  c.hash = std::move(hash);
  return c;
}

// Diffs named after what was asked, so a test sees which file's diff was loaded.
DiffOutcome named_diff(const DiffRequest& r) {
  // A request for path "s" with staged set yields "diff of s (staged)", the text SelectAll then
  // expects in diff_text.
  return {std::string("diff of ") + r.path + (r.staged ? " (staged)" : ""), {}, false};
}

// A window with the two inputs the text side lends, the commit field behind the
// window's commit draft, and a recording clipboard.
struct KeyFixture {
  WindowHarness h;
  TextField commit_field{kMetrics, "JetBrains Mono"};
  TextField dialog_input{kMetrics, "JetBrains Mono"};
  // The constructor makes this draft the window's commit_field port, so a commit reads its message
  // from commit_field and the field's emptying after a commit shows up here.
  TextFieldDraft draft{commit_field, fixed_fonts()};
  // Held through a shared_ptr so a test can drop the window's copy and still read what the
  // recorder holds afterwards.
  std::shared_ptr<RecordingClipboard> clipboard = std::make_shared<RecordingClipboard>();

  // An empty folder list opens no tab at all, which KeysWithNoTabOpen relies on; clearing the jobs
  // afterwards leaves only the jobs the test's own keys queue.
  explicit KeyFixture(std::vector<std::string> folders = {kFolder}) {
    h.w.ports.commit_field = &draft;
    h.w.clipboard = clipboard;
    if (!folders.empty()) h.add_tabs(folders);
    h.jobs.jobs.clear();
  }
  // Built anew for each press; it refers to the fixture's two fields and the fixed test fonts.
  KeyboardFields fields() { return {commit_field, dialog_input, fixed_fonts()}; }
  // The modifiers stay set in the window after the call, until the next press overwrites them.
  void press(const KeyEvent& key, std::uint32_t mods = 0) {
    h.w.modifiers = mods;
    handle_keyboard_input(h.w, fields(), key);
  }
  void press_all(const std::vector<Press>& presses) {
    for (const Press& p : presses) press(p.key, p.mods);
  }
  // Both settings are needed: KeysReachOnlyTheFocusedInput shows the History view with
  // commit_focused set, and File Status with it clear, both leave no field focused.
  void focus_commit_field() {
    h.w.view.view_mode = ViewMode::FileStatus;
    h.w.view.commit_focused = true;
  }
  // Sets the dialog state directly rather than through open_toolbar_dialog, so the dialog input
  // keeps the text the test placed there; has_input decides whether that input takes the keys.
  void open_dialog(bool has_input) {
    DialogState d;
    d.kind = DialogKind::Stash;
    d.has_input = has_input;
    h.w.view.dialog = d;
  }
  // Flattens every queued job's lines in queue order, so a case compares all commands its keys
  // started against one list.
  Lines job_lines() const {
    Lines out;
    for (const auto& job : h.jobs.jobs) out.insert(out.end(), job.lines.begin(), job.lines.end());
    return out;
  }
};

TEST(KeyboardInput, FieldKeysEditTheFocusedCommitField) {
  struct Case {
    const char* name;
    const char* before;
    std::vector<Press> presses;
    const char* after;
  };
  // Worked example for the Shift case: from "ab|cd", Shift+Left leaves the anchor at 2 and moves
  // the cursor to 1, then Shift+End moves the cursor to 4 with the anchor still at 2, giving
  // "ab[cd|]". In the control-characters case only the two letters and the text's last sequence
  // survive.
  const Case cases[] = {
      {"left", "ab|c", {{named(NamedKey::ArrowLeft)}}, "a|bc"},
      {"ctrl left by word", "foo bar|", {{named(NamedKey::ArrowLeft), kCtrl}}, "foo |bar"},
      {"super right by word", "|foo bar", {{named(NamedKey::ArrowRight), kSuper}}, "foo| bar"},
      {"up a line", "ab\nc|d", {{named(NamedKey::ArrowUp)}}, "a|b\ncd"},
      {"down a line, with ctrl too", "a|b\ncd", {{named(NamedKey::ArrowDown), kCtrl}}, "ab\nc|d"},
      {"home: line start", "ab\nc|d", {{named(NamedKey::Home)}}, "ab\n|cd"},
      {"end: line end", "a|b\ncd", {{named(NamedKey::End)}}, "ab|\ncd"},
      {"ctrl home: text start", "ab\nc|d", {{named(NamedKey::Home), kCtrl}}, "|ab\ncd"},
      {"ctrl end: text end", "a|b\ncd", {{named(NamedKey::End), kCtrl}}, "ab\ncd|"},
      {"shift extends from where it started",
       "ab|cd",
       {{named(NamedKey::ArrowLeft), kShift}, {named(NamedKey::End), kShift}},
       "ab[cd|]"},
      {"shift ctrl home selects to the start",
       "ab\nc|d",
       {{named(NamedKey::Home), kShift | kCtrl}},
       "[|ab\nc]d"},
      {"a plain arrow drops the selection", "a^bc|", {{named(NamedKey::ArrowLeft)}}, "ab|c"},
      {"backspace deletes the selection", "a^bc|d", {{named(NamedKey::Backspace)}}, "a|d"},
      {"backspace deletes one character", "ab|c", {{named(NamedKey::Backspace, "\b")}}, "a|c"},
      {"backspace at a line start joins", "ab\n|c", {{named(NamedKey::Backspace)}}, "ab|c"},
      {"delete with ctrl as without", "a|bc", {{named(NamedKey::Delete), kCtrl}}, "a|c"},
      {"space replaces the selection", "a^b|", {{named(NamedKey::Space, " ")}}, "a |"},
      {"space with ctrl still a space", "ab|", {{named(NamedKey::Space), kCtrl}}, "ab |"},
      {"enter adds a line", "ab|c", {{named(NamedKey::Enter, "\r")}}, "ab\n|c"},
      {"typed text replaces the selection", "^ab|", {{typed("x")}}, "x|"},
      {"shift gives the capital", "|", {{chr("A", "a", "A"), kShift}}, "A|"},
      {"a multi-byte character", "a|", {{typed("\xC3\xA9")}}, "a\xC3\xA9|"},
      {"control characters dropped from typed text",
       "|",
       {{chr("a", "a", "a\tb\r\x7f\xC2\x85\xC2\xA0")}},
       "ab\xC2\xA0|"},
      {"alt-produced text is typed", "|", {{chr("@", "q", "@"), kAlt}}, "@|"},
      {"ctrl+b inserts nothing", "ab|", {{chr("b", "b", "b"), kCtrl}}, "ab|"},
      {"super+b inserts nothing", "ab|", {{chr("b", "b", "b"), kSuper}}, "ab|"},
      {"save, undo and redo have no command here",
       "a^b|",
       {{chord("s"), kCtrl},
        {chord("z"), kCtrl},
        {chord("y"), kCtrl},
        {chord("z"), kCtrl | kShift}},
       "a[b|]"},
      {"tab, escape and page up insert nothing",
       "ab|",
       {{named(NamedKey::Tab, "\t")}, {named(NamedKey::Escape, "\x1b")}, {named(NamedKey::PageUp)}},
       "ab|"},
      {"a key without text", "ab|", {{chr("a", "a", std::nullopt)}}, "ab|"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KeyFixture f;
    f.focus_commit_field();
    set_marked(f.commit_field, c.before);
    f.press_all(c.presses);
    EXPECT_EQ(render_marked(f.commit_field.edit_cursor()), c.after);
    // No editing key, Enter included, may queue a job while the commit field has focus.
    EXPECT_TRUE(f.h.jobs.jobs.empty());
  }
}

TEST(KeyboardInput, KeysReachOnlyTheFocusedInput) {
  enum class Dialog { None, WithInput, WithoutInput };
  struct Case {
    const char* name;
    ViewMode mode;
    bool commit_focused;
    Dialog dialog;
    FocusedField focus;
    const char* commit_after;
    const char* input_after;
  };
  // Only File Status with commit_focused set gives the commit field; any dialog with an input
  // takes the keys in either view, whatever commit_focused says.
  const Case cases[] = {
      {"history view", ViewMode::History, true, Dialog::None, FocusedField::None, "ab|", "cd|"},
      {"file status before the field was pressed", ViewMode::FileStatus, false, Dialog::None,
       FocusedField::None, "ab|", "cd|"},
      {"file status, field pressed", ViewMode::FileStatus, true, Dialog::None,
       FocusedField::CommitField, "abx|", "cd|"},
      {"a dialog's input takes over the commit field", ViewMode::FileStatus, true,
       Dialog::WithInput, FocusedField::DialogInput, "ab|", "cdx|"},
      {"a dialog's input in the history view", ViewMode::History, false, Dialog::WithInput,
       FocusedField::DialogInput, "ab|", "cdx|"},
      {"a dialog without input", ViewMode::FileStatus, true, Dialog::WithoutInput,
       FocusedField::None, "ab|", "cd|"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KeyFixture f;
    f.h.w.view.view_mode = c.mode;
    f.h.w.view.commit_focused = c.commit_focused;
    // Both dialog variants open a Stash dialog; None leaves the view without one.
    if (c.dialog != Dialog::None) f.open_dialog(c.dialog == Dialog::WithInput);
    set_marked(f.commit_field, "ab|");
    set_marked(f.dialog_input, "cd|");
    // The reported focus is checked before the press, then typing "x" shows which field took it;
    // at most one field changes in any case.
    EXPECT_EQ(focused_field(f.h.w), c.focus);
    f.press(typed("x"));
    EXPECT_EQ(render_marked(f.commit_field.edit_cursor()), c.commit_after);
    EXPECT_EQ(render_marked(f.dialog_input.edit_cursor()), c.input_after);
    // Typing never opens or closes a dialog.
    EXPECT_EQ(f.h.w.view.dialog.has_value(), c.dialog != Dialog::None);
  }
}

TEST(KeyboardInput, CtrlEnterCommitsOnlyFromTheFocusedCommitField) {
  struct Case {
    const char* name;
    ViewMode mode;
    bool dialog;
    std::uint32_t mods;
    Lines jobs;
    const char* field_after;
  };
  // A commit queues "commit -m" with the field's text and empties the field; Enter without Ctrl or
  // Super, or with only Shift, adds a line break instead.
  const Case cases[] = {
      {"ctrl+enter commits", ViewMode::FileStatus, false, kCtrl, {{"commit", "-m", "Fix it"}}, "|"},
      {"super+enter commits",
       ViewMode::FileStatus,
       false,
       kSuper,
       {{"commit", "-m", "Fix it"}},
       "|"},
      {"enter alone adds a line", ViewMode::FileStatus, false, 0, {}, "Fix it\n|"},
      {"shift+enter adds a line", ViewMode::FileStatus, false, kShift, {}, "Fix it\n|"},
      {"ctrl+enter in the history view", ViewMode::History, false, kCtrl, {}, "Fix it|"},
      {"ctrl+enter confirms an open dialog instead",
       ViewMode::FileStatus,
       true,
       kCtrl,
       {{"fetch"}},
       "Fix it|"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KeyFixture f;
    f.h.w.view.view_mode = c.mode;
    f.h.w.view.commit_focused = true;
    // The dialog confirms with a fetch, so Ctrl+Enter there queues fetch rather than a commit and
    // the field keeps its text.
    if (c.dialog) open_confirm_dialog(f.h.w, "Fetch?", {{"fetch"}}, "Fetch", "Fetch");
    set_marked(f.commit_field, "Fix it|");
    // Enter always carries "\r" here; whether it adds a line or commits rests on the modifiers,
    // the view and the dialog.
    f.press(named(NamedKey::Enter, "\r"), c.mods);
    EXPECT_EQ(f.job_lines(), c.jobs);
    EXPECT_EQ(render_marked(f.commit_field.edit_cursor()), c.field_after);
    // In no case is a dialog left open: the one opened is confirmed by Ctrl+Enter.
    EXPECT_FALSE(f.h.w.view.dialog.has_value());
  }
}

TEST(KeyboardInput, DialogKeys) {
  struct Case {
    const char* name;
    ToolbarAction dialog;
    const char* input_before;
    std::vector<Press> presses;
    bool open_after;
    std::optional<std::string> picked;  // the picked commit's hash
    const char* input_after;
    Lines jobs;
    std::optional<std::string> message;
  };
  // Stash with "wip" in its input adds "-m wip" before "--", and with the input empty leaves the
  // -m pair out. The Merge picker's Down goes c0, c1, c2 and then stays on c2, Shift changing
  // nothing; Down, Down, Up ends back on c0. In "typing edits the input", "fe|" becomes "fea|",
  // Shift+Left selects the "a", and "t" replaces it.
  const Case cases[] = {
      {"enter confirms with an empty input",
       ToolbarAction::Stash,
       "|",
       {{named(NamedKey::Enter, "\r")}},
       false,
       std::nullopt,
       "|",
       {{"stash", "push", "--", "."}},
       std::nullopt},
      {"ctrl+enter confirms too",
       ToolbarAction::Stash,
       "wip|",
       {{named(NamedKey::Enter), kCtrl}},
       false,
       std::nullopt,
       "wip|",
       {{"stash", "push", "-m", "wip", "--", "."}},
       std::nullopt},
      {"escape cancels with an empty input",
       ToolbarAction::Branch,
       "|",
       {{named(NamedKey::Escape, "\x1b")}},
       false,
       std::nullopt,
       "|",
       {},
       std::nullopt},
      {"typing edits the input",
       ToolbarAction::Branch,
       "fe|",
       {{typed("a")}, {named(NamedKey::ArrowLeft), kShift}, {typed("t")}},
       true,
       std::nullopt,
       "fet|",
       {},
       std::nullopt},
      {"space in the input",
       ToolbarAction::Tag,
       "v|",
       {{named(NamedKey::Space, " ")}, {named(NamedKey::Backspace)}},
       true,
       std::nullopt,
       "v|",
       {},
       std::nullopt},
      {"up and down move in an input without a picker",
       ToolbarAction::Tag,
       "v1|",
       {{named(NamedKey::Home)}, {named(NamedKey::ArrowDown)}},
       true,
       std::nullopt,
       "v1|",
       {},
       std::nullopt},
      {"down picks the first commit",
       ToolbarAction::Merge,
       "|",
       {{named(NamedKey::ArrowDown)}},
       true,
       "c0",
       "|",
       {},
       std::nullopt},
      {"down, down, up",
       ToolbarAction::Merge,
       "|",
       {{named(NamedKey::ArrowDown)}, {named(NamedKey::ArrowDown)}, {named(NamedKey::ArrowUp)}},
       true,
       "c0",
       "|",
       {},
       std::nullopt},
      {"down stops at the last commit",
       ToolbarAction::Merge,
       "|",
       {{named(NamedKey::ArrowDown)},
        {named(NamedKey::ArrowDown), kShift},
        {named(NamedKey::ArrowDown)},
        {named(NamedKey::ArrowDown)}},
       true,
       "c2",
       "|",
       {},
       std::nullopt},
      {"enter without a picked commit keeps the merge open",
       ToolbarAction::Merge,
       "|",
       {{named(NamedKey::Enter)}},
       true,
       std::nullopt,
       "|",
       {},
       "pick a commit to merge"},
      {"typing into a dialog without an input",
       ToolbarAction::Discard,
       "ab|",
       {{typed("x")}, {named(NamedKey::Backspace)}, {named(NamedKey::ArrowLeft)}},
       true,
       std::nullopt,
       "ab|",
       {},
       std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KeyFixture f;
    // Set before the dialog opens, since Merge's picker lists these three commits as its rows.
    f.h.w.view.commits = {commit("c0"), commit("c1"), commit("c2")};
    open_toolbar_dialog(f.h.w, c.dialog, DialogInput{f.dialog_input, fixed_fonts()});
    ASSERT_TRUE(f.h.w.view.dialog.has_value());
    // Marked only after the dialog has opened, so the case's own text is what the keys act on.
    set_marked(f.dialog_input, c.input_before);
    f.press_all(c.presses);
    EXPECT_EQ(f.h.w.view.dialog.has_value(), c.open_after);
    // picked_commit is only read while the dialog is still open.
    if (f.h.w.view.dialog) {
      EXPECT_EQ(f.h.w.view.dialog->picked_commit, c.picked);
    }
    EXPECT_EQ(render_marked(f.dialog_input.edit_cursor()), c.input_after);
    EXPECT_EQ(f.job_lines(), c.jobs);
    // Only the Merge case confirmed without a picked commit expects a status message; every other
    // case expects none.
    EXPECT_EQ(f.h.w.status_message, c.message);
  }
}

// Where the paste and copy tests direct the keys.
enum class Focus { Commit, Dialog, DialogWithoutInput, None };

// Focus::None uses the History view with commit_focused set, which focused_field reports as no
// focused input.
void focus(KeyFixture& f, Focus focus) {
  switch (focus) {
    case Focus::Commit:
      f.focus_commit_field();
      break;
    case Focus::Dialog:
      f.focus_commit_field();
      f.open_dialog(true);
      break;
    case Focus::DialogWithoutInput:
      f.focus_commit_field();
      f.open_dialog(false);
      break;
    case Focus::None:
      f.h.w.view.view_mode = ViewMode::History;
      f.h.w.view.commit_focused = true;
      break;
  }
}

TEST(KeyboardInput, PasteFiltersByTheInputsLines) {
  struct Case {
    const char* name;
    Focus focus;
    bool has_clipboard;
    std::optional<std::string> clip;
    const char* commit_after;
    const char* input_after;
  };
  // CRLF line ends: the commit field keeps three lines joined by "\n", the dialog input runs them
  // together with no separator.
  const std::string three = "one\r\ntwo\r\nthree";
  // The "tabs and other controls" case shows the filter dropping the tab, the 0x01 byte and the
  // trailing sequence while keeping the newline.
  const Case cases[] = {
      {"three lines into the commit field", Focus::Commit, true, three, "aone\ntwo\nthree|",
       "c[d|]"},
      {"three lines into the dialog input", Focus::Dialog, true, three, "a[b|]", "conetwothree|"},
      {"tabs and other controls go in both", Focus::Commit, true, "x\ty\x01\nz\xC2\x9F", "axy\nz|",
       "c[d|]"},
      {"no clipboard", Focus::Commit, false, three, "a[b|]", "c[d|]"},
      {"the clipboard holds no text", Focus::Commit, true, std::nullopt, "a[b|]", "c[d|]"},
      {"the clipboard's text is empty", Focus::Commit, true, "", "a[b|]", "c[d|]"},
      {"no focused input", Focus::None, true, three, "a[b|]", "c[d|]"},
      {"a dialog without an input", Focus::DialogWithoutInput, true, three, "a[b|]", "c[d|]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KeyFixture f;
    focus(f, c.focus);
    f.clipboard->text = c.clip;
    if (!c.has_clipboard) f.h.w.clipboard.reset();
    // Both fields start with a selection, so a paste shows as a replacement and the field it did
    // not reach keeps its brackets.
    set_marked(f.commit_field, "a^b|");
    set_marked(f.dialog_input, "c^d|");
    f.press(chord("v"), kCtrl);
    EXPECT_EQ(render_marked(f.commit_field.edit_cursor()), c.commit_after);
    EXPECT_EQ(render_marked(f.dialog_input.edit_cursor()), c.input_after);
    // A paste never changes what the clipboard holds.
    EXPECT_EQ(f.clipboard->text, c.clip);
  }
}

TEST(KeyboardInput, CopyAndCutThroughTheClipboard) {
  struct Case {
    const char* name;
    Focus focus;
    const char* before;
    bool cut;
    bool has_clipboard;
    bool refuse;
    const char* after;
    std::string clip_after;
  };
  // "a|bc^" puts the anchor after the cursor, so the selection is still "bc" and the cut leaves
  // "a|". With Focus::None the commit field keeps its selection and "old" stays, since no input
  // has focus.
  const Case cases[] = {
      {"copy", Focus::Commit, "a^bc|d", false, true, false, "a[bc|]d", "bc"},
      {"cut", Focus::Commit, "a^bc|d", true, true, false, "a|d", "bc"},
      {"cut across lines", Focus::Commit, "a^b\nc|d", true, true, false, "a|d", "b\nc"},
      {"cut in the dialog input", Focus::Dialog, "a|bc^", true, true, false, "a|", "bc"},
      {"copy without a selection", Focus::Commit, "ab|", false, true, false, "ab|", "old"},
      {"cut without a selection", Focus::Commit, "ab|", true, true, false, "ab|", "old"},
      {"copy with no focused input", Focus::None, "a^bc|d", false, true, false, "a[bc|]d", "old"},
      {"cut the clipboard refuses keeps the text", Focus::Commit, "a^bc|d", true, true, true,
       "a[bc|]d", "old"},
      {"cut without a clipboard keeps the text", Focus::Commit, "a^bc|d", true, false, false,
       "a[bc|]d", "old"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KeyFixture f;
    focus(f, c.focus);
    // "old" shows whether a copy or cut wrote anything; with refuse set, the cut keeps both the
    // field's text and "old".
    f.clipboard->text = "old";
    f.clipboard->refuse = c.refuse;
    if (!c.has_clipboard) f.h.w.clipboard.reset();
    // Only Focus::Dialog acts on the dialog input; every other focus marks the commit field.
    TextField& field = c.focus == Focus::Dialog ? f.dialog_input : f.commit_field;
    set_marked(field, c.before);
    f.press(chord(c.cut ? "x" : "c"), kCtrl);
    EXPECT_EQ(render_marked(field.edit_cursor()), c.after);
    EXPECT_EQ(f.clipboard->text, c.clip_after);
  }
}

// The window's own chord table decides: a rebound copy leaves Ctrl+C an ordinary
// key, which inserts nothing because Ctrl is held.
TEST(KeyboardInput, ChordsFollowTheWindowsTable) {
  KeyFixture f;
  f.focus_commit_field();
  // Judged by the presses below, Copy answers Ctrl+Shift+C and not Ctrl+C, and Paste answers Alt
  // with P.
  f.h.w.key_chords = {{'c', true, true, false, KeyAction::Copy},
                      {'p', false, false, true, KeyAction::Paste}};
  f.clipboard->text = "old";
  set_marked(f.commit_field, "a^bc|");

  // Ctrl+C is now an ordinary key; with Ctrl held it types nothing, so "bc" stays selected and the
  // clipboard keeps "old".
  f.press(chr("c", "c", "c"), kCtrl);
  EXPECT_EQ(f.clipboard->text, "old");
  EXPECT_EQ(render_marked(f.commit_field.edit_cursor()), "a[bc|]");

  // Shift held: the layout reads "C" and produces no text, which is the table's Copy chord, so
  // "bc" reaches the clipboard.
  f.press(chr("C", "c", std::nullopt), kCtrl | kShift);
  EXPECT_EQ(f.clipboard->text, "bc");

  f.clipboard->text = "Z";
  f.press(chr("\xCF\x80", "p", "\xCF\x80"), kAlt);  // Alt+P pastes instead of typing
  // The pasted "Z" replaces the still-selected "bc".
  EXPECT_EQ(render_marked(f.commit_field.edit_cursor()), "aZ|");
}

TEST(KeyboardInput, SelectAll) {
  struct Case {
    const char* name;
    ViewMode mode;
    bool commit_focused;
    std::optional<bool> dialog_input;  // a dialog, with or without its input
    std::optional<FileSelection> selection_before;
    const char* commit_after;
    const char* input_after;
    std::optional<FileSelection> selection_after;
    std::string diff_after;
  };
  const FileSelection unstaged_b{{"b"}, "b", 1, false};
  const FileSelection staged_s{{"s"}, "s", 0, true};
  // Select all goes to the dialog's input when it has one, does nothing under a dialog without
  // one, selects the commit field when it has focus in File Status, and otherwise selects the
  // whole file list the selection lies in, loading the diff named by the selection's second
  // member; the History view does nothing.
  const Case cases[] = {
      {"the dialog input", ViewMode::FileStatus, true, true, unstaged_b, "a\nb|", "[cd|]",
       unstaged_b, ""},
      {"a dialog without input", ViewMode::FileStatus, true, false, unstaged_b, "a\nb|", "cd|",
       unstaged_b, ""},
      {"the focused commit field", ViewMode::FileStatus, true, std::nullopt, unstaged_b, "[a\nb|]",
       "cd|", unstaged_b, ""},
      {"the whole Unstaged list", ViewMode::FileStatus, false, std::nullopt, unstaged_b, "a\nb|",
       "cd|", FileSelection{{"a", "b", "c"}, "c", 0, false}, "diff of c"},
      {"the whole Staged list", ViewMode::FileStatus, false, std::nullopt, staged_s, "a\nb|", "cd|",
       FileSelection{{"c", "s"}, "s", 0, true}, "diff of s (staged)"},
      {"no file selection", ViewMode::FileStatus, false, std::nullopt, std::nullopt, "a\nb|", "cd|",
       std::nullopt, ""},
      {"the history view", ViewMode::History, true, std::nullopt, unstaged_b, "a\nb|", "cd|",
       unstaged_b, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KeyFixture f;
    RepoView& v = f.h.w.view;
    // Going by the expected lists, a and b change only in the work tree, c in both, s only in the
    // index, so Unstaged lists a, b, c and Staged lists c, s.
    v.status = {{"a", U' ', U'M'}, {"b", U' ', U'D'}, {"c", U'M', U'M'}, {"s", U'A', U' '}};
    v.view_mode = c.mode;
    v.commit_focused = c.commit_focused;
    // nullopt opens no dialog; true or false opens one with or without its input.
    if (c.dialog_input) f.open_dialog(*c.dialog_input);
    v.file_selection = c.selection_before;
    set_marked(f.commit_field, "a\nb|");
    set_marked(f.dialog_input, "cd|");
    f.press(chord("a"), kCtrl);
    // Pending diff loads are finished with named_diff, so diff_text names the path asked for;
    // cases that ask for none keep "".
    f.h.finish_diffs(named_diff);
    EXPECT_EQ(render_marked(f.commit_field.edit_cursor()), c.commit_after);
    EXPECT_EQ(render_marked(f.dialog_input.edit_cursor()), c.input_after);
    EXPECT_EQ(v.file_selection, c.selection_after);
    EXPECT_EQ(v.diff_text, c.diff_after);
  }
}

// A selection whose list has emptied since (no refresh yet) stays as it was.
TEST(KeyboardInput, SelectAllOverAnEmptyListKeepsTheSelection) {
  KeyFixture f;
  RepoView& v = f.h.w.view;
  v.view_mode = ViewMode::FileStatus;
  // Only the staged "s" is left, so the unstaged list the selection came from is empty.
  v.status = {{"s", U'A', U' '}};
  const FileSelection before{{"gone"}, "gone", 0, false};
  v.file_selection = before;
  f.press(chord("a"), kCtrl);
  EXPECT_EQ(v.file_selection, before);
  // No diff is requested either.
  EXPECT_FALSE(v.diff_key.has_value());
}

TEST(KeyboardInput, CtrlTabCyclesTabsUnlessADialogIsOpen) {
  struct Case {
    const char* name;
    std::uint32_t mods;
    bool dialog;
    std::size_t active_after;
  };
  // Forward from tab 0 goes to 1; backwards from 0 wraps to the last tab, 2.
  const Case cases[] = {
      {"ctrl+tab", kCtrl, false, 1},
      {"super+tab", kSuper, false, 1},
      {"ctrl+shift+tab wraps backwards", kCtrl | kShift, false, 2},
      {"tab alone", 0, false, 0},
      {"ctrl+tab under a dialog", kCtrl, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Three tabs, the first one active.
    KeyFixture f({"/r/a", "/r/b", "/r/c"});
    if (c.dialog) f.open_dialog(true);
    f.press(named(NamedKey::Tab, "\t"), c.mods);
    EXPECT_EQ(f.h.w.active_tab, c.active_after);
    // The dialog stays open, so Ctrl+Tab neither moved the tab nor closed it.
    EXPECT_EQ(f.h.w.view.dialog.has_value(), c.dialog);
  }
}

TEST(KeyboardInput, OpenFolderAndCloseTabWaitForNoDialog) {
  struct Case {
    const char* name;
    const char* key;
    bool dialog;
    std::size_t picker_calls;
    std::vector<std::string> tabs_after;
  };
  // Ctrl+W closes the active tab, the first, leaving "/r/b"; under a dialog neither chord does
  // anything.
  const Case cases[] = {
      {"ctrl+o asks for a folder", "o", false, 1, {"/r/a", "/r/b"}},
      {"ctrl+o under a dialog", "o", true, 0, {"/r/a", "/r/b"}},
      {"ctrl+w closes the active tab", "w", false, 0, {"/r/b"}},
      {"ctrl+w under a dialog", "w", true, 0, {"/r/a", "/r/b"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KeyFixture f({"/r/a", "/r/b"});
    f.focus_commit_field();
    if (c.dialog) f.open_dialog(true);
    // The dialog input starts as "d|" so a typed "o" or "w" would show.
    set_marked(f.dialog_input, "d|");
    f.press(chr(c.key, c.key, c.key), kCtrl);
    // picker.starts counts the folder picker's launches.
    EXPECT_EQ(f.h.picker.starts.size(), c.picker_calls);
    EXPECT_EQ(f.h.tab_folders(), c.tabs_after);
    // Under a dialog the chord is an ordinary key with Ctrl held: nothing typed.
    EXPECT_EQ(render_marked(f.dialog_input.edit_cursor()), "d|");
    EXPECT_EQ(f.h.w.view.dialog.has_value(), c.dialog);
  }
}

TEST(KeyboardInput, EscapeClosesAContextMenuAndNothingElse) {
  KeyFixture f;
  f.open_dialog(true);
  // An empty item list is still an open menu, since only has_value is checked.
  f.h.w.view.context_menu = std::vector<ContextMenuItem>{};
  f.h.w.caret_visible = false;
  const Instant blink = f.h.w.last_blink;
  // The clock moves and a frame is drawn first, so a restarted blink would change last_blink, and
  // the redraw count starts after that frame.
  f.h.clock.t += std::chrono::seconds(1);
  f.h.draw_frame();
  const int redraws = f.h.window.redraw_requests;

  f.press(named(NamedKey::Escape, "\x1b"));
  EXPECT_FALSE(f.h.w.view.context_menu.has_value());
  EXPECT_TRUE(f.h.w.view.dialog.has_value());
  EXPECT_FALSE(f.h.w.caret_visible);
  EXPECT_EQ(f.h.w.last_blink, blink);
  // Closing the menu asks for exactly one redraw but neither shows the caret nor restarts its
  // blink.
  EXPECT_EQ(f.h.window.redraw_requests, redraws + 1);

  f.press(named(NamedKey::Escape, "\x1b"));  // now the dialog's Cancel
  EXPECT_FALSE(f.h.w.view.dialog.has_value());
}

TEST(KeyboardInput, APressShowsTheCaretAndRestartsItsBlinkAReleaseDoesNothing) {
  KeyFixture f;
  f.focus_commit_field();
  f.h.w.caret_visible = false;
  const Instant blink = f.h.w.last_blink;
  // Three seconds later, so a restarted blink makes last_blink equal the new clock time.
  f.h.clock.t += std::chrono::seconds(3);

  KeyEvent release = typed("x");
  // A release types nothing and leaves the caret and blink as they were.
  release.pressed = false;
  f.press(release);
  EXPECT_FALSE(f.h.w.caret_visible);
  EXPECT_EQ(f.h.w.last_blink, blink);
  EXPECT_EQ(f.commit_field.text(), "");

  f.h.draw_frame();
  const int redraws = f.h.window.redraw_requests;
  // Any press shows the caret, even an arrow that cannot move in the empty field.
  f.press(named(NamedKey::ArrowLeft));
  EXPECT_TRUE(f.h.w.caret_visible);
  EXPECT_EQ(f.h.w.last_blink, f.h.clock.t);
  EXPECT_EQ(f.h.window.redraw_requests, redraws + 1);
}

// With no tab open no key opens, closes, commits or types anything.
TEST(KeyboardInput, KeysWithNoTabOpen) {
  KeyFixture f(std::vector<std::string>{});
  ASSERT_FALSE(f.h.w.active_tab.has_value());
  // Shows that no paste inserts it and no cut overwrites it.
  f.clipboard->text = "clip";
  f.press_all({{named(NamedKey::Enter), kCtrl},
               {typed("x")},
               {named(NamedKey::Backspace)},
               {chord("a"), kCtrl},
               {chord("v"), kCtrl},
               {chord("x"), kCtrl},
               {chord("w"), kCtrl},
               {named(NamedKey::Tab), kCtrl},
               {named(NamedKey::Escape)}});
  EXPECT_TRUE(f.h.w.tabs.empty());
  EXPECT_TRUE(f.h.jobs.jobs.empty());
  EXPECT_EQ(f.commit_field.text(), "");
  EXPECT_EQ(f.clipboard->text, "clip");
  // No key sets a status message either.
  EXPECT_FALSE(f.h.w.status_message.has_value());
}

}  // namespace
}  // namespace tolvan
