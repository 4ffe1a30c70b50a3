/*
 * Reduces a key event to the first character of its unmodified key text, lowercased, for chord
 * lookup.
 */
#include "platform/shell/key_char.h"

#include <cstddef>
#include <string>

#include "platform/unicode.h"

namespace tolvan {

std::optional<char32_t> key_char(const KeyEvent& event) {
  const Key& key = event.key_without_modifiers;
  if (key.kind != Key::Kind::Character || key.text.empty()) return std::nullopt;
  const std::string lower = to_lower(key.text);
  // An empty lowercased text gives none, so next_char is never called on it.
  if (lower.empty()) return std::nullopt;
  std::size_t pos = 0;
  return next_char(lower, pos);
}

}  // namespace tolvan
