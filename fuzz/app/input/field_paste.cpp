// Clipboard bytes pasted into the Git window's two text inputs, the commit
// message and a dialog's input, among the keys a user presses there: typed
// text, arrows with and without Shift, Home and End, Backspace, Delete, Space,
// Enter in the commit message, select all, copy and cut. Keys go through the
// window's keyboard handler and its key chords, as the shell delivers them.
//
// Invariants, after every key: the field's text is valid UTF-8 and holds no
// control character (a line feed only in the commit message: a dialog's input
// is one line); the caret and the selection's anchor lie inside the text on
// character boundaries. A paste puts the clipboard's characters without its
// control characters where the selection was, and leaves the caret right
// after them.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/input/keyboard_input.h"
#include "app/model/git_window_state.h"
#include "field/text_field.h"
#include "fuzz_check.h"
#include "platform/shell/window.h"
#include "platform/unicode.h"
#include "text/helpers.h"
#include "text/text.h"

namespace {

using namespace tolvan;
using fuzz::check;

FontSystem* g_fonts = nullptr;

class FuzzClipboard final : public Clipboard {
 public:
  std::optional<std::string> text;
  std::optional<std::string> get_text() override { return text; }
  bool set_text(const std::string& t) override {
    text = t;
    return true;
  }
};

bool is_control(char32_t c) { return c <= 0x1F || (c >= 0x7F && c <= 0x9F); }

// Text a field can already hold: valid UTF-8 without control characters, with
// line feeds only where they are kept.
std::string field_text(FuzzedDataProvider& in, bool lines) {
  std::string text;
  const std::size_t n = in.ConsumeIntegralInRange<std::size_t>(0, 24);
  for (std::size_t i = 0; i < n; ++i) {
    char32_t c = in.ConsumeBool() ? in.ConsumeIntegralInRange<char32_t>(0x20, 0x7E)
                                  : in.ConsumeIntegralInRange<char32_t>(0, 0x10FFFF);
    if (c == U'\n' && lines) {
      text += '\n';
      continue;
    }
    if (is_control(c) || (c >= 0xD800 && c <= 0xDFFF)) c = U'é';
    append_utf8(text, c);
  }
  return text;
}

// The clipboard's characters as a field takes them: control characters gone,
// line feeds kept only in the commit message.
std::string pasted_form(std::string_view clip, bool lines) {
  std::string out;
  const std::string valid = utf8_lossy(clip);
  for (std::size_t pos = 0; pos < valid.size();) {
    const std::size_t start = pos;
    const char32_t c = next_char(valid, pos);
    if (is_control(c) && !(lines && c == U'\n')) continue;
    out.append(valid, start, pos - start);
  }
  return out;
}

std::size_t flat_offset(const Buffer& buffer, Cursor c) {
  std::size_t offset = 0;
  for (std::size_t i = 0; i < c.line; ++i) offset += buffer.lines()[i].text().size() + 1;
  return offset + c.index;
}

void check_inside(const Buffer& buffer, Cursor c, std::string_view what) {
  check(c.line < buffer.line_count(), what);
  const std::string& line = buffer.lines()[c.line].text();
  check(c.index <= line.size() && is_char_boundary(line, c.index), what);
}

void check_field(const TextField& field, bool lines) {
  const EditCursor& ed = field.edit_cursor();
  const std::string text = field.text();
  check(is_valid_utf8(text), "the field's text is valid UTF-8");
  for (std::size_t pos = 0; pos < text.size();) {
    const char32_t c = next_char(text, pos);
    check(!is_control(c) || (lines && c == U'\n'), "the field holds no control character");
  }
  if (!lines) check(field.buffer().line_count() == 1, "a dialog's input is one line");
  check_inside(field.buffer(), ed.cursor(), "the caret is inside the text on a character");
  if (ed.selection().kind != SelectionKind::None)
    check_inside(field.buffer(), ed.selection().anchor, "the anchor is inside the text");
}

KeyEvent named(NamedKey k) {
  KeyEvent e;
  e.logical_key = Key::of(k);
  e.key_without_modifiers = Key::of(k);
  return e;
}

KeyEvent character(std::string key, std::optional<std::string> text) {
  KeyEvent e;
  e.logical_key = Key::of(key);
  e.key_without_modifiers = Key::of(std::move(key));
  e.text = std::move(text);
  return e;
}

constexpr NamedKey kMoves[] = {NamedKey::ArrowLeft, NamedKey::ArrowRight, NamedKey::ArrowUp,
                               NamedKey::ArrowDown, NamedKey::Home,       NamedKey::End,
                               NamedKey::Backspace, NamedKey::Delete,     NamedKey::Space};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  static FontSystem fonts{FixedAdvance{}};
  g_fonts = &fonts;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  FontSystem& fonts = *g_fonts;
  const bool commit = in.ConsumeBool();

  GitWindowState w;
  auto clipboard = std::make_shared<FuzzClipboard>();
  w.clipboard = clipboard;
  if (commit) {
    w.view.view_mode = ViewMode::FileStatus;
    w.view.commit_focused = true;
  } else {
    DialogState dialog;
    dialog.kind = DialogKind::NewBranch;
    dialog.has_input = true;
    w.view.dialog = dialog;
  }
  TextField commit_field(Metrics{13, 19}, "JetBrains Mono");
  TextField dialog_input(Metrics{13, 19}, "JetBrains Mono");
  TextField& field = commit ? commit_field : dialog_input;
  field.buffer().set_size(in.ConsumeBool() ? 400.0f : 60.0f, 80.0f);
  field.set_text(fonts, field_text(in, commit));
  check_field(field, commit);
  const KeyboardFields fields{commit_field, dialog_input, fonts};

  for (int step = 0; step < 32 && in.remaining_bytes() > 0; ++step) {
    w.modifiers = 0;
    switch (in.ConsumeIntegralInRange(0, 7)) {
      case 0:
      case 1: {
        clipboard->text = in.ConsumeRandomLengthString(96);
        const auto bounds = field.edit_cursor().selection_bounds();
        const Cursor start = bounds ? bounds->first : field.edit_cursor().cursor();
        const Cursor end = bounds ? bounds->second : field.edit_cursor().cursor();
        const std::string before = field.text();
        const std::size_t a = flat_offset(field.buffer(), start);
        const std::size_t b = flat_offset(field.buffer(), end);
        w.modifiers = Modifiers::kControl;
        handle_keyboard_input(w, fields, character("v", std::nullopt));
        if (clipboard->text->empty()) break;
        const std::string pasted = pasted_form(*clipboard->text, commit);
        check(field.text() == before.substr(0, a) + pasted + before.substr(b),
              "a paste puts the clipboard's characters where the selection was");
        check(flat_offset(field.buffer(), field.edit_cursor().cursor()) == a + pasted.size(),
              "the caret ends right after the pasted text");
        break;
      }
      case 2: {
        // A key's text as the layout produced it, any bytes.
        std::string text = in.ConsumeRandomLengthString(8);
        handle_keyboard_input(w, fields, character(text.empty() ? "a" : text, text));
        break;
      }
      case 3: {
        const NamedKey k = kMoves[in.ConsumeIntegralInRange<std::size_t>(0, std::size(kMoves) - 1)];
        if (in.ConsumeBool()) w.modifiers |= Modifiers::kShift;
        if (in.ConsumeBool()) w.modifiers |= Modifiers::kControl;
        handle_keyboard_input(w, fields, named(k));
        break;
      }
      case 4:
        // Enter is a line break in the commit message; in a dialog it is OK.
        if (commit) handle_keyboard_input(w, fields, named(NamedKey::Enter));
        break;
      case 5:
        w.modifiers = Modifiers::kControl;
        handle_keyboard_input(w, fields, character("a", std::nullopt));
        break;
      case 6:
        w.modifiers = Modifiers::kControl;
        handle_keyboard_input(w, fields, character(in.ConsumeBool() ? "x" : "c", std::nullopt));
        break;
      default:
        field.click(fonts, in.ConsumeIntegralInRange(-20, 500),
                    in.ConsumeIntegralInRange(-20, 200));
    }
    check_field(field, commit);
  }
  return 0;
}
