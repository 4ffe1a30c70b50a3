#pragma once
// Font systems in which every character has one advance, so where text goes
// reads as a count of characters, without a font file.
//
// fixed_fonts(): 1 em per character, so at kMetrics' font size 10 every
// character is 10 px wide and a row is 20 px high: for the tests of text
// buffers, editors and fields, which count characters.
// window_fonts(): 0.6 em per character, JetBrains Mono's own advance, so at the
// Git window's 13 px every character is kCharAdvance (7.8 px) wide, the width
// the window's layout measures text in: for the tests of the window's drawing,
// whose text must land where that layout puts it.
//
// Header-only: include it only from a test program that links tolvan::text.
#include "text/text.h"

namespace tolvan::testing {

inline constexpr Metrics kMetrics{10, 20};

// One font system for the whole test program.
inline FontSystem& fixed_fonts() {
  static FontSystem fonts(FixedAdvance{1.0f, 0.8f, 0.2f});
  return fonts;
}

// A font system of its own, for an owner that takes it (GitWindowText).
inline FontSystem window_fonts() { return FontSystem(FixedAdvance{0.6f, 0.8f, 0.2f}); }

}  // namespace tolvan::testing
