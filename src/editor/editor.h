#pragma once
// tolvan's configuration editor window.
//   editor_context.h  EditorContext (what the application lends per event), EditorOutcome
//   config_editor.h   ConfigEditor: the window's plain state, input, layout and
//                     frame assembly, with its GPU side apart; normalize_newlines
//   editor_frame.h    EditorFrame, one frame as lists, and its submission to GL
//   editor_gpu.h      EditorGpu: the atlas, text renderers and quad pipeline it is drawn with
#include "editor/config_editor.h"
#include "editor/editor_context.h"
#include "editor/editor_frame.h"
#include "editor/editor_gpu.h"
