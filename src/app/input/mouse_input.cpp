/*
 * Handles a left press on the window's content. handle_mouse_down sends it to the open dialog, or
 * else to the toolbar, the view selectors, the side panel or the main area, where History and File
 * Status take their own presses. A press on a text field turns the window pointer into a point
 * relative to the field's text origin and starts a text drag, which drag_select_text continues
 * with the same origin. click_update_banner is a separate check for the update banner.
 */
#include "app/input/mouse_input.h"

#include <chrono>
#include <cmath>
#include <cstdint>
#include <optional>

#include "app/actions/action_lines.h"
#include "app/actions/git_actions.h"
#include "app/actions/repo_tabs.h"
#include "app/actions/worker_jobs.h"
#include "app/input/dialogs.h"
#include "app/input/file_status_press.h"
#include "app/input/ref_navigation.h"
#include "app/layout/dialog_layout.h"
#include "app/layout/history_table_layout.h"
#include "app/layout/main_layout.h"
#include "app/layout/toolbar_buttons.h"
#include "app/layout/update_banner_layout.h"
#include "field/text_field.h"
#include "platform/numeric.h"

namespace tolvan {

namespace {

// A text field's local point: the pointer less the field's text origin, as the
// editor's whole pixels (an absurd pointer saturates instead of wrapping).
std::int32_t local_px(float value, float origin) {
  // The difference is taken in double before the saturating conversion.
  return saturating_cast<std::int32_t>(static_cast<double>(value) - origin);
}

void press_text_field(TextField& field, FontSystem& fonts, LayoutPoint origin, float x, float y,
                      bool double_press) {
  const std::int32_t lx = local_px(x, origin.x);
  const std::int32_t ly = local_px(y, origin.y);
  if (double_press) {
    field.double_click(fonts, lx, ly);
  } else {
    field.click(fonts, lx, ly);
  }
}

// Entering File Status also resets the History scroll, so History starts at its top when shown
// again.
void show_file_status(RepoView& view) {
  view.view_mode = ViewMode::FileStatus;
  view.history_scroll = 0;
}

void press_toolbar(GitWindowState& w, std::size_t slot, const PressTargets& targets) {
  // Every toolbar button needs an open repository; without a tab there is only a status message.
  if (!w.active_tab) {
    show_message(w, "open a folder first");
    return;
  }
  switch (kToolbarButtons[slot].action) {
    case ToolbarAction::Commit:
      show_file_status(w.view);
      break;
    case ToolbarAction::Fetch:
      start_action(w, fetch_lines());
      break;
    case ToolbarAction::Pull:
      start_action(w, pull_lines());
      break;
    case ToolbarAction::Push:
    case ToolbarAction::Branch:
    case ToolbarAction::Merge:
    case ToolbarAction::Stash:
    case ToolbarAction::Discard:
    case ToolbarAction::Tag:
      open_toolbar_dialog(w, kToolbarButtons[slot].action,
                          DialogInput{targets.dialog_input, targets.fonts});
      break;
  }
}

// The first box whose row holds (x, y): the row reaches 6 px (unscaled, so a
// press just off a small square still lands) above and below the square and from
// the square over its label to the dialog's right edge.
std::optional<std::size_t> box_row_at(const std::vector<LayoutRect>& boxes, float x, float y) {
  // For example, a box at y 100 and 16 px tall takes presses with y from 94 to 122 at any x from
  // its left edge. The caller has already dropped any x beyond the dialog.
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    const LayoutRect& b = boxes[i];
    if (b.y - 6 <= y && y <= b.bottom() + 6 && x >= b.x) return i;
  }
  return std::nullopt;
}

void press_dialog(GitWindowState& w, float x, float y, bool double_press,
                  const PressTargets& targets) {
  const std::optional<DialogLayout> l = layout_dialog(w);
  if (!l) return;
  if (l->input && l->input->contains(x, y)) {
    // The press is taken even when the input has no origin; the caret and the text drag start only
    // when it has one.
    if (const auto origin = text_field_origin(w, true)) {
      press_text_field(targets.dialog_input, targets.fonts, *origin, x, y, double_press);
      w.text_drag = TextDrag::DialogInput;
    }
    return;
  }
  if (l->picker && l->picker->contains(x, y)) {
    if (const auto table = history_table_geometry(w)) {
      const auto row = history_row_at(*table, w.scale, y);
      if (row && *row < w.view.commits.size()) {
        // As in History: a double press merges only the commit its first press
        // picked, not one a refresh has since moved under the pointer.
        const bool pressed_twice = w.view.dialog->picked_commit == w.view.commits[*row].hash;
        pick_commit_row(w, *row);
        if (double_press && pressed_twice) confirm_dialog(w, targets.dialog_input);
      }
    }
    return;
  }
  if (l->ok_button.contains(x, y)) {
    confirm_dialog(w, targets.dialog_input);
    return;
  }
  if (l->cancel_button.contains(x, y)) {
    close_dialog(w);
    return;
  }
  // box_row_at has no right bound, so presses to the right of the dialog box end here.
  if (x > l->box.right()) return;
  // Tick boxes are tested before choice rows; the first row that matches takes the press.
  if (const auto i = box_row_at(l->option_boxes, x, y)) {
    toggle_dialog_option(w, *i);
    return;
  }
  if (const auto i = box_row_at(l->choice_boxes, x, y)) select_dialog_choice(w, *i);
}

}  // namespace

bool click_update_banner(GitWindowState& w, Launcher& launcher, float x, float y) {
  if (!w.available_version) return false;
  const UpdateBannerLayout l = update_banner_layout(w);
  // Any press inside the banner is taken, even between its two buttons.
  if (!l.banner.contains(x, y)) return false;
  if (l.take_me_there.contains(x, y)) {
    open_product_web_site(launcher);
    w.available_version.reset();
  } else if (l.close.contains(x, y)) {
    w.available_version.reset();
  }
  return true;
}

void handle_mouse_down(GitWindowState& w, bool double_press, const PressTargets& targets) {
  const float x = static_cast<float>(w.pointer_x);
  const float y = static_cast<float>(w.pointer_y);
  if (w.view.dialog) {
    press_dialog(w, x, y, double_press, targets);
    return;
  }
  const MainLayout l = main_layout_rects(w);
  // Without a tab, any press in the main area opens the folder dialog.
  if (!w.active_tab && l.main_area.contains(x, y)) {
    open_folder_dialog(w);
    return;
  }
  // The toolbar band takes its presses, on a button or between them.
  if (l.toolbar.contains(x, y)) {
    if (const auto slot = toolbar_slot_at(w, x, y)) press_toolbar(w, *slot, targets);
    return;
  }
  if (l.file_status_selector.contains(x, y)) {
    show_file_status(w.view);
  } else if (l.history_selector.contains(x, y)) {
    w.view.view_mode = ViewMode::History;
    w.view.history_scroll = 0;
  } else if (l.side_list.contains(x, y)) {
    click_side_panel(w, y, double_press);
  } else if (l.main_area.contains(x, y)) {
    if (w.view.view_mode == ViewMode::History) {
      click_history_table(w, y, double_press);
    } else {
      // The commit field's press is passed as a callback bound to this press's targets, so
      // click_file_status reaches the text field without holding it.
      click_file_status(w, double_press, [&](float fx, float fy, bool fd) {
        click_commit_field(w, fx, fy, fd, targets.commit_field, targets.fonts);
      });
    }
  }
}

void click_commit_field(GitWindowState& w, float x, float y, bool double_press, TextField& field,
                        FontSystem& fonts) {
  // The focus is set even without an origin, so keys reach the field although the caret does not
  // move.
  w.view.commit_focused = true;
  const auto origin = text_field_origin(w, false);
  if (!origin) return;
  press_text_field(field, fonts, *origin, x, y, double_press);
  w.text_drag = TextDrag::CommitField;
}

void drag_select_text(GitWindowState& w, bool dialog, float x, float y, TextField& field,
                      FontSystem& fonts) {
  const auto origin = text_field_origin(w, dialog);
  if (!origin) return;
  field.apply_action(fonts, Action::drag(local_px(x, origin->x), local_px(y, origin->y)));
}

}  // namespace tolvan
