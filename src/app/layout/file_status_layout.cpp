#include "app/layout/file_status_layout.h"

#include <cmath>
#include <string_view>

#include "app/layout/main_layout.h"
#include "platform/numeric.h"

namespace tolvan {
namespace {

constexpr float kCharWidth = 7.8f;        // logical px per character, for layout
constexpr float kHeaderHeight = 27;       // list headers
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

float non_negative(float v) { return std::fmax(0.0f, v); }

float label_width(std::string_view label) {
  return static_cast<float>(label.size()) * kCharWidth;  // ASCII labels
}

// The two buttons of a header, right-aligned: the right one ends 6 s inside the
// header's right edge, the left one 6 s before the right one starts.
void header_buttons(const LayoutRect& header, float s, std::string_view left_label,
                    std::string_view right_label, LayoutRect& left, LayoutRect& right) {
  const float y = header.y + kHeaderButtonTop * s;
  const float h = kHeaderButtonHeight * s;
  const float right_w = (label_width(right_label) + 14) * s;
  const float right_end = header.x + header.w - kHeaderButtonGap * s;
  right = {right_end - right_w, y, right_w, h};
  const float left_w = (label_width(left_label) + 14) * s;
  const float left_end = right.x - kHeaderButtonGap * s;
  left = {left_end - left_w, y, left_w, h};
}

}  // namespace

FileStatusLayout layout_file_status(const GitWindowState& w) {
  const LayoutMetrics m = layout_metrics(w);
  const float s = m.s;
  const float AW = non_negative(m.W - m.SIDE);
  const float AH = non_negative(m.H - m.TOP);
  const float LH = non_negative(AH - kCommitAreaHeight * s);
  const float LW = std::round(kListShare * AW);
  const float HALF = std::round(0.5f * LH);
  const float header_h = kHeaderHeight * s;

  FileStatusLayout l;
  l.staged_header = {m.SIDE, m.TOP, LW, header_h};
  l.staged_list = {m.SIDE, m.TOP + header_h, LW, HALF - header_h};
  l.unstaged_header = {m.SIDE, m.TOP + HALF, LW, header_h};
  l.unstaged_list = {m.SIDE, m.TOP + HALF + header_h, LW, non_negative(LH - HALF - header_h)};
  l.diff_area = {m.SIDE + LW, m.TOP, AW - LW, LH};

  // The bottom row holds the check boxes and the Commit button, 8 s above the
  // window's bottom; the field fills what is left above it, never under 20 s.
  const float RH = std::fmax(kBoxSize * s, kButtonHeight * s);
  const float ROW = (m.TOP + AH) - kPad * s - RH;
  const float field_y = m.TOP + LH + kPad * s;
  // Clamped at 0 so a main area narrower than the field's margins never gives a
  // negative width, which would draw the field over the side panel.
  l.commit_field = {m.SIDE + kPad * s, field_y, non_negative(AW - 2 * kPad * s),
                    std::fmax(20 * s, ROW - kPad * s - field_y)};
  const float box_y = ROW + (RH - kBoxSize * s) / 2;
  l.push_after_commit_box = {m.SIDE + kPad * s, box_y, kBoxSize * s, kBoxSize * s};
  // The Amend box follows the "Push after commit" label (6 s after its box) and
  // 20 s of space.
  const float amend_x =
      m.SIDE + kPad * s + kBoxSize * s + 6 * s + label_width(kPushAfterCommitLabel) * s + 20 * s;
  l.amend_box = {amend_x, box_y, kBoxSize * s, kBoxSize * s};
  l.commit_button = {m.SIDE + AW - kPad * s - kButtonWidth * s, ROW + (RH - kButtonHeight * s) / 2,
                     kButtonWidth * s, kButtonHeight * s};

  header_buttons(l.staged_header, s, "Unstage All", "Unstage Selected", l.unstage_all_button,
                 l.unstage_selected_button);
  header_buttons(l.unstaged_header, s, "Stage All", "Stage Selected", l.stage_all_button,
                 l.stage_selected_button);
  return l;
}

std::size_t file_list_row_at(const LayoutRect& list, float scroll, float y, float scale) {
  return saturating_cast<std::size_t>(std::floor((y - list.y + scroll) / (kFileRowHeight * scale)));
}

LayoutRect file_row_box(const LayoutRect& list, float scroll, std::size_t row, float scale) {
  const float s = scale;
  const float row_top = list.y + kFileRowHeight * s * static_cast<float>(row) - scroll;
  return {list.x + list.w - (kRowBoxInset + kRowBox) * s,
          row_top + (kFileRowHeight - kRowBox) * s / 2, kRowBox * s, kRowBox * s};
}

}  // namespace tolvan
