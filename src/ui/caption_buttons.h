#pragma once
// The caption buttons both windows draw at their title bar's right end: minimise,
// maximise and close, each as wide, ending at the window's right edge; the Git
// window also has the configuration button left of them. Drawing, presses and the
// system's hit test all take the buttons' places from here.
#include <cstdint>

#include "ui/layout_rect.h"

namespace tolvan {

// Logical px.
inline constexpr float kCaptionButtonWidth = 44;
inline constexpr float kConfigButtonWidth = 34;
inline constexpr float kCaptionGlyphInset = 17;  // from a button's left edge to its glyph

enum class CaptionButton : std::uint8_t {
  None = 0,
  Minimize = 1,
  Maximize = 2,  // maximise or restore
  Close = 3,
  Config = 4,
};

// A window's title bar as its caption buttons see it, physical px.
struct CaptionBar {
  float width = 0;   // the surface
  float height = 0;  // the title bar, already rounded to whole pixels
  float scale = 1;
  bool has_config = false;  // the Git window's configuration button
};

// Where `button` lies: the title bar's whole height, the three system buttons
// right to left from the right edge, the configuration button left of them. An
// empty rectangle at the bar's right end for None, and for Config on a bar
// without one.
LayoutRect caption_button_rect(const CaptionBar& bar, CaptionButton button);

// Where the caption buttons start: the free title bar ends here.
float caption_buttons_left(const CaptionBar& bar);

// The caption button at (x, y): only the title bar's rows count (0 ≤ y < height);
// a point beyond the right edge is on Close.
CaptionButton hit_caption_button(const CaptionBar& bar, float x, float y);

}  // namespace tolvan
