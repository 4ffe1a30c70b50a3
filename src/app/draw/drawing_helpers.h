#pragma once
// Small drawing routines of the Git window that turn state into drawable pieces:
// the busy spinner, a text field's selection wash and caret, coloured spans set on
// a buffer, diff line colours, file row labels and the selected rows of a file
// list. They keep no state; the drawing ones append to a frame's quad list.
// (The busy label is in worker_jobs.h, the ahead/behind mark in
// ahead_behind_suffix.h and folder names in platform/path.h.)
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/model/file_selection.h"
#include "app/model/text_span.h"
#include "app/model/window_ports.h"
#include "field/text_field.h"
#include "gfx/instances.h"
#include "git/classify.h"
#include "text/buffer.h"
#include "text/font_system.h"
#include "theme/theme.h"

namespace tolvan {

// Eight dots on a circle of `radius` px around (cx, cy), turning clockwise 1.1
// times a second since `start`: the dot at the current phase is opaque and each
// following one fainter, down to alpha 0.15 just behind it.
void push_spinner(std::vector<QuadInstance>& quads, float cx, float cy, float radius, Instant start,
                  Instant now, Rgb colour);

// The selection wash (alpha 0.45, at least 2 px wide so a selected empty line
// shows) of every laid-out row the selection touches, then the caret (2 × scale
// wide) when `draw_caret`; both cut to the band [clip_top, clip_top +
// clip_height). The field's text starts at (origin_x, origin_y).
void push_text_selection(std::vector<QuadInstance>& quads, const TextField& field, float clip_top,
                         float clip_height, float origin_x, float origin_y, Rgb caret_colour,
                         Rgb selection_colour, float scale, bool draw_caret);

// Replaces the buffer's text with the spans, each in its own colour, in `family`
// at normal weight, and shapes it.
void set_buffer_spans(Buffer& buffer, FontSystem& fonts, std::span<const TextSpan> spans,
                      std::string_view family);

// Packed colours (0xFFRRGGBB) of the diff pane's kinds of line.
struct DiffColours {
  std::uint32_t header = 0;   // file headers: "diff ", "index ", "+++", "---" ...
  std::uint32_t added = 0;    // "+"
  std::uint32_t removed = 0;  // "-"
  std::uint32_t hunk = 0;     // "@@"
  std::uint32_t other = 0;    // context and anything else
};

// One diff line (without its line end) as a span: the line and "\n" in the
// colour of its kind. File headers are told apart before "+" and "-" lines, so
// "+++ b/x" is a header, not an addition.
TextSpan diff_line_color(std::string_view line, const DiffColours& colours);

// Lines [skip, skip + take) of a diff text as spans. Lines end at "\n" (a "\r"
// before it is dropped); a final "\n" starts no further line.
std::vector<TextSpan> collect_diff_lines(std::string_view diff, std::size_t skip, std::size_t take,
                                         const DiffColours& colours);

// A file row's label: its status letter, two spaces and its path, cut with an
// ellipsis to `max_chars`, then "\n"; in `conflict_colour` when the path is one of
// `conflicted` (exact comparison), else `normal_colour`.
TextSpan panel_row_labels(const ChangedFile& file, std::span<const std::string> conflicted,
                          std::uint32_t conflict_colour, std::uint32_t normal_colour,
                          std::size_t max_chars);
std::vector<TextSpan> collect_panel_row_labels(std::span<const ChangedFile> files,
                                               std::span<const std::string> conflicted,
                                               std::uint32_t conflict_colour,
                                               std::uint32_t normal_colour, std::size_t max_chars);

struct SelectedRow {
  std::size_t row = 0;
  bool focus = false;  // the row whose diff is shown

  friend bool operator==(const SelectedRow&, const SelectedRow&) = default;
};

// Every row of `files`, in list order, whose path is among the selection's paths.
std::vector<SelectedRow> selected_rows(std::span<const ChangedFile> files,
                                       const FileSelection& selection);

}  // namespace tolvan
