/*
 * Pointer motion stores the pointer and then follows at most one drag, in the order tab drag, tab
 * strip scrollbar, vertical scrollbar thumb, splitter, column separator, text selection, or else
 * sets the pointer shape. The drag flags it reads are set by the left press elsewhere and are all
 * cleared by handle_left_release. The wheel picks the area to scroll from the stored pointer
 * position, so motion must have been seen for it to target the right area.
 */
#include "app/input/pointer_input.h"

#include <algorithm>
#include <cmath>

#include "app/actions/repo_tabs.h"
#include "app/actions/worker_jobs.h"
#include "app/layout/file_status_layout.h"
#include "app/layout/git_window_metrics.h"
#include "app/layout/history_table_layout.h"
#include "app/layout/main_layout.h"
#include "app/layout/resize_border.h"
#include "app/layout/scrollbars.h"
#include "app/layout/side_panel_rows.h"
#include "app/layout/tab_strip.h"
#include "app/model/file_selection.h"
#include "app/model/session_persist.h"
#include "field/text_field.h"
#include "git/diff_lines.h"
#include "platform/shell/window.h"
#include "ui/wheel_notch.h"

namespace tolvan {
namespace {

// Without a window port the shape change is dropped.
void set_cursor(GitWindowState& w, CursorIcon icon) {
  if (w.ports.window) w.ports.window->set_cursor(icon);
}

// A moving tab drag: the strip scrolls when the pointer leaves it, and the
// dragged tab takes the slot under it.
void move_dragged_tab(GitWindowState& w, double x) {
  // The active tab is the one being dragged; tab_drag is dereferenced below unchecked, so callers
  // call this only while it is set.
  if (!w.active_tab || w.tabs.empty()) return;
  const TabStripMetrics m = tab_strip_metrics(w);
  const auto px = static_cast<float>(x);
  // The strip's right end is its content's width when the tabs do not fill it. A pointer 12 px
  // left of 0 lowers tab_scroll by 12, then the clamp keeps it in [0, overflow].
  const float edge = std::min(m.content_width, m.visible_width);
  if (px < 0)
    w.tab_scroll += px;
  else if (px > edge)
    w.tab_scroll += px - edge;
  w.tab_scroll = std::clamp(w.tab_scroll, 0.0f, m.overflow);
  const std::size_t count = w.tabs.size();
  // Rebuilt to plain slots when the tab count changed, so the indexed accesses below stay in
  // range.
  if (w.tab_positions.size() != count) w.tab_positions = tab_slot_positions(w.tab_width, 0, count);
  // The dragged tab's left edge in logical px: pointer plus scroll over scale, less the grab
  // offset, kept between the first and last slot. Scale 2, px 300, scroll 100, grab 40 gives 160;
  // with 3 tabs of 100 that rounds to slot 2.
  const float p = std::clamp((px + w.tab_scroll) / w.scale - w.tab_drag->grab, 0.0f,
                             w.tab_width * static_cast<float>(count - 1));
  const std::size_t target =
      std::min(count - 1, static_cast<std::size_t>(std::lround(p / w.tab_width)));
  // The tab and its position move together so tab_positions stays parallel to tabs, and active_tab
  // follows the moved tab.
  const std::size_t from = *w.active_tab;
  if (target != from) {
    RepoTab tab = std::move(w.tabs[from]);
    w.tabs.erase(w.tabs.begin() + static_cast<std::ptrdiff_t>(from));
    w.tabs.insert(w.tabs.begin() + static_cast<std::ptrdiff_t>(target), std::move(tab));
    const float pos = w.tab_positions[from];
    w.tab_positions.erase(w.tab_positions.begin() + static_cast<std::ptrdiff_t>(from));
    w.tab_positions.insert(w.tab_positions.begin() + static_cast<std::ptrdiff_t>(target), pos);
    w.active_tab = target;
  }
  // Only the dragged tab's position tracks the pointer; the others keep theirs.
  w.tab_positions[*w.active_tab] = p;
}

// Offset 50 moved by -80 gives 0; when the content fits the visible height the upper bound is 0
// too.
float scrolled(float offset, float d, float content, float visible) {
  return std::clamp(offset + d, 0.0f, std::max(content - visible, 0.0f));
}

}  // namespace

void handle_pointer_motion(GitWindowState& w, const PressTargets& targets, double x, double y) {
  w.pointer_x = x;
  w.pointer_y = y;
  const auto fx = static_cast<float>(x);
  const auto fy = static_cast<float>(y);
  // A pending drag becomes a move only after more than 5 physical px of horizontal travel, so a
  // plain press on a tab never reorders.
  if (w.tab_drag && w.tab_drag->state == TabDrag::State::Pending &&
      std::abs(x - w.tab_drag->press_x) > 5.0)
    w.tab_drag->state = TabDrag::State::Moving;
  if (w.tab_drag && w.tab_drag->state == TabDrag::State::Moving) {
    move_dragged_tab(w, x);
  } else if (w.tab_scrollbar_drag) {
    // The thumb's new position is the pointer less where on the thumb it was grabbed.
    w.tab_scroll = tab_scroll_at_thumb(w, fx - w.tab_scrollbar_grab);
  } else if (w.dragged_scrollbar == ScrollbarId::None) {
    if (w.splitter_drag) {
      drag_sidebar_splitter(w, fx);
    } else if (w.column_drag) {
      resize_column(w, *w.column_drag, fx);
    } else if (w.text_drag == TextDrag::None) {
      // A scrollbar beats a resize border, which beats the splitter and column separators, for the
      // shape.
      if (hit_scrollbar(w, fx, fy)) {
        set_cursor(w, CursorIcon::Default);
      } else if (const auto dir = resize_border_at(w, fx, fy)) {
        set_cursor(w, resize_cursor(*dir));
      } else if (hit_sidebar_splitter(w, fx, fy) || hit_column_separator(w, fx, fy)) {
        set_cursor(w, CursorIcon::EwResize);
      } else {
        set_cursor(w, CursorIcon::Default);
      }
    } else {
      const bool dialog = w.text_drag == TextDrag::DialogInput;
      drag_select_text(w, dialog, fx, fy, dialog ? targets.dialog_input : targets.commit_field,
                       targets.fonts);
    }
  } else {
    drag_scrollbar(w, fy);
  }
  request_redraw(w);
}

void handle_wheel(GitWindowState& w, TextField& commit_field, FontSystem& fonts, float dx,
                  float dy) {
  // The menu closes even when the wheel then scrolls the tab strip.
  w.view.context_menu.reset();
  const float s = w.scale;
  const auto px = static_cast<float>(w.pointer_x);
  const auto py = static_cast<float>(w.pointer_y);
  if (py < layout_metrics(w).title_height) {
    const TabStripMetrics m = tab_strip_metrics(w);
    // Both axes scroll the strip; at tab_width 160 and scale 1.5 one notch moves 120 physical px,
    // downward notches to the start.
    w.tab_scroll += (dx + dy) * (-0.5f * std::round(w.tab_width * s));
    w.tab_scroll = std::clamp(w.tab_scroll, 0.0f, m.overflow);
    request_redraw(w);
    return;
  }
  const float row = kGitMetrics.row_height * s;
  // Positive dy gives a negative d, moving the offset toward the top.
  const float d = -kLinesPerWheelNotch * row * dy;
  RepoView& v = w.view;
  // An open dialog takes the wheel wherever the pointer is; only its commit picker scrolls.
  if (v.dialog) {
    // Only a dialog with a commit picker has a table here.
    if (const auto table = history_table_geometry(w)) {
      const float visible = history_rows_height(*table, s);
      v.dialog->picker_scroll =
          scrolled(v.dialog->picker_scroll, d, row * static_cast<float>(v.commits.size()), visible);
    }
  } else if (px < layout_metrics(w).side_width) {
    const auto rows = static_cast<float>(side_panel_row_count(v));
    v.side_scroll = scrolled(v.side_scroll, d, row * rows, main_layout_rects(w).side_list.h);
  } else if (v.view_mode == ViewMode::History) {
    v.history_scroll = scrolled(v.history_scroll, d, row * static_cast<float>(v.commits.size()),
                                history_view_rows_height(w));
  } else {
    const FileStatusLayout l = layout_file_status(w);
    if (l.staged_list.contains(px, py)) {
      const auto n = static_cast<float>(status_list_paths(v.status, true).size());
      v.staged_scroll = scrolled(v.staged_scroll, d, row * n, l.staged_list.h);
    } else if (l.unstaged_list.contains(px, py)) {
      const auto n = static_cast<float>(status_list_paths(v.status, false).size());
      v.unstaged_scroll = scrolled(v.unstaged_scroll, d, row * n, l.unstaged_list.h);
    } else if (l.diff_area.contains(px, py)) {
      // The range the diff's scrollbar has, its insets included.
      if (const std::optional<DiffContentExtent> e = diff_content_extent(w))
        v.diff_scroll = scrolled(v.diff_scroll, d, e->content_height, e->area_height);
    } else if (l.commit_field.contains(px, py)) {
      // The field scrolls by lines, so d is converted back from px to rows.
      commit_field.scroll_lines(fonts, d / row);
    }
  }
  request_redraw(w);
}

void handle_left_release(GitWindowState& w) {
  // Read before the resets below erase what the drag was.
  const bool tab_moved = w.tab_drag && w.tab_drag->state == TabDrag::State::Moving;
  const bool layout_dragged = w.column_drag.has_value() || w.splitter_drag;
  w.tab_drag.reset();
  w.tab_scrollbar_drag = false;
  w.dragged_scrollbar = ScrollbarId::None;
  w.scrollbar_grab = 0;
  w.text_drag = TextDrag::None;
  w.column_drag.reset();
  w.splitter_drag = false;
  // Tab order, column widths and side-panel width are only stored when such a drag ran, not on
  // every release.
  if (tab_moved || layout_dragged) persist_session(w);
}

void handle_middle_press(GitWindowState& w) {
  // Only the title band holds the tab strip, and an open dialog blocks closing tabs.
  if (w.pointer_y >= layout_metrics(w).title_height || w.view.dialog) return;
  const auto [hit, index] = hit_tab_strip(w, w.pointer_x, w.pointer_y);
  if (hit == TabStripHit::Tab || hit == TabStripHit::CloseBox) close_repo_tab(w, index);
}

}  // namespace tolvan
