// The configuration editor's document under a user's edits: a file's bytes
// opened, then a sequence of typed characters, line breaks, deletions,
// indentation, motions with and without shift, clicks and drags, scrolling,
// pastes, selection deletes, undo and redo, and highlighting passes, as the
// editor window drives them (fixed-advance fonts, so no font files are read).
//
// Invariants, after every step: each line is valid UTF-8 without a line feed,
// and the cursor and the selection's anchor lie inside the text on character
// boundaries. At the end: undoing every step gives back the text as it was
// opened, byte for byte, and redoing them all gives back the edited text. A
// file opened read-only is never changed by an edit.
#include <fuzzer/FuzzedDataProvider.h>
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include "document/document.h"
#include "fuzz_check.h"
#include "platform/unicode.h"
#include "text/helpers.h"
#include "theme/theme.h"

namespace {

using namespace tolvan;
using fuzz::check;

std::filesystem::path g_file;
FontSystem* g_fonts = nullptr;

// Characters typed one at a time: plain letters, blanks, the characters that
// take more than one byte, a combining mark, a carriage return, or any scalar
// value.
char32_t typed_char(FuzzedDataProvider& in) {
  static constexpr char32_t kTyped[] = {U'a',      U'Z', U' ',          U'\t',     U'\r', U'é',
                                        U'\u0301', U'€', U'\U0001F600', U'\u200B', U'(',  U'-'};
  if (in.ConsumeBool())
    return kTyped[in.ConsumeIntegralInRange<std::size_t>(0, std::size(kTyped) - 1)];
  char32_t c = in.ConsumeIntegralInRange<char32_t>(1, 0x10FFFF);
  if (c >= 0xD800 && c <= 0xDFFF) c = U'?';  // keys produce characters, never surrogates
  return c;
}

bool on_boundary(const std::string& line, std::size_t index) {
  return index == line.size() ||
         (index < line.size() && (static_cast<unsigned char>(line[index]) & 0xC0) != 0x80);
}

void check_inside(const Buffer& buffer, Cursor c, std::string_view what) {
  check(c.line < buffer.line_count(), what);
  const std::string& line = buffer.lines()[c.line].text();
  check(c.index <= line.size() && on_boundary(line, c.index), what);
}

void check_valid(const Document& doc) {
  const EditCursor& ed = doc.edit_cursor();
  const Buffer& buffer = ed.buffer();
  check(buffer.line_count() > 0, "the buffer has a line");
  for (const BufferLine& line : buffer.lines()) {
    check(line.text().find('\n') == std::string::npos, "a line holds no line feed");
    check(is_valid_utf8(line.text()), "a line is valid UTF-8");
  }
  check_inside(buffer, ed.cursor(), "the cursor is inside the text on a character");
  if (ed.selection().kind != SelectionKind::None) {
    check_inside(buffer, ed.selection().anchor, "the anchor is inside the text on a character");
  }
}

constexpr Motion kMotions[] = {Motion::Left,      Motion::Right,  Motion::PreviousWord,
                               Motion::NextWord,  Motion::Up,     Motion::Down,
                               Motion::Home,      Motion::End,    Motion::BufferStart,
                               Motion::BufferEnd, Motion::PageUp, Motion::PageDown};

void step(Document& doc, FontSystem& fonts, FuzzedDataProvider& in) {
  switch (in.ConsumeIntegralInRange(0, 15)) {
    case 0: {
      const std::size_t n = in.ConsumeIntegralInRange<std::size_t>(1, 8);
      for (std::size_t i = 0; i < n; ++i) doc.apply_action(fonts, Action::insert(typed_char(in)));
      break;
    }
    case 1:
      doc.apply_action(fonts, Action::enter());
      break;
    case 2:
      doc.apply_action(fonts, Action::backspace());
      break;
    case 3:
      doc.apply_action(fonts, Action::del());
      break;
    case 4:
      doc.apply_action(fonts, in.ConsumeBool() ? Action::indent() : Action::unindent());
      break;
    case 5:
    case 6: {
      const Motion m = kMotions[in.ConsumeIntegralInRange<std::size_t>(0, std::size(kMotions) - 1)];
      doc.motion(fonts, m, in.ConsumeBool());
      break;
    }
    case 7: {
      const auto x = in.ConsumeIntegralInRange<std::int32_t>(-50, 900);
      const auto y = in.ConsumeIntegralInRange<std::int32_t>(-50, 700);
      switch (in.ConsumeIntegralInRange(0, 2)) {
        case 0:
          doc.apply_action(fonts, Action::click(x, y));
          break;
        case 1:
          doc.apply_action(fonts, Action::double_click(x, y));
          break;
        default:
          doc.apply_action(fonts, Action::drag(x, y));
      }
      break;
    }
    case 8:
      doc.apply_action(fonts, Action::scroll(in.ConsumeFloatingPointInRange(-2000.0f, 2000.0f)));
      break;
    case 9:
    case 10: {
      const std::string bytes = in.ConsumeRandomLengthString(64);
      // Raw clipboard bytes: the document itself makes them valid UTF-8.
      doc.insert_text(fonts, bytes);
      break;
    }
    case 11:
      (void)doc.delete_selection(fonts);
      break;
    case 12:
      doc.select_all();
      break;
    case 13:
      doc.undo(fonts);
      break;
    case 14:
      doc.redo(fonts);
      break;
    default:
      doc.update_highlight(fonts, Theme::fallback());
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char pattern[] = "/tmp/tolvan-fuzz-document-XXXXXX";
  if (::mkdtemp(pattern) == nullptr) fuzz::fail("no scratch folder for the document");
  g_file = std::filesystem::path(pattern) / "init.lua";
  std::atexit([] {
    std::error_code ec;
    std::filesystem::remove_all(g_file.parent_path(), ec);
  });
  static FontSystem fonts{FixedAdvance{}};
  g_fonts = &fonts;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  FontSystem& fonts = *g_fonts;
  {
    const std::string file_bytes = in.ConsumeRandomLengthString(512);
    std::FILE* f = std::fopen(g_file.c_str(), "wb");
    if (f == nullptr) fuzz::fail("cannot write the document's file");
    std::fwrite(file_bytes.data(), 1, file_bytes.size(), f);
    std::fclose(f);
  }
  Document doc(fonts, 15, 22, g_file, "JetBrains Mono");
  doc.edit_cursor().buffer().set_size(in.ConsumeIntegralInRange(0, 1) ? 600.0f : 40.0f, 300.0f);
  doc.edit_cursor().shape_as_needed(fonts);
  check_valid(doc);
  const std::string opened = buffer_text(doc.edit_cursor());

  for (int i = 0; i < 64 && in.remaining_bytes() > 0; ++i) {
    step(doc, fonts, in);
    check_valid(doc);
    if (doc.read_only())
      check(buffer_text(doc.edit_cursor()) == opened, "a read-only file never changes");
  }

  doc.close_group();
  const std::string edited = buffer_text(doc.edit_cursor());
  const std::size_t steps = doc.undo_stack().size();
  while (!doc.undo_stack().empty()) {
    doc.undo(fonts);
    check_valid(doc);
  }
  check(buffer_text(doc.edit_cursor()) == opened, "undoing every step gives back the opened text");
  for (std::size_t i = 0; i < steps; ++i) doc.redo(fonts);
  check_valid(doc);
  check(buffer_text(doc.edit_cursor()) == edited, "redoing every step gives back the edited text");
  return 0;
}
