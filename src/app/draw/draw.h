#pragma once
// The Git window's draw: one frame of the Git window as lists, and its submission to GL.
//   drawing_helpers.h     spinner, text-field wash and caret, spans, diff colours, file rows
//   frame_chrome.h        the chrome's part of a frame: title band, tab strip, toolbar, empty state
//   frame_views.h         the views' part of a frame, called at their places in its order
//   git_frame.h           one frame as lists: chrome, layers, split; its upload and draw
//   git_window_gpu.h      GL context, surface, pipelines, glyph cache, atlas, two text renderers
//   git_window_text.h     the font system, every text buffer the frame draws, the two text inputs
//   graph_draw.h          the history table's graph, selection bar, header lines and separators
//   history_text_areas.h  the History table's text areas
#include "app/draw/drawing_helpers.h"
#include "app/draw/frame_chrome.h"
#include "app/draw/frame_views.h"
#include "app/draw/git_frame.h"
#include "app/draw/git_window_gpu.h"
#include "app/draw/git_window_text.h"
#include "app/draw/graph_draw.h"
#include "app/draw/history_text_areas.h"
