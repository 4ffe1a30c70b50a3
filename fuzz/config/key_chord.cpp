// A key chord as init.lua's keys table writes it ("ctrl+shift+z").
//
// Invariants: reading never throws; a chord that reads has one key that is a
// character other than white space, "+" and a control character (C0, DEL, C1:
// no key press gives one), an ASCII letter key is lower case, and the chord's
// written form reads back as the same chord.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "config/key_chords.h"
#include "fuzz_check.h"
#include "platform/unicode.h"

namespace {

using namespace tolvan;
using fuzz::check;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::optional<KeyChord> chord = fuzz::no_throw(
      "parse_chord", [&] { return parse_chord(fuzz::as_text(data, size), KeyAction::Save); });
  if (!chord) return 0;
  check(chord->action == KeyAction::Save, "a chord keeps its action");
  check(chord->key != U'+' && !is_white_space(chord->key), "a chord's key is a character");
  const bool control = chord->key <= 0x1F || (chord->key >= 0x7F && chord->key <= 0x9F);
  check(!control, "a chord's key is no control character");
  check(!(chord->key >= U'A' && chord->key <= U'Z'), "a letter key is lower case");

  std::string written;
  if (chord->ctrl) written += "ctrl+";
  if (chord->shift) written += "shift+";
  if (chord->alt) written += "alt+";
  append_utf8(written, chord->key);
  check(parse_chord(written, KeyAction::Save) == chord, "a chord's written form reads back");
  return 0;
}
