#pragma once
// Breaking a text into lines that fit a width counted in characters, the way the
// layout measures text (every character one advance). A dialog's message lines
// are drawn, and its widgets placed below them, from this one breaking.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tolvan {

// `text` in lines of at most `max_chars` characters (Unicode scalar values; a
// limit of 0 counts as 1). A line feed ends a line. A line too long breaks at its
// last space that keeps the line within the limit, and that space is dropped; a
// word longer than a whole line is cut at the limit. Other spaces are kept as
// they are, so a quoted name shows its own spacing. Empty text is one empty line.
std::vector<std::string> wrap_to_chars(std::string_view text, std::size_t max_chars);

}  // namespace tolvan
