#include "app/layout/dialog_layout.h"

#include <cmath>

#include "app/layout/file_status_layout.h"
#include "app/layout/git_window_metrics.h"
#include "app/layout/label_origin.h"
#include "app/layout/text_wrap.h"
#include "platform/numeric.h"
#include "platform/unicode.h"
#include "text/label_text.h"

namespace tolvan {
namespace {

constexpr const GitWindowMetrics& M = kGitMetrics;
constexpr float kPickerShare = 0.88f;      // of the window, for a box with a picker
constexpr std::size_t kSubjectChars = 56;  // of the picked commit's subject

// The input holds one label line between its text insets.
constexpr float kInputHeight = M.label_height + 2 * M.text_field_inset_y;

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
  const float pad = M.dialog_padding * s;
  const float bw = dialog.picker ? std::fmax(M.dialog_picker_min_width * s, kPickerShare * W)
                                 : M.dialog_width * s;
  // The message breaks to the box's inner width, measured as the layout measures
  // all text, so a long line makes the box taller instead of running past it.
  const auto max_chars =
      saturating_cast<std::size_t>(std::floor((bw - 2 * pad) / (M.char_advance * s)));
  DialogLayout l;
  for (const std::string& line : shown_dialog_lines(dialog, commits)) {
    for (std::string& piece : wrap_to_chars(line, max_chars))
      l.message_lines.push_back(std::move(piece));
  }
  const auto n_lines = static_cast<float>(l.message_lines.size());
  const auto n_rows = static_cast<float>(dialog.options.size() + dialog.choices.size());
  const float IH = kInputHeight * s;
  const float row = M.dialog_row_height * s;
  const float gap = M.dialog_gap * s;
  const float button_w = M.dialog_button_width * s;
  const float button_h = M.dialog_button_height * s;
  float C = M.dialog_message_line * s * n_lines;
  if (dialog.has_input) C += gap + IH;
  const float BH =
      pad + M.label_height * s + M.dialog_title_gap * s + row * n_rows + C + pad + button_h + pad;

  const float bh = dialog.picker ? std::fmax(M.dialog_picker_extra * s + BH, kPickerShare * H) : BH;
  // A box larger than the window starts at its top-left corner rather than off it.
  l.box = {std::fmax(0.0f, (W - bw) / 2), std::fmax(0.0f, (H - bh) / 2), bw, bh};
  const LayoutRect& b = l.box;
  l.text_x = b.x + pad;
  l.title_y = b.y + pad;
  l.message_y = b.y + (M.dialog_padding + M.label_height + M.dialog_title_gap) * s;

  float y = l.message_y + M.dialog_message_line * s * n_lines;
  const float inner_x = b.x + pad;
  const float inner_w = b.w - 2 * pad;
  if (dialog.picker) {
    const float PH = std::fmax(M.dialog_picker_min_height * s, b.h - BH);
    l.picker = LayoutRect{inner_x, y, inner_w, PH};
    y += PH + gap;
  }
  if (dialog.has_input) {
    l.input = LayoutRect{inner_x, y, inner_w, IH};
    const LayoutRect text = text_field_text_area(*l.input, s);
    l.input_text = LayoutPoint{text.x, text.y};
    y += IH + gap;
  }
  const float box = M.check_box * s;
  const float box_offset = (M.dialog_row_height - M.check_box) * s / 2;
  // A row's label starts after its box and the gap, its buffer's first line
  // centred on the box's row (the buffer's lines are rows high).
  const auto labels_at = [&](const LayoutRect& first) {
    return LayoutPoint{first.x + first.w + M.dialog_row_label_gap * s, first.y + box / 2 - row / 2};
  };
  for (std::size_t i = 0; i < dialog.options.size(); ++i) {
    l.option_boxes.push_back({inner_x, y + box_offset, box, box});
    y += row;
  }
  for (std::size_t i = 0; i < dialog.choices.size(); ++i) {
    l.choice_boxes.push_back({inner_x, y + box_offset, box, box});
    y += row;
  }
  if (!l.option_boxes.empty()) l.option_labels = labels_at(l.option_boxes.front());
  if (!l.choice_boxes.empty()) l.choice_labels = labels_at(l.choice_boxes.front());

  const float buttons_y = b.y + b.h - pad - button_h;
  const float cancel_x = b.x + b.w - pad - button_w;
  l.cancel_button = {cancel_x, buttons_y, button_w, button_h};
  l.ok_button = {cancel_x - M.dialog_button_gap * s - button_w, buttons_y, button_w, button_h};
  l.ok_label = centred_label(l.ok_button, dialog.ok_label, s);
  l.cancel_label = centred_label(l.cancel_button, kDialogCancelLabel, s);
  return l;
}

std::optional<DialogLayout> layout_dialog(const GitWindowState& w) {
  if (!w.view.dialog) return std::nullopt;
  return dialog_layout_of(*w.view.dialog, static_cast<float>(w.surface_width),
                          static_cast<float>(w.surface_height), w.scale, w.view.commits);
}

LayoutRect text_field_text_area(const LayoutRect& field, float scale) {
  const float x = M.text_field_inset_x * scale;
  const float y = M.text_field_inset_y * scale;
  return {field.x + x, field.y + y, std::fmax(1.0f, field.w - 2 * x),
          std::fmax(1.0f, field.h - 2 * y)};
}

std::optional<LayoutPoint> text_field_origin(const GitWindowState& w, bool dialog) {
  std::optional<LayoutRect> field;
  if (dialog) {
    if (const auto l = layout_dialog(w)) field = l->input;
  } else {
    field = layout_file_status(w).commit_field;
  }
  if (!field) return std::nullopt;
  const LayoutRect text = text_field_text_area(*field, w.scale);
  return LayoutPoint{text.x, text.y};
}

}  // namespace tolvan
