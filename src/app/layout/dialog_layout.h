#pragma once
// The open dialog's box and everything in it, sized from its message lines, tick
// boxes, choices, input and commit picker, and centred in the window, with the
// origin of every text drawn in it. Also the text origin of the two text fields,
// which the drawing, the press and the drag selection use.
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/model/dialog_state.h"
#include "app/model/git_window_state.h"
#include "ui/layout_rect.h"

namespace tolvan {

// The Cancel button's label, in every dialog.
inline constexpr char kDialogCancelLabel[] = "Cancel";

struct DialogLayout {
  LayoutRect box;
  // The title's and the message's texts start at text_x, the box's padding inside
  // its left edge.
  float text_x = 0;
  float title_y = 0;
  float message_y = 0;
  // The message as drawn: the dialog's lines as shown, each broken to the box's
  // inner width. The widgets below start under the last of these.
  std::vector<std::string> message_lines;
  std::optional<LayoutRect> picker;  // the commit picker, when the dialog has one
  std::optional<LayoutRect> input;   // the dialog input, when the dialog has one
  std::vector<LayoutRect> option_boxes;
  std::vector<LayoutRect> choice_boxes;
  LayoutRect ok_button;      // left
  LayoutRect cancel_button;  // right
  // Where the texts of the rows and buttons start: the tick boxes' labels and the
  // choices (each one row of a buffer whose lines are as high as the rows, the
  // first centred on its box's row), the input's text, and the two button labels,
  // each centred in its button by its character count.
  std::optional<LayoutPoint> option_labels;
  std::optional<LayoutPoint> choice_labels;
  std::optional<LayoutPoint> input_text;
  LayoutPoint ok_label;
  LayoutPoint cancel_label;

  friend bool operator==(const DialogLayout&, const DialogLayout&) = default;
};

// The dialog's message lines as shown, before breaking: each escaped as all text
// drawn from outside is (escape_for_display), and a Merge dialog's second line
// naming the picked commit among `commits` (or asking for one).
std::vector<std::string> shown_dialog_lines(const DialogState& dialog,
                                            std::span<const CommitEntry> commits);

// The layout of `dialog` in a W × H surface at `scale`, its message shown with
// `commits` (see shown_dialog_lines).
DialogLayout dialog_layout_of(const DialogState& dialog, float W, float H, float scale,
                              std::span<const CommitEntry> commits = {});

// The live view's dialog; none without one.
std::optional<DialogLayout> layout_dialog(const GitWindowState& w);

// A text field's text area: its rectangle less the text field's inset on every
// side (kGitMetrics.text_field_inset_x and _y), at least 1 px each way. The text
// starts at its corner, and the field's buffer is sized to it.
LayoutRect text_field_text_area(const LayoutRect& field, float scale);

// Where a text field's text starts: text_field_text_area's corner. With `dialog`
// the dialog input's (none without a dialog or without an input), else the commit
// field's.
std::optional<LayoutPoint> text_field_origin(const GitWindowState& w, bool dialog);

}  // namespace tolvan
