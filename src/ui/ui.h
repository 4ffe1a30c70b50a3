#pragma once
// What both windows' layouts, input and drawing share, below both of them and
// free of any window system or GPU: plain geometry and rules.
//   caption_buttons.h  CaptionButton: the title bar's caption buttons, where each lies, the hit
//   test char_advance.h     kCharAdvance: the width of a character when text is measured for layout
//   double_press.h     PreviousPress and is_double_press: half a second, 6 px
//   key_motion.h       key_motion: the caret motion of an arrow, Home or End key
//   layout_rect.h      LayoutRect and LayoutPoint, with the edge-inclusive hit test
//   scrollbar_thumb.h  ScrollbarThumb: where a thumb lies, its widths, the scroll a drag gives
//   wheel_notch.h      kLinesPerWheelNotch: the lines one notch of the wheel scrolls
//   window_border.h    hit_resize_border: the band along a window's edges that resizes it
#include "ui/caption_buttons.h"
#include "ui/char_advance.h"
#include "ui/double_press.h"
#include "ui/key_motion.h"
#include "ui/layout_rect.h"
#include "ui/scrollbar_thumb.h"
#include "ui/wheel_notch.h"
#include "ui/window_border.h"
