#pragma once
// The caption buttons both windows draw at their title bar's right end, logical
// px: minimise, maximise and close, each as wide, with its glyph 17 px in; the
// Git window also has the configuration button left of them.
namespace tolvan {

inline constexpr float kCaptionButtonWidth = 44;
inline constexpr float kConfigButtonWidth = 34;
inline constexpr float kCaptionGlyphInset = 17;  // from a button's left edge to its glyph

}  // namespace tolvan
