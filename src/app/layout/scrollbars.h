#pragma once
// The three vertical scrollbars of the Git window (History list, side panel, diff
// pane): their thumbs, which thumb a point is on, and the thumb drag. Drawing,
// pressing and dragging all derive the thumb from the same track, by the rule of
// ui/scrollbar_thumb.h, so a thumb is hit exactly where it is drawn.
#include <cstddef>
#include <optional>
#include <string_view>

#include "app/model/git_window_state.h"
#include "git/diff_lines.h"
#include "ui/scrollbar_thumb.h"

namespace tolvan {

// History list: only while a tab is open and its view shows History (never for
// the commit picker).
std::optional<ScrollbarThumb> history_scrollbar(const GitWindowState& w);
// Side panel: always, over the side-panel rows.
std::optional<ScrollbarThumb> side_panel_scrollbar(const GitWindowState& w);
// Diff pane: while diff_content_extent is present.
std::optional<ScrollbarThumb> diff_scrollbar(const GitWindowState& w);

struct DiffContentExtent {
  float content_height = 0;  // a row per diff line
  float area_y = 0;
  float area_height = 0;  // at least 1
};
// Present only in the File Status view with a file selection and a diff text.
std::optional<DiffContentExtent> diff_content_extent(const GitWindowState& w);

// The number of side-panel rows: a header for each of the five sections, and the
// entries of every section that is not folded.
std::size_t side_panel_row_count(const RepoView& view);

// The right edge of the side panel's scrollbar: inside the panel, left of the
// splitter's grab band and 1 s clear of it, so a press on the thumb scrolls and
// one on the splitter resizes, wherever along them it lands.
float side_panel_thumb_right(const GitWindowState& w);

// The thumb under (x, y): the history thumb (History view only), then the side
// panel's, then the diff's; each is hit in the 9 s band that ends at its track's
// right edge, from the thumb's top to its bottom.
struct ScrollbarHit {
  ScrollbarId id = ScrollbarId::None;
  float thumb_y = 0;  // the press keeps y − thumb_y as the grab offset
};
std::optional<ScrollbarHit> scrollbar_at(const GitWindowState& w, float x, float y);
bool hit_scrollbar(const GitWindowState& w, float x, float y);

// While `dragged_scrollbar` names a scrollbar: the thumb follows the pointer, kept
// inside its track, and the scroll offset moves with it. Nothing when that
// scrollbar has no thumb any more.
void drag_scrollbar(GitWindowState& w, float pointer_y);

}  // namespace tolvan
