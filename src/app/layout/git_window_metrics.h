#pragma once
// The Git window's fixed sizes, in logical px, each with one home. Layout, drawing
// and input multiply them by the window's scale factor; none of them works a size
// out again on its own, and drawing places nothing by a number of its own. The
// numbers that change with the window (its size, the title band, the side panel's
// width) are in LayoutMetrics (main_layout.h).
#include "ui/char_advance.h"

namespace tolvan {

struct GitWindowMetrics {
  // One row of every list: the side panel, the file lists, the History table and
  // the commit picker, the diff's lines; also the wheel's step.
  float row_height = 22;
  // A band of column or list titles: the History table's header and the File
  // Status lists' headers (a label line and header_text_top above and below it).
  float header_height = 27;
  float header_text_top = 4;
  // One line of a label: the toolbar's, the selectors', titles, buttons.
  float label_height = 19;
  // What text widths are counted in: every character one advance of the 13 px
  // monospaced UI font, whatever family the user picks (the editor counts the same).
  float char_advance = kCharAdvance;
  // A list's or a table cell's text starts this far right of its left edge.
  float cell_text_inset = 6;

  // A text field's text (the commit message, the dialog input) lies this far
  // inside the field's rectangle, on each side.
  float text_field_inset_x = 6;
  float text_field_inset_y = 4;
  float caret_width = 2;

  // A tick box, square, in the commit area and in dialogs; its label starts
  // check_box_label_gap after it.
  float check_box = 15;
  float check_box_label_gap = 6;
  float check_box_label_raise = 1;  // the label's top above the box's

  // The title band: the free grab area the tab strip always leaves before the
  // caption buttons; a tab's title inset and its close glyph's distance from the
  // tab's right edge; the close box's hover wash, as high as this and as wide as
  // the close box; the "+" button's hover wash; the strip's thumb, drawn as high
  // as tab_thumb_height (tab_thumb_hot_height while held or hovered) and grabbed
  // over tab_thumb_grab_height above the band's bottom; the configuration button's
  // three dots.
  float tab_grab_area = 48;
  float tab_close_box = 24;   // the last part of a tab, where a press closes it
  float new_tab_button = 32;  // the "+" button's width
  float tab_title_inset = 10;
  float tab_title_room = 16;  // what a title leaves of its tab besides the close box
  float tab_close_glyph_inset = 17;
  float tab_close_hover_height = 18;
  float new_tab_hover_inset = 4;
  float new_tab_hover_width = 24;
  float new_tab_hover_height = 22;
  float tab_thumb_height = 3;
  float tab_thumb_hot_height = 5.1f;
  float tab_thumb_grab_height = 6;
  float config_dots_size = 14;

  // The toolbar band under the title band: a button's hover wash (from its top,
  // its height); its icon's centre, radius and stroke; its label's top; the
  // label's clip, from a little left of the slot to a little past its right edge;
  // the badge beside the icon's centre.
  float toolbar_height = 52;
  float toolbar_slot_width = 62;
  float toolbar_wash_top = 3;
  float toolbar_wash_height = 46;
  float toolbar_icon_x = 31;
  float toolbar_icon_y = 15;
  float toolbar_icon_radius = 7;
  float toolbar_icon_stroke = 1.6f;
  float toolbar_label_top = 28;
  float toolbar_label_clip_left = 2;
  float toolbar_label_clip_right = 64;
  float badge_x = 4.9f;  // right of the icon's centre
  float badge_y = 1.4f;  // above the icon's centre
  // The status line: its middle line below the title band, its right end inside
  // the window's, the room it keeps after the last toolbar button, and the
  // spinner left of it.
  float status_middle = 26;
  float status_right_inset = 16;
  float status_clearance = 48;
  float status_spinner_gap = 14;
  float status_spinner_radius = 6;

  // The left column: from the toolbar's bottom to the side-panel list (the two
  // view selectors and the line under them); the selectors' inset, height, the
  // second one's top and their labels' inset; the line between selectors and list
  // (its top, and its inset from either side); the side-panel text's inset.
  float side_list_offset = 72;
  float splitter_grab = 4;  // the splitter's band either side of the side panel's edge
  float selector_inset = 6;
  float selector_height = 25;
  float history_selector_top = 33;  // 2 px below the File Status selector
  float selector_label_x = 8;
  float selector_label_y = 3;
  float side_separator_top = 65;
  float side_separator_inset = 12;
  float side_text_inset = 10;
  // What a side-panel label keeps beside it, with the thumb.
  float side_label_room = 22;

  // File Status: the commit area below the lists (its height and the padding
  // around its widgets), the commit field's least height, the Commit button, the
  // room after the "Push after commit" label before the Amend box; the header
  // buttons (height, top inside the header, gap, and the padding a label gets);
  // each file row's stage box and its inset from the list's right edge; the room
  // a file row keeps beside its label; the diff text's inset from the pane's left
  // edge; how far a tick box's label clip reaches.
  float commit_area_height = 118;
  float commit_area_padding = 8;
  float commit_field_min_height = 20;
  float commit_button_width = 92;
  float commit_button_height = 26;
  float amend_box_gap = 20;
  float header_title_inset = 6;
  float header_button_height = 21;
  float header_button_top = 3;
  float header_button_gap = 6;
  float header_button_padding = 14;
  float row_box = 16;
  float row_box_inset = 6;
  float file_row_label_room = 36;
  float stage_glyph_top = 1.5f;
  float diff_text_inset_x = 8;
  float check_box_label_clip = 140;

  // The History table: the graph's left margin, the node glyph's offset from
  // the node's centre (times the theme's node scale), and the separators' two
  // bands: a press within separator_press_band of one grabs it, while the
  // pointer within separator_hover_band in the header band shows it hot.
  float graph_left = 8;
  float node_glyph_x = 3.9f;
  float node_glyph_y = 11;
  float separator_press_band = 5;
  float separator_hover_band = 4;

  // Dialogs: padding inside the box, the gap under the title, one message line,
  // one tick box or choice row (whose label buffer has the same line height), the
  // gap around the picker and the input, the buttons, the box's width without a
  // picker; with one, its least width, its least extra height and its own least
  // height; the gap between a row's box and its label.
  float dialog_padding = 16;
  float dialog_title_gap = 10;
  float dialog_message_line = 23;
  float dialog_row_height = 31;
  float dialog_gap = 8;
  float dialog_button_width = 96;
  float dialog_button_height = 28;
  float dialog_button_gap = 10;
  float dialog_width = 380;
  float dialog_picker_min_width = 360;
  float dialog_picker_extra = 120;
  float dialog_picker_min_height = 60;
  float dialog_row_label_gap = 10;

  // The update banner: its size, its margin from the window's right edge and the
  // toolbar, the band its version line is centred in, its buttons' height, the
  // two buttons' widths and the gap between them.
  float banner_width = 250;
  float banner_height = 74;
  float banner_margin = 14;
  float banner_text_band = 34;
  float banner_button_height = 26;
  float banner_take_width = 116;
  float banner_close_width = 60;
  float banner_button_gap = 8;

  // The context menu's width and text inset (its row height is kMenuRowHeight,
  // its buffer's line height); the main area's empty-state line's least inset;
  // the large loading spinner's radius.
  float menu_width = 150;
  float menu_text_inset = 10;
  float empty_state_min_inset = 8;
  float loading_spinner_radius = 15;
};

inline constexpr GitWindowMetrics kGitMetrics{};

}  // namespace tolvan
