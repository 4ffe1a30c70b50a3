#pragma once
// Short texts of the window chrome: labels cut to the room they have, and the
// character a key press stands for in key chords.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/shell/window_events.h"

namespace tolvan {

// `text` when it has at most `max_chars` characters (Unicode scalar values);
// otherwise its first max_chars − 1 characters followed by "…", so the result is
// never longer than `max_chars` and never cut inside a character. A limit of 0
// leaves "…" alone for any non-empty text.
std::string truncate_with_ellipsis(std::string_view text, std::size_t max_chars);

// The character a key press stands for in key-chord lookup: the key as it reads
// with no modifier held, lowercased by the full Unicode mapping, first character.
// Modifiers are compared separately, so Ctrl+S and Ctrl+Shift+S both give 's'.
// None for named keys (Enter, arrows, F1 ...) and keys the shell cannot identify.
std::optional<char32_t> key_char(const KeyEvent& event);

}  // namespace tolvan
