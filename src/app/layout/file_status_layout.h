#pragma once
// The File Status view inside the main area: the Staged and Unstaged lists with
// their headers and buttons, the diff pane, and the commit area below them (the
// message field, the two check boxes and the Commit button). File rows and their
// stage boxes are placed here too, so the drawing and the press agree.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "app/layout/main_layout.h"
#include "app/model/git_window_state.h"
#include "ui/layout_rect.h"

namespace tolvan {

// A tick box's label: where its text starts, and the rectangle it is clipped to
// (from its left edge, the box's height).
struct CheckBoxLabel {
  LayoutPoint origin;
  LayoutRect clip;

  friend bool operator==(const CheckBoxLabel&, const CheckBoxLabel&) = default;
};
CheckBoxLabel check_box_label(const LayoutRect& box, float scale);

struct FileStatusLayout {
  LayoutRect staged_header;
  // Not clamped: in a window too low for the lists its height is negative, so it
  // contains no point and no row of it is drawn.
  LayoutRect staged_list;
  LayoutRect unstaged_header;
  LayoutRect unstaged_list;
  LayoutRect diff_area;
  LayoutRect commit_field;
  LayoutRect push_after_commit_box;
  LayoutRect amend_box;
  LayoutRect commit_button;
  // The labels drawn with them: "Commit" centred in its button by its character
  // count, and each tick box's label beside its box.
  LayoutPoint commit_label;
  CheckBoxLabel push_after_commit_label;
  CheckBoxLabel amend_label;
  // Where each header's title ("Staged", "Unstaged") is drawn.
  LayoutRect staged_title;
  LayoutRect unstaged_title;
  // A header button is left out when its header has no room for it right of the
  // title, or is cut short by the header below it or the end of the lists: it is
  // then neither drawn nor pressed, rather than lying over the title, the side
  // panel or the commit area. From the window's minimum size up, all four are
  // there.
  std::optional<LayoutRect> unstage_all_button;
  std::optional<LayoutRect> unstage_selected_button;
  std::optional<LayoutRect> stage_all_button;
  std::optional<LayoutRect> stage_selected_button;

  friend bool operator==(const FileStatusLayout&, const FileStatusLayout&) = default;
};

// Always present, whatever the view shows: the commit field's text origin is taken
// from it in the History view too.
FileStatusLayout layout_file_status(const GitWindowState& w);
FileStatusLayout file_status_layout_of(const LayoutMetrics& m);

// The titles of the two list headers.
inline constexpr char kStagedTitle[] = "Staged";
inline constexpr char kUnstagedTitle[] = "Unstaged";

// The smallest client area, in physical pixels, at which the File Status view
// keeps every header button right of its title and inside its header, and each
// list shows at least one file row under its header: the Git window's minimum
// size for this scale and title band height (logical px). It is taken with the
// narrowest side panel, whatever width the user gave the panel: in a window
// narrower than that width leaves room for, the panel gives way
// (drawn_side_panel_width), so a wide panel never holds the window wide.
struct WindowMinimum {
  std::uint32_t width = 1;
  std::uint32_t height = 1;

  friend bool operator==(const WindowMinimum&, const WindowMinimum&) = default;
};
WindowMinimum minimum_window_size(float scale, float tab_bar_height);
WindowMinimum minimum_window_size(const GitWindowState& w);

// The widest side panel (logical px) that leaves the main area of this window
// room for every header button, within the splitter's own limits; the narrowest
// side panel when even that leaves too little room.
float widest_side_panel(const GitWindowState& w);

// The side panel's width as laid out and drawn (logical px): the user's
// (side_panel_width, which is what session.json keeps), or less in a window too
// narrow for it beside the lists' header buttons, down to kMinSidePanelWidth. The
// panel takes the user's width back when the window widens again.
float drawn_side_panel_width(const GitWindowState& w);

// The diff's text starts this far below the pane's top, and the scroll range
// keeps as much room under its last line, so the last line (a cut note included)
// is wholly in view at the end of the range.
inline constexpr float kDiffTextInset = 6;  // logical px

// Labels of the two check boxes; both are 17 characters, which places the Amend
// box and sizes each box's pressable label. And the Commit button's.
inline constexpr char kPushAfterCommitLabel[] = "Push after commit";
inline constexpr char kAmendLabel[] = "Amend last commit";
inline constexpr char kCommitLabel[] = "Commit";

// A check box answers on its label too, so the whole "[x] label" is one target:
// the box, the gap before the label and the label, as high as the box.
LayoutRect check_box_target(const LayoutRect& box, std::string_view label, float scale);

// The row of a file list under pointer y: ⌊(y − list y + scroll) / row height⌋, a point
// above the list giving 0 and a huge one saturating. Whether the row exists is the
// caller's business.
std::size_t file_list_row_at(const LayoutRect& list, float scroll, float y, float scale);

// Row `row`'s stage box (Unstaged list) or unstage box (Staged list): a square
// (kGitMetrics.row_box) just inside the list's right edge, centred on the row.
LayoutRect file_row_box(const LayoutRect& list, float scroll, std::size_t row, float scale);

}  // namespace tolvan
