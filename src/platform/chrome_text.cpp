/*
 * Cuts and lowercases chrome texts by counting Unicode characters rather than bytes, through the
 * shared unicode helpers.
 */
#include "platform/chrome_text.h"

#include "platform/unicode.h"

namespace tolvan {

std::string truncate_with_ellipsis(std::string_view text, std::size_t max_chars) {
  if (count_chars(text) <= max_chars) return std::string(text);
  // One character less is kept to leave room for the ellipsis: "hello" with a limit of 3 gives
  // "he…".
  std::string out(max_chars == 0 ? std::string_view{} : take_chars(text, max_chars - 1));
  out += "\u2026";
  return out;
}

std::optional<char32_t> key_char(const KeyEvent& event) {
  const Key& key = event.key_without_modifiers;
  if (key.kind != Key::Kind::Character || key.text.empty()) return std::nullopt;
  const std::string lower = to_lower(key.text);
  if (lower.empty()) return std::nullopt;
  std::size_t pos = 0;
  return next_char(lower, pos);
}

}  // namespace tolvan
