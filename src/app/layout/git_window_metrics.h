#pragma once
// The Git window's fixed sizes, in logical px, each with one home. Layout, drawing
// and input multiply them by the window's scale factor; none of them works a size
// out again on its own. The numbers that change with the window (its size, the
// title band, the side panel's width) are in LayoutMetrics (main_layout.h).
#include "ui/char_advance.h"

namespace tolvan {

struct GitWindowMetrics {
  // One row of every list: the side panel, the file lists, the History table and
  // the commit picker, the diff's lines; also the wheel's step.
  float row_height = 22;
  // A band of column or list titles: the History table's header and the File
  // Status lists' headers (a label line and 4 px above and below it).
  float header_height = 27;
  // One line of a label: the toolbar's, the selectors', titles, buttons.
  float label_height = 19;
  // What text widths are counted in: every character one advance of the 13 px
  // monospaced UI font, whatever family the user picks (the editor counts the same).
  float char_advance = kCharAdvance;
  // The toolbar band under the title band.
  float toolbar_height = 52;
  // From the toolbar's bottom to the side-panel list: the two view selectors and
  // the line under them.
  float side_list_offset = 72;
};

inline constexpr GitWindowMetrics kGitMetrics{};

}  // namespace tolvan
