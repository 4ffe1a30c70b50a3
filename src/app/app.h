#pragma once
// tolvan's application layer: the Git window and what it stores.
//   session.h        session.json: records, exact reading and writing
//   session_merge.h  the Git window's part of session.json, merged over the stored file
//   graph_lanes.h    the history graph's lane layout, computed once per snapshot
//   graph_draw.h     the history table's graph, selection bar, header lines and separators
//   repo_view.h      RepoView, what the window shows of one repository (with
//                    file_selection.h, dialog_state.h, context_menu_item.h, menu_action.h)
//   repo_tab.h       RepoTab, one tab with its parked view and commit draft
//   window_ports.h   clock, job starter, synchronous git and commit field interfaces
//   git_window_state.h  the Git window's plain state, apart from its GPU side
//   worker_jobs.h    status message, refreshes and git jobs with busy labels
//   early_refresh.h  the first refresh, started before the window and taken by it
//   repo_tabs.h      open, select, cycle, close tabs; title; tab strip geometry
//   session_persist.h   persist_session: the window's part of session.json
//   push_branch.h    the push of the current branch
//   job_results.h    worker results applied to their tab
//   layout_rect.h    LayoutRect and LayoutPoint, the layouts' plain geometry
//   main_layout.h    MainLayout: toolbar, left column, selectors, main area; splitter
//   toolbar_buttons.h  TOOLBAR_BUTTONS, their slots and the slot under a point
//   file_status_layout.h  FileStatusLayout, file rows and their stage boxes
//   dialog_layout.h  DialogLayout of the open dialog; text fields' text origins
//   history_table_layout.h  HistoryTableLayout, columns, rows, separators and their drag
//   scrollbars.h     the three scrollbar thumbs, their hit test and drag
//   update_banner_layout.h  the update banner and its two buttons
//   history_rows_text.h  texts of the visible history rows (with text_span.h)
//   ahead_behind_suffix.h  the " ↑n ↓m" mark of the current branch
//   action_lines.h   the git command lines of every user action, or why one cannot run
//   display_name.h   a name from git as drawn: valid UTF-8, control characters escaped
//   git_actions.h    actions started as jobs; commit, History-row checkout, started programs
//   plan_next_wake.h  the pass before each wait: tab slide, message expiry, caret blink
//   config_editor_host.h  what the window lends the configuration editor and apply_config
//   editor_lifecycle.h  open and close the configuration editor; its geometry in session.json
//   config_apply.h   apply_config: init.lua into both windows; the file-change notice
//   git_window_text.h  the font system, every text buffer the frame draws, the two text inputs
//   git_window_gpu.h  GL context, surface, pipelines, glyph cache, atlas, two text renderers
//   drawing_helpers.h  spinner, text-field wash and caret, spans, diff colours, file rows
//   git_frame.h      one frame as lists: chrome, layers, split; its upload and draw
//   frame_views.h    the views' part of a frame, called at their places in its order
//   selected_diff.h  the diff pane's text: the focused file's diff, untracked files read whole
//   file_status_press.h  presses in File Status: buttons, row boxes, selecting rows; Ctrl+Enter
//   stash_ref.h      stash_ref_of, the stash reference at the head of a stash-list line
//   side_panel_rows.h  SidePanelRow: the side panel's sections and rows, cut to its width
//   ref_navigation.h  presses on side-panel rows and History rows; jump_to_ref; first load
//   dialogs.h        the modal dialogs: opening each, OK, Cancel, tick boxes, commit picker
//   keyboard_input.h  keys of the Git window: chords, dialog keys, field keys, clipboard
//   context_menu.h   the right-click menu: items per row, placement, hit test, running an item
//   mouse_input.h    content presses: double press, banner, toolbar, views, dialog, text fields
//   left_press.h     one left press routed by precedence: thumbs, splitter, separators, tab strip
//   pointer_input.h  pointer motion with its drags and shapes, wheel, left release, middle press
//   app_handler.h    App, the event loop's handler: start-up, posted events, window events
// The chrome helpers both windows share live lower down: gfx/window_chrome.h,
// gfx/window_icon.h, gfx/image.h and platform/chrome_text.h.
#include "app/action_lines.h"
#include "app/app_handler.h"
#include "app/ahead_behind_suffix.h"
#include "app/config_apply.h"
#include "app/config_editor_host.h"
#include "app/context_menu.h"
#include "app/context_menu_item.h"
#include "app/dialog_layout.h"
#include "app/dialog_state.h"
#include "app/drawing_helpers.h"
#include "app/early_refresh.h"
#include "app/dialogs.h"
#include "app/editor_lifecycle.h"
#include "app/file_selection.h"
#include "app/file_status_layout.h"
#include "app/frame_views.h"
#include "app/file_status_press.h"
#include "app/git_actions.h"
#include "app/git_frame.h"
#include "app/git_window_gpu.h"
#include "app/git_window_state.h"
#include "app/git_window_text.h"
#include "app/graph_draw.h"
#include "app/graph_lanes.h"
#include "app/history_rows_text.h"
#include "app/history_table_layout.h"
#include "app/job_results.h"
#include "app/keyboard_input.h"
#include "app/layout_rect.h"
#include "app/left_press.h"
#include "app/main_layout.h"
#include "app/menu_action.h"
#include "app/mouse_input.h"
#include "app/plan_next_wake.h"
#include "app/pointer_input.h"
#include "app/push_branch.h"
#include "app/ref_navigation.h"
#include "app/repo_tab.h"
#include "app/repo_tabs.h"
#include "app/repo_view.h"
#include "app/scrollbars.h"
#include "app/selected_diff.h"
#include "app/session.h"
#include "app/session_merge.h"
#include "app/session_persist.h"
#include "app/side_panel_rows.h"
#include "app/stash_ref.h"
#include "app/text_span.h"
#include "app/toolbar_buttons.h"
#include "app/update_banner_layout.h"
#include "app/window_ports.h"
#include "app/worker_jobs.h"
