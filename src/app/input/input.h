#pragma once
// The Git window's input: presses, keys, pointer and wheel, dialogs, and the context menu.
//   context_menu.h       the right-click menu: items per row, placement, hit test, running one
//   dialogs.h            the modal dialogs: opening each, OK, Cancel, tick boxes, commit picker
//   file_status_press.h  presses in File Status: buttons, row boxes, selecting rows; Ctrl+Enter
//   keyboard_input.h     keys of the Git window: chords, dialog keys, field keys, clipboard
//   left_press.h         one left press by precedence: thumbs, splitter, separators, tab strip
//   mouse_input.h        content presses: double press, banner, toolbar, views, dialog, fields
//   pointer_input.h      pointer motion with drags and shapes, wheel, left release, middle press
//   ref_navigation.h     presses on side-panel and History rows; jump_to_ref; first load
#include "app/input/context_menu.h"
#include "app/input/dialogs.h"
#include "app/input/file_status_press.h"
#include "app/input/keyboard_input.h"
#include "app/input/left_press.h"
#include "app/input/mouse_input.h"
#include "app/input/pointer_input.h"
#include "app/input/ref_navigation.h"
