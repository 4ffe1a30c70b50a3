/*
 * Shortens a label to a character limit and marks any cut with an ellipsis.
 */
#include "text/label_text.h"

#include "platform/unicode.h"

namespace tolvan {

std::string truncate_with_ellipsis(std::string_view text, std::size_t max_chars) {
  if (count_chars(text) <= max_chars) return std::string(text);
  // Zero is tested first because max_chars − 1 would wrap.
  std::string out(max_chars == 0 ? std::string_view{} : take_chars(text, max_chars - 1));
  out += "\u2026";
  return out;
}

}  // namespace tolvan
