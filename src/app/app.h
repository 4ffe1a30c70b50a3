#pragma once
// tolvan's application layer: App and the Git window, in folders from the bottom up
// (a folder uses only those above it in this list).
//   app/events   ThreadMessage, the one message other threads send the UI thread, and the sink
//                that brings git's events in
//   app/session  session.json: its records, exact reading and writing, the merge of the Git
//                window's keys, and the thread that writes it
//   app/model    what the Git window keeps between frames, with no GPU: its state, views, tabs,
//                selections and ports
//   app/layout   the window's fixed sizes, rectangles and hit tests that drawing and input
//                share
//   app/actions  what turns a user's intent into git work: command lines, jobs, refreshes, tabs,
//                the selected diff
//   app/draw     one frame of the Git window as lists, and its submission to GL
//   app/input    presses, keys, pointer and wheel, dialogs and the context menu
//   app          App, the event loop's handler, worker results applied to their tab, and
//                the window's life: start-up, the early first refresh, the pass before
//                each wait, init.lua applied, the configuration editor opened and closed
// The chrome helpers both windows share live lower down: gfx/window_chrome.h,
// gfx/window_icon.h, gfx/image.h and text/label_text.h; their plain geometry
// and rules (rectangle, caption buttons, resize border, scrollbar thumb, caret
// keys, character advance) in ui/.
#include "app/actions/actions.h"
#include "app/app_handler.h"
#include "app/config_apply.h"
#include "app/draw/draw.h"
#include "app/early_refresh.h"
#include "app/editor_lifecycle.h"
#include "app/events/events.h"
#include "app/input/input.h"
#include "app/layout/layout.h"
#include "app/model/model.h"
#include "app/plan_next_wake.h"
#include "app/session/session.h"
#include "app/session/session_merge.h"
#include "app/session/session_writer.h"
#include "app/worker_results.h"
