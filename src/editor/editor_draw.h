#pragma once
// One frame of the configuration editor assembled from its state, its texts
// and the lent context: every rectangle and text area, recomputed from the
// editor's layout on every frame.
#include "editor/editor_context.h"
#include "editor/editor_frame.h"
#include "editor/editor_state.h"
#include "editor/editor_text.h"

namespace tolvan {

// The frame as lists: the title bar with the caption hover, the status bar, the
// current line and the selection under the text; the title, caption glyphs, line
// numbers, document and status line; the caret, the thumb and the save prompt
// over them; the window's border last. Sets the texts it draws, sizes and
// highlights the document, and clears the redraw mark.
EditorFrame build_editor_frame(EditorState& e, EditorText& text, const EditorContext& context);

}  // namespace tolvan
