/*
 * Maps the caret keys to text motions with a switch. The word modifier only changes Left, Right,
 * Home and End; Up and Down ignore it.
 */
#include "ui/key_motion.h"

namespace tolvan {

std::optional<Motion> key_motion(NamedKey key, bool by_word) {
  switch (key) {
    case NamedKey::ArrowLeft:
      return by_word ? Motion::PreviousWord : Motion::Left;
    case NamedKey::ArrowRight:
      return by_word ? Motion::NextWord : Motion::Right;
    case NamedKey::ArrowUp:
      return Motion::Up;
    case NamedKey::ArrowDown:
      return Motion::Down;
    case NamedKey::Home:
      return by_word ? Motion::BufferStart : Motion::Home;
    case NamedKey::End:
      return by_word ? Motion::BufferEnd : Motion::End;
    default:
      return std::nullopt;
  }
}

}  // namespace tolvan
