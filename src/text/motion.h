#pragma once
// Where a caret motion takes the cursor: a plain enum of its own, so a caller that
// only names motions (the caret keys' table in src/ui) needs no buffer or font.
#include <cstdint>

namespace tolvan {

enum class Motion : std::uint8_t {
  Left,
  Right,
  PreviousWord,
  NextWord,
  Up,
  Down,
  Home,  // start of the line
  End,   // end of the line
  BufferStart,
  BufferEnd,
  PageUp,
  PageDown,
};

}  // namespace tolvan
