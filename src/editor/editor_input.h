#pragma once
// The configuration editor's window events turned into changes of its state:
// keys (the save prompt's Enter and Escape, the key chords, the caret keys,
// typed text), the pointer (the caption buttons, the thumb and its drag, a press
// and drag in the text, a double press, the pointer's shape), the wheel, the
// focus, the size and the scale. A redraw request is the owner's, which has the
// GPU.
#include <string>
#include <string_view>

#include "editor/editor_context.h"
#include "editor/editor_state.h"
#include "editor/editor_text.h"
#include "platform/shell/window_events.h"

namespace tolvan {

// One event (anything but RedrawRequested) and what the application is to do
// about it. Every event it acts on ends with a redraw request; releases of
// keys, other mouse buttons and events it does not list change nothing.
EditorOutcome handle_editor_event(EditorState& e, EditorText& text, const EditorContext& context,
                                  const WindowEvent& event);

// "\r\n" turned into "\n" (a lone "\r" stays): the clipboard's text as pasted.
std::string normalize_newlines(std::string_view text);

}  // namespace tolvan
