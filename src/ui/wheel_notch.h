#pragma once
// How far one notch of a mouse wheel scrolls a list, the diff or a text: three
// lines of whatever the view's line is, in both windows, so the wheel feels the
// same everywhere.
namespace tolvan {

inline constexpr float kLinesPerWheelNotch = 3.0f;

}  // namespace tolvan
