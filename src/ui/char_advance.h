#pragma once
// How both windows measure text for layout: every character one advance of the
// 13 px monospaced UI font, whatever family the user picks, so that a text cut to
// a room and the room itself never disagree.
namespace tolvan {

inline constexpr float kCharAdvance = 7.8f;  // logical px per character

}  // namespace tolvan
