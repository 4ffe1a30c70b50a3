#pragma once
// The Git window's layout: rectangles and hit tests that drawing and input share.
//   ahead_behind_suffix.h   the " ↑n ↓m" mark of the current branch
//   context_menu_layout.h   where the right-click menu opens, its rectangle and items
//   dialog_layout.h         DialogLayout of the open dialog; text fields' text origins
//   file_status_layout.h    FileStatusLayout, file rows and their stage boxes
//   git_window_metrics.h    kGitMetrics: the window's fixed sizes (row, header, advance ...)
//   history_rows_text.h     texts of the visible history rows (with text_span.h)
//   history_table_layout.h  HistoryTableLayout, columns, rows, separators and their drag; what
//                           the graph drawing reads of the table
//   label_origin.h          where a label centred in a button by its character count starts
//   main_layout.h           MainLayout: toolbar, left column, selectors, main area; splitter
//   resize_border.h         the window's resize border where nothing else takes a press
//   scrollbars.h            the three scrollbar thumbs, their hit test and drag
//   side_panel_rows.h       SidePanelRow: the side panel's sections and rows, cut to its width
//   tab_strip.h             the tab strip: metrics, thumb, hit test, slots, titles cut to a tab
//   table_rows_band.h       the rows' band under a table's header band
//   text_wrap.h             text broken into lines of a character width (dialog messages)
//   toolbar_buttons.h       kToolbarButtons, their slots and the slot under a point
//   update_banner_layout.h  the update banner and its two buttons
#include "app/layout/ahead_behind_suffix.h"
#include "app/layout/context_menu_layout.h"
#include "app/layout/dialog_layout.h"
#include "app/layout/file_status_layout.h"
#include "app/layout/git_window_metrics.h"
#include "app/layout/history_rows_text.h"
#include "app/layout/history_table_layout.h"
#include "app/layout/label_origin.h"
#include "app/layout/main_layout.h"
#include "app/layout/resize_border.h"
#include "app/layout/scrollbars.h"
#include "app/layout/side_panel_rows.h"
#include "app/layout/tab_strip.h"
#include "app/layout/table_rows_band.h"
#include "app/layout/text_wrap.h"
#include "app/layout/toolbar_buttons.h"
#include "app/layout/update_banner_layout.h"
