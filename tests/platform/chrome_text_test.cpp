#include "platform/chrome_text.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace tolvan {
namespace {

TEST(TruncateWithEllipsis, CutsByCharacters) {
  struct Case {
    std::string text;
    std::size_t max;
    std::string want;
  };
  const Case cases[] = {
      {"abcdef", 4, "abc\u2026"},
      {"abcdef", 5, "abcd\u2026"},
      {"abcdef", 6, "abcdef"},
      {"abcdef", 100, "abcdef"},
      {"abcdef", 1, "\u2026"},
      {"abcdef", 0, "\u2026"},
      {"", 0, ""},
      {"", 3, ""},
      // Two-, three- and four-byte characters are cut whole, never inside.
      {"\u00e5\u00e4\u00f6\u00fc\u00df\u00e9", 4, "\u00e5\u00e4\u00f6\u2026"},
      {"\u00e5\u00e4\u00f6\u00fc\u00df\u00e9", 6, "\u00e5\u00e4\u00f6\u00fc\u00df\u00e9"},
      {"\u65e5\u672c\u8a9e\u30c6\u30ad\u30b9\u30c8", 3, "\u65e5\u672c\u2026"},
      {"\U0001F600\U0001F601\U0001F602", 2, "\U0001F600\u2026"},
      {"a\U0001F600b", 3, "a\U0001F600b"},
      // An ellipsis already at the end counts as one character.
      {"abc\u2026", 4, "abc\u2026"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << '"' << c.text << "\" to " << c.max);
    EXPECT_EQ(truncate_with_ellipsis(c.text, c.max), c.want);
  }
}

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
