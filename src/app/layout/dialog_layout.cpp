#include "app/layout/dialog_layout.h"

#include <cmath>

#include "app/layout/file_status_layout.h"
#include "app/layout/git_window_metrics.h"
#include "app/layout/text_wrap.h"
#include "platform/chrome_text.h"
#include "platform/numeric.h"
#include "platform/unicode.h"

namespace tolvan {
namespace {

constexpr float kPad = 16;  // inside the box
constexpr float kTitleHeight = kGitMetrics.label_height;
constexpr float kTitleGap = 10;  // between the title and the message
constexpr float kMessageLine = 23;
constexpr float kRow = 31;  // one tick box or choice
constexpr float kBox = 15;  // its square, centred in the row
constexpr float kInputHeight = kGitMetrics.label_height + 8;
constexpr float kGap = 8;  // after the picker and the input, before the input
constexpr float kButtonWidth = 96;
constexpr float kButtonHeight = 28;
constexpr float kButtonGap = 10;
constexpr float kPlainWidth = 380;
constexpr float kPickerMinWidth = 360;
constexpr float kPickerShare = 0.88f;  // of the window, for a box with a picker
constexpr float kPickerExtra = 120;    // the picker's least height
constexpr float kPickerMinHeight = 60;
constexpr std::size_t kSubjectChars = 56;  // of the picked commit's subject

}  // namespace

std::vector<std::string> shown_dialog_lines(const DialogState& dialog,
                                            std::span<const CommitEntry> commits) {
  // Each line as drawn: the names in it were escaped where the line was made, and
  // escaping again changes nothing, so whatever else came from outside (git's
  // words) is one row too, before the lines are broken to the box's width.
  std::vector<std::string> lines;
  for (const std::string& line : dialog.lines) lines.push_back(escape_for_display(line));
  if (dialog.picker && lines.size() >= 2) {
    if (const std::optional<std::size_t> row = commit_row(commits, dialog.picked_commit)) {
      const CommitEntry& c = commits[*row];
      lines[1] = "Merging: " + c.hash + " " +
                 truncate_with_ellipsis(escape_for_display(c.subject), kSubjectChars);
    } else {
      lines[1] = "Merging: select a commit below";
    }
  }
  return lines;
}

DialogLayout dialog_layout_of(const DialogState& dialog, float W, float H, float scale,
                              std::span<const CommitEntry> commits) {
  const float s = scale;
  const float bw =
      dialog.picker ? std::fmax(kPickerMinWidth * s, kPickerShare * W) : kPlainWidth * s;
  // The message breaks to the box's inner width, measured as the layout measures
  // all text, so a long line makes the box taller instead of running past it.
  const auto max_chars = saturating_cast<std::size_t>(
      std::floor((bw - 2 * kPad * s) / (kGitMetrics.char_advance * s)));
  DialogLayout l;
  for (const std::string& line : shown_dialog_lines(dialog, commits)) {
    for (std::string& piece : wrap_to_chars(line, max_chars))
      l.message_lines.push_back(std::move(piece));
  }
  const auto n_lines = static_cast<float>(l.message_lines.size());
  const auto n_rows = static_cast<float>(dialog.options.size() + dialog.choices.size());
  const float IH = kInputHeight * s;
  float C = kMessageLine * s * n_lines;
  if (dialog.has_input) C += kGap * s + IH;
  const float BH = kPad * s + kTitleHeight * s + kTitleGap * s + kRow * s * n_rows + C + kPad * s +
                   kButtonHeight * s + kPad * s;

  const float bh = dialog.picker ? std::fmax(kPickerExtra * s + BH, kPickerShare * H) : BH;
  // A box larger than the window starts at its top-left corner rather than off it.
  l.box = {std::fmax(0.0f, (W - bw) / 2), std::fmax(0.0f, (H - bh) / 2), bw, bh};
  const LayoutRect& b = l.box;
  l.title_y = b.y + kPad * s;
  l.message_y = b.y + (kPad + kTitleHeight + kTitleGap) * s;

  float y = l.message_y + kMessageLine * s * n_lines;
  const float inner_x = b.x + kPad * s;
  const float inner_w = b.w - 2 * kPad * s;
  if (dialog.picker) {
    const float PH = std::fmax(kPickerMinHeight * s, b.h - BH);
    l.picker = LayoutRect{inner_x, y, inner_w, PH};
    y += PH + kGap * s;
  }
  if (dialog.has_input) {
    l.input = LayoutRect{inner_x, y, inner_w, IH};
    y += IH + kGap * s;
  }
  const float box_offset = (kRow - kBox) * s / 2;
  for (std::size_t i = 0; i < dialog.options.size(); ++i) {
    l.option_boxes.push_back({inner_x, y + box_offset, kBox * s, kBox * s});
    y += kRow * s;
  }
  for (std::size_t i = 0; i < dialog.choices.size(); ++i) {
    l.choice_boxes.push_back({inner_x, y + box_offset, kBox * s, kBox * s});
    y += kRow * s;
  }

  const float buttons_y = b.y + b.h - kPad * s - kButtonHeight * s;
  const float cancel_x = b.x + b.w - kPad * s - kButtonWidth * s;
  l.cancel_button = {cancel_x, buttons_y, kButtonWidth * s, kButtonHeight * s};
  l.ok_button = {cancel_x - kButtonGap * s - kButtonWidth * s, buttons_y, kButtonWidth * s,
                 kButtonHeight * s};
  return l;
}

std::optional<DialogLayout> layout_dialog(const GitWindowState& w) {
  if (!w.view.dialog) return std::nullopt;
  return dialog_layout_of(*w.view.dialog, static_cast<float>(w.surface_width),
                          static_cast<float>(w.surface_height), w.scale, w.view.commits);
}

std::optional<LayoutPoint> text_field_rect(const GitWindowState& w, bool dialog) {
  const float s = w.scale;
  std::optional<LayoutRect> field;
  if (dialog) {
    if (const auto l = layout_dialog(w)) field = l->input;
  } else {
    field = layout_file_status(w).commit_field;
  }
  if (!field) return std::nullopt;
  return LayoutPoint{field->x + 6 * s, field->y + 4 * s};
}

}  // namespace tolvan
