#include "app/layout/file_status_layout.h"

#include <cmath>
#include <string_view>

#include "app/layout/git_window_metrics.h"
#include "app/layout/main_layout.h"
#include "platform/numeric.h"

namespace tolvan {
namespace {

constexpr float kCommitAreaHeight = 118;  // below the lists: field, check boxes, button
constexpr float kListShare = 0.42f;       // of the main area's width
constexpr float kPad = 8;                 // around the commit area's widgets
constexpr float kBoxSize = 15;            // check boxes
constexpr float kButtonHeight = 26;       // Commit button, the commit area's bottom row
constexpr float kButtonWidth = 92;
constexpr float kHeaderButtonHeight = 21;
constexpr float kHeaderButtonTop = 3;  // below the header's top
constexpr float kHeaderButtonGap = 6;  // between the buttons and from the right edge
constexpr float kRowBox = 16;
constexpr float kRowBoxInset = 6;  // from the list's right edge
constexpr float kLabelGap = 6;     // between a check box and its label

constexpr float kTitleInset = 6;  // the title's left edge inside its header
constexpr float kLimit = 16384;   // the largest window side, physical px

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
  r.title = {header.x + kTitleInset * s, header.y + (header.h - label_h) / 2, title_w, label_h};
  const float title_end = kTitleInset * s + title_w;
  const float y = header.y + kHeaderButtonTop * s;
  const float h = kHeaderButtonHeight * s;
  const bool fits_height = kHeaderButtonTop * s + h <= room;
  const float right_w = (label_width(right_label) + 14) * s;
  const float right_at = header.w - kHeaderButtonGap * s - right_w;
  const float left_w = (label_width(left_label) + 14) * s;
  const float left_at = right_at - kHeaderButtonGap * s - left_w;
  const auto place = [&](float at, float w) -> std::optional<LayoutRect> {
    if (!fits_height || !(at >= title_end + kHeaderButtonGap * s)) return std::nullopt;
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
  const float lists_h = non_negative(area_h - kCommitAreaHeight * s);
  const float lists_w = std::round(kListShare * area_w);
  const float half = std::round(0.5f * lists_h);
  const float header_h = kGitMetrics.header_height * s;

  FileStatusLayout l;
  l.staged_header = {left, top, lists_w, header_h};
  l.staged_list = {left, top + header_h, lists_w, half - header_h};
  l.unstaged_header = {left, top + half, lists_w, header_h};
  l.unstaged_list = {left, top + half + header_h, lists_w, non_negative(lists_h - half - header_h)};
  l.diff_area = {left + lists_w, top, area_w - lists_w, lists_h};

  // The bottom row holds the check boxes and the Commit button, 8 s above the
  // window's bottom; the field fills what is left above it, never under 20 s.
  const float row_h = std::fmax(kBoxSize * s, kButtonHeight * s);
  const float row_y = (top + area_h) - kPad * s - row_h;
  const float field_y = top + lists_h + kPad * s;
  // Clamped at 0 so a main area narrower than the field's margins never gives a
  // negative width, which would draw the field over the side panel.
  l.commit_field = {left + kPad * s, field_y, non_negative(area_w - 2 * kPad * s),
                    std::fmax(20 * s, row_y - kPad * s - field_y)};
  const float box_y = row_y + (row_h - kBoxSize * s) / 2;
  l.push_after_commit_box = {left + kPad * s, box_y, kBoxSize * s, kBoxSize * s};
  // The Amend box follows the "Push after commit" label (6 s after its box) and
  // 20 s of space.
  const float amend_x = left + kPad * s + kBoxSize * s + kLabelGap * s +
                        label_width(kPushAfterCommitLabel) * s + 20 * s;
  l.amend_box = {amend_x, box_y, kBoxSize * s, kBoxSize * s};
  l.commit_button = {left + area_w - kPad * s - kButtonWidth * s,
                     row_y + (row_h - kButtonHeight * s) / 2, kButtonWidth * s, kButtonHeight * s};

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

LayoutRect check_box_target(const LayoutRect& box, std::string_view label, float scale) {
  return {box.x, box.y, box.w + kLabelGap * scale + label_width(label) * scale, box.h};
}

std::size_t file_list_row_at(const LayoutRect& list, float scroll, float y, float scale) {
  return saturating_cast<std::size_t>(
      std::floor((y - list.y + scroll) / (kGitMetrics.row_height * scale)));
}

LayoutRect file_row_box(const LayoutRect& list, float scroll, std::size_t row, float scale) {
  const float s = scale;
  const float row_height = kGitMetrics.row_height;
  const float row_top = list.y + row_height * s * static_cast<float>(row) - scroll;
  return {list.x + list.w - (kRowBoxInset + kRowBox) * s, row_top + (row_height - kRowBox) * s / 2,
          kRowBox * s, kRowBox * s};
}

}  // namespace tolvan
