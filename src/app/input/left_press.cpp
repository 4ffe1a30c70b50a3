/*
 * Decides which part of the window a left press belongs to, testing in a fixed order and stopping
 * at the first part that takes it. handle_left_press first records the press for the double-press
 * test. It then tries the update banner, the context-menu hook, a dialog, the scrollbar thumbs,
 * the splitter, the column separators, the resize border and the title bar, and hands anything
 * left to handle_mouse_down. Drags start only by setting fields of GitWindowState that later
 * pointer events read.
 */
#include "app/input/left_press.h"

#include <cstddef>
#include <optional>

#include "app/actions/repo_tabs.h"
#include "app/layout/history_table_layout.h"
#include "app/layout/main_layout.h"
#include "app/layout/resize_border.h"
#include "app/layout/scrollbars.h"
#include "app/layout/tab_strip.h"
#include "platform/shell/window.h"
#include "ui/double_press.h"

namespace tolvan {

namespace {

void call(const std::function<void()>& hook) {
  if (hook) hook();
}

void press_caption_button(GitWindowState& w, CaptionButton button, const LeftPressHooks& hooks) {
  switch (button) {
    case CaptionButton::Minimize:
      if (w.ports.window) w.ports.window->set_minimized(true);
      break;
    case CaptionButton::Maximize:
      // The flag flips before the window is told, so the state follows the press even without a
      // window port.
      w.maximized = !w.maximized;
      if (w.ports.window) w.ports.window->set_maximized(w.maximized);
      break;
    case CaptionButton::Close:
      call(hooks.close_main_window);
      break;
    case CaptionButton::Config:
      call(hooks.open_config_editor);
      break;
    case CaptionButton::None:
      break;
  }
}

void press_tab_strip(GitWindowState& w, double x, double y) {
  const auto [hit, index] = hit_tab_strip(w, x, y);
  switch (hit) {
    case TabStripHit::CloseBox:
      close_repo_tab(w, index);
      break;
    case TabStripHit::NewTab:
      open_folder_dialog(w);
      break;
    case TabStripHit::Thumb: {
      const auto thumb = tab_scrollbar_thumb(w);
      w.tab_scrollbar_drag = true;
      // The grab is the pointer's offset from the thumb's start, which lets the thumb follow the
      // pointer without jumping; with no thumb it is 0.
      w.tab_scrollbar_grab = thumb ? static_cast<float>(x) - thumb->start : 0;
      break;
    }
    case TabStripHit::Empty:
      // The window system's move: the hit test hands such presses to it.
      break;
    case TabStripHit::Tab: {
      select_tab(w, index);
      if (w.tab_reorder && w.tabs.size() >= 2) {
        const float tab_px = tab_strip_metrics(w).tab_width;
        // The grab is the pointer's offset into the pressed tab in unscaled pixels. For example, x
        // 250, strip scroll 100, index 2, tabs 120 px wide and scale 2 give (250 + 100 - 240) / 2
        // = 55.
        const float grab =
            (static_cast<float>(x) + w.tab_scroll - static_cast<float>(index) * tab_px) / w.scale;
        w.tab_drag = TabDrag{x, grab, TabDrag::State::Pending};
      }
      break;
    }
  }
  request_redraw(w);
}

}  // namespace

void handle_left_press(GitWindowState& w, const PressTargets& targets,
                       const LeftPressHooks& hooks) {
  const Instant now = w.ports.clock ? w.ports.clock->now() : Instant{};
  const double px = w.pointer_x;
  const double py = w.pointer_y;
  // The press is recorded before any branch can return, so a press taken by the banner or a menu
  // still counts as the first half of a double press.
  const bool double_press = w.last_press && is_double_press(now, px, py, w.scale, *w.last_press);
  w.last_press = PreviousPress{now, px, py};

  const float x = static_cast<float>(px);
  const float y = static_cast<float>(py);
  const bool dialog_open = w.view.dialog.has_value();

  if (!dialog_open && click_update_banner(w, targets.launcher, x, y)) {
    request_redraw(w);
    return;
  }
  if (w.view.context_menu) {
    call(hooks.click_context_menu);
    request_redraw(w);
    return;
  }
  // Under a dialog, only a column separator can start a drag and everything else goes to the
  // dialog. The scrollbars, splitter and title bar cannot be reached.
  if (dialog_open) {
    if (const auto k = hit_column_separator(w, x, y)) {
      w.column_drag = *k;
    } else {
      handle_mouse_down(w, double_press, targets);
    }
    request_redraw(w);
    return;
  }
  // These drag starts return without a redraw request.
  if (const auto thumb = scrollbar_at(w, x, y)) {
    w.dragged_scrollbar = thumb->id;
    w.scrollbar_grab = y - thumb->thumb_y;
    return;
  }
  if (hit_sidebar_splitter(w, x, y)) {
    w.splitter_drag = true;
    return;
  }
  if (const auto k = hit_column_separator(w, x, y)) {
    w.column_drag = *k;
    return;
  }
  if (resize_border_at(w, x, y)) {
    // The window system's resize: the hit test hands such presses to it.
    return;
  }
  if (y < layout_metrics(w).title_height) {
    const CaptionButton button = hit_caption_button(git_caption_bar(w), x, y);
    if (button != CaptionButton::None) {
      press_caption_button(w, button, hooks);
    } else {
      press_tab_strip(w, px, py);
    }
    return;
  }
  handle_mouse_down(w, double_press, targets);
  request_redraw(w);
}

}  // namespace tolvan
