/*
 * Walks the name one decoded character at a time, writing controls as visible escapes and
 * re-encoding every other character as UTF-8.
 */
#include "app/model/display_name.h"

#include "platform/unicode.h"

namespace tolvan {

std::string display_name(std::string_view name) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(name.size());
  std::size_t pos = 0;
  while (pos < name.size()) {
    const char32_t c = next_char(name, pos);
    switch (c) {
      case U'\n':
        out += "\\n";
        continue;
      case U'\r':
        out += "\\r";
        continue;
      case U'\t':
        out += "\\t";
        continue;
      default:
        break;
    }
    if (c < 0x20 || c == 0x7F) {
      out += "\\x";
      // High nibble, then low nibble: 0x1B gives "\x1b".
      out += kHex[(c >> 4) & 0xF];
      out += kHex[c & 0xF];
      continue;
    }
    append_utf8(out, c);
  }
  return out;
}

}  // namespace tolvan
