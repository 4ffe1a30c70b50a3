#include "app/layout/text_wrap.h"

#include <algorithm>

#include "platform/unicode.h"

namespace tolvan {
namespace {

// Breaks one line (no line feed in it) and appends its pieces to `out`.
void wrap_line(std::string_view rest, std::size_t max_chars, std::vector<std::string>& out) {
  while (count_chars(rest) > max_chars) {
    // The last space among the first max_chars + 1 characters: the characters
    // before it fit. A space at the very start would leave an empty line, so the
    // search begins at the second character.
    std::size_t pos = 0;
    std::size_t space = std::string_view::npos;
    for (std::size_t i = 0; i <= max_chars && pos < rest.size(); ++i) {
      const std::size_t at = pos;
      const char32_t c = next_char(rest, pos);
      if (c == U' ' && i >= 1) space = at;
    }
    if (space != std::string_view::npos) {
      out.emplace_back(rest.substr(0, space));
      rest.remove_prefix(space + 1);
    } else {
      out.emplace_back(take_chars(rest, max_chars));
      rest = skip_chars(rest, max_chars);
    }
  }
  out.emplace_back(rest);
}

}  // namespace

std::vector<std::string> wrap_to_chars(std::string_view text, std::size_t max_chars) {
  max_chars = std::max<std::size_t>(max_chars, 1);
  std::vector<std::string> out;
  while (true) {
    const std::size_t end = text.find('\n');
    wrap_line(text.substr(0, end), max_chars, out);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return out;
}

}  // namespace tolvan
