#pragma once
// The lines of the diff pane's text. The "+" of an untracked file's lines, the
// cut of long lines, drawing, the scroll extent and the wheel all count them with
// this one rule, the text layer's own: a line ends at LF, at CR LF, or at a lone
// CR (a file with old Mac line ends), and a line end at the very end starts no
// further line.
#include <cstddef>
#include <string_view>

namespace tolvan {

// Gives the line starting at byte `pos` of `text` without its line end, and moves
// `pos` past that line end; false (nothing given) once `pos` reaches the end.
bool next_diff_line(std::string_view text, std::size_t& pos, std::string_view& line);

// How many lines next_diff_line gives for `text` (0 for an empty text).
std::size_t diff_line_count(std::string_view text);

}  // namespace tolvan
