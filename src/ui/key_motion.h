#pragma once
// What the caret keys do in a text input of either window: the Git window's
// commit field and dialog input, and the configuration editor's document.
#include <optional>

#include "platform/shell/window_events.h"
#include "text/motion.h"

namespace tolvan {

// The caret motion of a named key: the four arrows, Home and End. With `by_word`
// (Ctrl or Super held) Left and Right move by word and Home and End to the text's
// ends. None for any other key; Page Up and Page Down are the editor's own, as
// only its document has pages.
std::optional<Motion> key_motion(NamedKey key, bool by_word);

}  // namespace tolvan
