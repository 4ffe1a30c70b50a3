#pragma once
// The character a key press stands for in key chords, read from the key events the
// shell delivers; both windows look their chords up with it.
#include <optional>

#include "platform/shell/window_events.h"

namespace tolvan {

// The character a key press stands for in key-chord lookup: the key as it reads
// with no modifier held, lowercased by the full Unicode mapping, first character.
// Modifiers are compared separately, so Ctrl+S and Ctrl+Shift+S both give 's'.
// None for named keys (Enter, arrows, F1 ...) and keys the shell cannot identify.
std::optional<char32_t> key_char(const KeyEvent& event);

}  // namespace tolvan
