#pragma once
// The File Status view inside the main area: the Staged and Unstaged lists with
// their headers and buttons, the diff pane, and the commit area below them (the
// message field, the two check boxes and the Commit button). File rows and their
// stage boxes are placed here too, so the drawing and the press agree.
#include <cstddef>

#include "app/layout/layout_rect.h"
#include "app/model/git_window_state.h"

namespace tolvan {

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
  LayoutRect unstage_all_button;
  LayoutRect unstage_selected_button;
  LayoutRect stage_all_button;
  LayoutRect stage_selected_button;

  friend bool operator==(const FileStatusLayout&, const FileStatusLayout&) = default;
};

// Always present, whatever the view shows: the commit field's text origin is taken
// from it in the History view too.
FileStatusLayout layout_file_status(const GitWindowState& w);

// Labels of the two check boxes; both are 17 characters, which places the Amend
// box and sizes each box's pressable label.
inline constexpr char kPushAfterCommitLabel[] = "Push after commit";
inline constexpr char kAmendLabel[] = "Amend last commit";

inline constexpr float kFileRowHeight = 22;  // logical px

// The row of a file list under pointer y: ⌊(y − list y + scroll) / 22 s⌋, a point
// above the list giving 0 and a huge one saturating. Whether the row exists is the
// caller's business.
std::size_t file_list_row_at(const LayoutRect& list, float scroll, float y, float scale);

// Row `row`'s stage box (Unstaged list) or unstage box (Staged list): a 16 s
// square 6 s inside the list's right edge and 3 s below the row's top.
LayoutRect file_row_box(const LayoutRect& list, float scroll, std::size_t row, float scale);

}  // namespace tolvan
