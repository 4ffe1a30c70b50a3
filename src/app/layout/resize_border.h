#pragma once
// The window's resize border as a left press meets it. The border runs along the
// window's edges, where a scrollbar thumb, the side-panel splitter or a history
// column separator may lie too; those take a press before the border does. The
// press handler, the pointer's shape and the system's hit test all ask this one
// test, so the shape shown is what a press there does.
#include <optional>

#include "app/model/git_window_state.h"
#include "platform/shell/window_events.h"

namespace tolvan {

// The direction a press at (x, y) resizes the window in; none off the border
// (and while maximised), or where a thumb, the splitter or a separator comes
// first.
std::optional<ResizeDirection> resize_border_at(const GitWindowState& w, float x, float y);

}  // namespace tolvan
