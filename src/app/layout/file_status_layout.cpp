#include "app/layout/file_status_layout.h"

#include <cmath>
#include <string_view>

#include "app/layout/git_window_metrics.h"
#include "app/layout/label_origin.h"
#include "app/layout/main_layout.h"
#include "platform/numeric.h"

namespace tolvan {
namespace {

constexpr const GitWindowMetrics& M = kGitMetrics;
constexpr float kListShare = 0.42f;  // of the main area's width
constexpr float kLimit = 16384;      // the largest window side, physical px

float non_negative(float v) { return std::fmax(0.0f, v); }

float label_width(std::string_view label) {
  return static_cast<float>(label.size()) * kGitMetrics.char_advance;  // ASCII labels
}

struct HeaderRow {
  LayoutRect title;
  std::optional<LayoutRect> left, right;
};

// A header's title and its two buttons, right-aligned: the right one ends 6 s
// inside the header's right edge, the left one 6 s before the right one starts.
// `room` is how much of the header's height is its own (the next header or the
// end of the lists may come sooner). A button is kept only when it starts 6 s or
// more right of the title's end and its height fits the room. Offsets are taken
// from the header's left edge, so whether a button fits depends on the header's
// width alone, wherever the header lies.
HeaderRow header_row(const LayoutRect& header, float room, float s, std::string_view title,
                     std::string_view left_label, std::string_view right_label) {
  HeaderRow r;
  const float title_w = label_width(title) * s;
  const float label_h = kGitMetrics.label_height * s;
  r.title = {header.x + M.header_title_inset * s, header.y + (header.h - label_h) / 2, title_w,
             label_h};
  const float title_end = M.header_title_inset * s + title_w;
  const float y = header.y + M.header_button_top * s;
  const float h = M.header_button_height * s;
  const bool fits_height = M.header_button_top * s + h <= room;
  const float right_w = (label_width(right_label) + M.header_button_padding) * s;
  const float right_at = header.w - M.header_button_gap * s - right_w;
  const float left_w = (label_width(left_label) + M.header_button_padding) * s;
  const float left_at = right_at - M.header_button_gap * s - left_w;
  const auto place = [&](float at, float w) -> std::optional<LayoutRect> {
    if (!fits_height || !(at >= title_end + M.header_button_gap * s)) return std::nullopt;
    return LayoutRect{header.x + at, y, w, h};
  };
  r.right = place(right_at, right_w);
  r.left = place(left_at, left_w);
  return r;
}

bool all_header_buttons(const FileStatusLayout& l) {
  return l.unstage_all_button && l.unstage_selected_button && l.stage_all_button &&
         l.stage_selected_button;
}

// The least whole number in [1, kLimit] for which `ok` holds, `ok` holding for
// every number above one where it holds; kLimit when it never does.
template <class Ok>
std::uint32_t least_size(Ok ok) {
  std::uint32_t lo = 1, hi = static_cast<std::uint32_t>(kLimit);
  if (!ok(static_cast<float>(hi))) return hi;
  while (lo < hi) {
    const std::uint32_t mid = lo + (hi - lo) / 2;
    if (ok(static_cast<float>(mid))) {
      hi = mid;
    } else {
      lo = mid + 1;
    }
  }
  return lo;
}

}  // namespace

FileStatusLayout layout_file_status(const GitWindowState& w) {
  return file_status_layout_of(layout_metrics(w));
}

FileStatusLayout file_status_layout_of(const LayoutMetrics& m) {
  const float s = m.scale;
  const float left = m.side_width;
  const float top = m.content_top;
  const float area_w = non_negative(m.width - m.side_width);
  const float area_h = non_negative(m.height - m.content_top);
  // The lists and the diff pane share the height above the commit area; the
  // lists take their share of the width and split their height in halves.
  const float lists_h = non_negative(area_h - M.commit_area_height * s);
  const float lists_w = std::round(kListShare * area_w);
  const float half = std::round(0.5f * lists_h);
  const float header_h = kGitMetrics.header_height * s;

  FileStatusLayout l;
  l.staged_header = {left, top, lists_w, header_h};
  l.staged_list = {left, top + header_h, lists_w, half - header_h};
  l.unstaged_header = {left, top + half, lists_w, header_h};
  l.unstaged_list = {left, top + half + header_h, lists_w, non_negative(lists_h - half - header_h)};
  l.diff_area = {left + lists_w, top, area_w - lists_w, lists_h};

  // The bottom row holds the check boxes and the Commit button, the padding above
  // the window's bottom; the field fills what is left above it, never under its
  // least height.
  const float pad = M.commit_area_padding * s;
  const float box = M.check_box * s;
  const float button_w = M.commit_button_width * s;
  const float button_h = M.commit_button_height * s;
  const float row_h = std::fmax(box, button_h);
  const float row_y = (top + area_h) - pad - row_h;
  const float field_y = top + lists_h + pad;
  // Clamped at 0 so a main area narrower than the field's margins never gives a
  // negative width, which would draw the field over the side panel.
  l.commit_field = {left + pad, field_y, non_negative(area_w - 2 * pad),
                    std::fmax(M.commit_field_min_height * s, row_y - pad - field_y)};
  const float box_y = row_y + (row_h - box) / 2;
  l.push_after_commit_box = {left + pad, box_y, box, box};
  // The Amend box follows the "Push after commit" label (its gap after its box)
  // and some space.
  const float amend_x = left + pad + box + M.check_box_label_gap * s +
                        label_width(kPushAfterCommitLabel) * s + M.amend_box_gap * s;
  l.amend_box = {amend_x, box_y, box, box};
  l.commit_button = {left + area_w - pad - button_w, row_y + (row_h - button_h) / 2, button_w,
                     button_h};
  l.commit_label = centred_label(l.commit_button, kCommitLabel, s);
  l.push_after_commit_label = check_box_label(l.push_after_commit_box, s);
  l.amend_label = check_box_label(l.amend_box, s);

  // The staged header's own height ends where the unstaged header starts; the
  // unstaged header's where the lists end.
  const HeaderRow staged = header_row(l.staged_header, std::fmin(header_h, half), s, kStagedTitle,
                                      "Unstage All", "Unstage Selected");
  const HeaderRow unstaged = header_row(l.unstaged_header, std::fmin(header_h, lists_h - half), s,
                                        kUnstagedTitle, "Stage All", "Stage Selected");
  l.staged_title = staged.title;
  l.unstaged_title = unstaged.title;
  l.unstage_all_button = staged.left;
  l.unstage_selected_button = staged.right;
  l.stage_all_button = unstaged.left;
  l.stage_selected_button = unstaged.right;
  return l;
}

WindowMinimum minimum_window_size(float scale, float tab_bar_height) {
  // Width and height are independent: the lists' width follows the window's
  // width only, their height the window's height only. Each is the least size at
  // which the header buttons are all there (and, for the height, each list shows
  // a row), found with the layout itself so that the minimum and the layout can
  // never disagree.
  const auto layout_at = [&](float W, float H) {
    return file_status_layout_of(
        layout_metrics_of(scale, W, H, tab_bar_height, kMinSidePanelWidth));
  };
  const float row = kGitMetrics.row_height * scale;
  WindowMinimum m;
  m.width = least_size([&](float W) { return all_header_buttons(layout_at(W, kLimit)); });
  m.height = least_size([&](float H) {
    const FileStatusLayout l = layout_at(kLimit, H);
    return all_header_buttons(l) && l.staged_list.h >= row && l.unstaged_list.h >= row;
  });
  return m;
}

WindowMinimum minimum_window_size(const GitWindowState& w) {
  return minimum_window_size(w.scale, w.tab_bar_height);
}

namespace {

// Whether a side panel `side` logical px wide leaves this window's lists room for
// every header button (their height left aside: the window's height does not
// depend on the panel).
bool side_panel_fits(const GitWindowState& w, float side) {
  return all_header_buttons(file_status_layout_of(layout_metrics_of(
      w.scale, static_cast<float>(w.surface_width), kLimit, w.tab_bar_height, side)));
}

}  // namespace

float drawn_side_panel_width(const GitWindowState& w) {
  // Most windows have room for the user's width: one layout, no search.
  if (side_panel_fits(w, w.side_panel_width)) return w.side_panel_width;
  return std::fmin(w.side_panel_width, widest_side_panel(w));
}

float widest_side_panel(const GitWindowState& w) {
  const auto fits = [&](float side) { return side_panel_fits(w, side); };
  if (fits(kMaxSidePanelWidth)) return kMaxSidePanelWidth;
  if (!fits(kMinSidePanelWidth)) return kMinSidePanelWidth;
  // Fitting only gets harder as the side panel widens: halve the interval to a
  // hundredth of a logical pixel, keeping the width that fits.
  float lo = kMinSidePanelWidth, hi = kMaxSidePanelWidth;
  while (hi - lo > 0.01f) {
    const float mid = (lo + hi) / 2;
    if (fits(mid)) {
      lo = mid;
    } else {
      hi = mid;
    }
  }
  return lo;
}

CheckBoxLabel check_box_label(const LayoutRect& box, float scale) {
  const float left = box.x + box.w + M.check_box_label_gap * scale;
  return {{left, box.y - M.check_box_label_raise * scale},
          {left, box.y, M.check_box_label_clip * scale, box.h}};
}

LayoutRect check_box_target(const LayoutRect& box, std::string_view label, float scale) {
  return {box.x, box.y, box.w + M.check_box_label_gap * scale + label_width(label) * scale, box.h};
}

std::size_t file_list_row_at(const LayoutRect& list, float scroll, float y, float scale) {
  return saturating_cast<std::size_t>(
      std::floor((y - list.y + scroll) / (kGitMetrics.row_height * scale)));
}

LayoutRect file_row_box(const LayoutRect& list, float scroll, std::size_t row, float scale) {
  const float s = scale;
  const float row_height = M.row_height;
  const float row_top = list.y + row_height * s * static_cast<float>(row) - scroll;
  return {list.x + list.w - (M.row_box_inset + M.row_box) * s,
          row_top + (row_height - M.row_box) * s / 2, M.row_box * s, M.row_box * s};
}

}  // namespace tolvan
