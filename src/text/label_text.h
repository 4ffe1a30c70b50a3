#pragma once
// Labels cut to the room they have, by characters: the tab titles, the status line,
// dialog and side-panel texts of both windows.
#include <cstddef>
#include <string>
#include <string_view>

namespace tolvan {

// `text` when it has at most `max_chars` characters (Unicode scalar values);
// otherwise its first max_chars − 1 characters followed by "…", so the result is
// never longer than `max_chars` and never cut inside a character. A limit of 0
// leaves "…" alone for any non-empty text.
std::string truncate_with_ellipsis(std::string_view text, std::size_t max_chars);

}  // namespace tolvan
