/*
 * Places the caption buttons by arithmetic from the bar's right edge, and hit-tests by comparing x
 * with each button's left edge, right to left. caption_button_rect is the single source of
 * positions; the other two functions derive theirs from it.
 */
#include "ui/caption_buttons.h"

#include <initializer_list>

namespace tolvan {

LayoutRect caption_button_rect(const CaptionBar& bar, CaptionButton button) {
  // At scale 1.5 each button is 66 px wide. On a 1000 px bar, Close starts at 934, Maximize at 868
  // and Minimize at 802, and the 51 px Config button at 751.
  const float w = kCaptionButtonWidth * bar.scale;
  switch (button) {
    case CaptionButton::Close:
      return {bar.width - w, 0, w, bar.height};
    case CaptionButton::Maximize:
      return {bar.width - 2 * w, 0, w, bar.height};
    case CaptionButton::Minimize:
      return {bar.width - 3 * w, 0, w, bar.height};
    case CaptionButton::Config:
      if (!bar.has_config) break;
      return {bar.width - 3 * w - kConfigButtonWidth * bar.scale, 0, kConfigButtonWidth * bar.scale,
              bar.height};
    case CaptionButton::None:
      break;
  }
  // None, and Config on a bar without it, fall through to an empty rectangle at the right edge.
  return {bar.width, 0, 0, 0};
}

float caption_buttons_left(const CaptionBar& bar) {
  return caption_button_rect(bar, bar.has_config ? CaptionButton::Config : CaptionButton::Minimize)
      .x;
}

CaptionButton hit_caption_button(const CaptionBar& bar, float x, float y) {
  // The negated comparison also rejects a NaN y.
  if (!(y >= 0 && y < bar.height)) return CaptionButton::None;
  // Right to left, each from its left edge on, so a point beyond the right edge
  // lands on Close.
  for (const CaptionButton b : {CaptionButton::Close, CaptionButton::Maximize,
                                CaptionButton::Minimize, CaptionButton::Config}) {
    // Without the configuration button the loop stops after Minimize, so points left of it hit
    // nothing.
    if (b == CaptionButton::Config && !bar.has_config) break;
    if (x >= caption_button_rect(bar, b).x) return b;
  }
  return CaptionButton::None;
}

}  // namespace tolvan
