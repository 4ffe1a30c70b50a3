#pragma once
// tolvan's application layer: the Git window and what it stores.
//   session.h        session.json: records, exact reading and writing
//   session_merge.h  the Git window's part of session.json, merged over the stored file
//   image.h          PNG decoding and Lanczos-3 resizing of RGBA images
//   window_icon.h    the program icon on the windows' attributes
//   window_chrome.h  title-bar hit tests (caption buttons, resize border) and outlines
//   chrome_text.h    ellipsis cuts, folder names and the key-chord character of a key
//   graph_lanes.h    the history graph's lane layout, computed once per snapshot
//   graph_draw.h     the history table's graph, selection bar, header lines and separators
#include "app/chrome_text.h"
#include "app/graph_draw.h"
#include "app/graph_lanes.h"
#include "app/image.h"
#include "app/session.h"
#include "app/session_merge.h"
#include "app/window_chrome.h"
#include "app/window_icon.h"
