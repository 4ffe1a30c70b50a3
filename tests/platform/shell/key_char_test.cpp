#include "platform/shell/key_char.h"

#include <gtest/gtest.h>

#include <optional>
#include <utility>

namespace tolvan {
namespace {

KeyEvent press(Key logical, Key without_modifiers) {
  KeyEvent e;
  e.logical_key = std::move(logical);
  e.key_without_modifiers = std::move(without_modifiers);
  return e;
}

TEST(KeyChar, KeyWithoutModifiersLowercased) {
  struct Case {
    const char* name;
    KeyEvent event;
    std::optional<char32_t> want;
  };
  const Case cases[] = {
      // Shift+A: the logical key is "A", the key itself reads "a".
      {"shift+a", press(Key::of("A"), Key::of("a")), U'a'},
      // Ctrl+S produces a control character as the logical key on some systems;
      // only the key without modifiers counts.
      {"ctrl+s", press(Key::of("\x13"), Key::of("s")), U's'},
      {"caps lock", press(Key::of("Q"), Key::of("Q")), U'q'},
      {"non-ASCII capital", press(Key::of("\u00c4"), Key::of("\u00c4")), U'\u00e4'},
      {"Greek capital sigma", press(Key::of("\u03a3"), Key::of("\u03a3")), U'\u03c3'},
      // U+0130 lowers to "i" + U+0307; the first character is the i.
      {"dotted capital I", press(Key::of("\u0130"), Key::of("\u0130")), U'i'},
      {"several characters", press(Key::of("Ab"), Key::of("Ab")), U'a'},
      {"digit", press(Key::of("!"), Key::of("1")), U'1'},
      {"enter", press(Key::of(NamedKey::Enter), Key::of(NamedKey::Enter)), std::nullopt},
      {"arrow", press(Key::of(NamedKey::ArrowLeft), Key::of(NamedKey::ArrowLeft)), std::nullopt},
      {"unidentified", press(Key::unidentified(), Key::unidentified()), std::nullopt},
      // A character as the logical key but a named key without modifiers (a
      // layout that maps Shift+Enter to text) is still no character.
      {"named without modifiers", press(Key::of("x"), Key::of(NamedKey::Tab)), std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(key_char(c.event), c.want);
  }
}

}  // namespace
}  // namespace tolvan
