/*
 * Splits text into lines one at a time by moving a cursor, and counts lines by running that same
 * splitter to the end.
 */
#include "git/diff_lines.h"

#include <algorithm>

namespace tolvan {

bool next_diff_line(std::string_view text, std::size_t& pos, std::string_view& line) {
  if (pos >= text.size()) return false;
  const std::size_t end = std::min(text.find_first_of("\r\n", pos), text.size());
  line = text.substr(pos, end - pos);
  pos = end;
  if (pos < text.size()) {
    // CR LF is a single line end, so "a\r\nb" gives "a" then "b" with no empty line between them.
    if (text[pos] == '\r' && pos + 1 < text.size() && text[pos + 1] == '\n') ++pos;
    ++pos;
  }
  return true;
}

std::size_t diff_line_count(std::string_view text) {
  std::size_t n = 0;
  std::size_t pos = 0;
  std::string_view line;
  while (next_diff_line(text, pos, line)) ++n;
  return n;
}

}  // namespace tolvan
