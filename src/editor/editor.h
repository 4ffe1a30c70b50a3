#pragma once
// tolvan's configuration editor window.
//   editor_context.h  EditorContext (what the application lends per event), EditorOutcome
//   config_editor.h   ConfigEditor: the window and its GPU side, holding the state and texts
//   editor_state.h    EditorState: what the editor keeps between frames; the prompt's kinds
//   editor_actions.h  saving, closing, reloading, checking the disk; the status line they leave
//   editor_layout.h   EditorLayout and EditorMetrics: where things lie, what a point is on
//   editor_input.h    window events turned into state changes; normalize_newlines
//   editor_text.h     EditorText: the gutter's, title's, status line's and prompt's buffers
//   editor_draw.h     one frame assembled from the state and texts
//   editor_frame.h    EditorFrame, one frame as lists, and its submission to GL
//   editor_gpu.h      EditorGpu: the atlas, text renderers and quad pipeline it is drawn with
#include "editor/config_editor.h"
#include "editor/editor_actions.h"
#include "editor/editor_context.h"
#include "editor/editor_draw.h"
#include "editor/editor_frame.h"
#include "editor/editor_gpu.h"
#include "editor/editor_input.h"
#include "editor/editor_layout.h"
#include "editor/editor_state.h"
#include "editor/editor_text.h"
