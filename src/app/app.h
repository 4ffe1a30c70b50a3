#pragma once
// tolvan's application layer: the Git window and what it stores.
//   session.h        session.json: records, exact reading and writing
//   session_merge.h  the Git window's part of session.json, merged over the stored file
//   graph_lanes.h    the history graph's lane layout, computed once per snapshot
//   graph_draw.h     the history table's graph, selection bar, header lines and separators
#include "app/graph_draw.h"
#include "app/graph_lanes.h"
#include "app/session.h"
#include "app/session_merge.h"
