#pragma once
// One left press of the Git window, from the double-press test to the part of the
// window that takes it, in order of precedence: the update banner, an open context
// menu, an open dialog (which leaves only the picker's column separators to drag),
// the scrollbar thumbs, the side-panel splitter, the column separators, the title
// bar's buttons and the tab strip, and last the content (mouse_input.h).
#include <functional>

#include "app/input/mouse_input.h"
#include "app/model/git_window_state.h"

namespace tolvan {

// What a press may do beyond the window's own state. An empty function does
// nothing; the press is taken all the same.
struct LeftPressHooks {
  // The open context menu's press (it takes every press while it is open).
  std::function<void()> click_context_menu;
  // The close caption button: the orderly shut-down.
  std::function<void()> close_main_window;
  // The configuration caption button.
  std::function<void()> open_config_editor;
};

// The left press at the window's pointer, at the clock's now; it becomes the
// previous press for the next one. Drags (thumb, splitter, column, tab, the tab
// strip's scrollbar, text selection) start here and end on the left release.
// Presses on the resize border and the empty part of the tab strip belong to the
// window system, which moves or resizes the window itself, so they do nothing
// here. Redraws are requested except for the caption buttons.
void handle_left_press(GitWindowState& w, const PressTargets& targets, const LeftPressHooks& hooks);

}  // namespace tolvan
