/*
 * Prepares and draws the per-view part of a Git window frame: the File Status view (two file
 * lists, the diff pane, the commit field and its boxes), the History table with its commit graph,
 * the left column's selectors and side panel, the scrollbar thumbs, and the floating update
 * banner, dialog and context menu. prepare_view_texts fills the text buffers from the window
 * state; draw_view_content and draw_left_column add base quads; push_left_column_texts and
 * push_view_texts place text areas over those buffers; draw_view_overlay and draw_floating_layers
 * come after. The buffers hold only the rows in view, so each push step recomputes the same first
 * row from the same scroll and count that preparation used, and must run after it. FrameContext
 * caches the file lists and side-panel rows, so each is built at most once a frame and shared by
 * every step.
 */
#include "app/draw/frame_views.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "app/draw/drawing_helpers.h"
#include "app/draw/graph_draw.h"
#include "app/draw/history_text_areas.h"
#include "app/layout/context_menu_layout.h"
#include "app/layout/dialog_layout.h"
#include "app/layout/file_status_layout.h"
#include "app/layout/git_window_metrics.h"
#include "app/layout/history_rows_text.h"
#include "app/layout/history_table_layout.h"
#include "app/layout/label_origin.h"
#include "app/layout/scrollbars.h"
#include "app/layout/side_panel_rows.h"
#include "app/layout/update_banner_layout.h"
#include "gfx/window_chrome.h"
#include "git/classify.h"
#include "platform/numeric.h"
#include "platform/unicode.h"

namespace tolvan {
namespace {

constexpr const GitWindowMetrics& M = kGitMetrics;

// Fixed labels of the File Status view, by their buffer in file_status_labels.
enum FileStatusLabel : std::size_t {
  // Each value indexes both kFileStatusTexts and file_status_labels, so the enum order must match
  // the array below: StagedLabel is 0 and Commit is 9, ten entries for an array of ten.
  StagedLabel,
  UnstagedLabel,
  UnstageAll,
  UnstageSelected,
  StageAll,
  StageSelected,
  NoDiff,
  PushAfterCommit,
  Amend,
  Commit,
};
// NoDiff's text is only the diff pane's default message; prepare_view_texts leaves its buffer
// alone in the fixed-label loop and fills it with whatever message the pane needs.
constexpr std::array<const char*, 10> kFileStatusTexts = {kStagedTitle,
                                                          kUnstagedTitle,
                                                          "Unstage All",
                                                          "Unstage Selected",
                                                          "Stage All",
                                                          "Stage Selected",
                                                          "Select a file to view the diff",
                                                          kPushAfterCommitLabel,
                                                          kAmendLabel,
                                                          kCommitLabel};

// Text bounds spanning the rectangle from its top-left to its bottom-right corner.
TextBounds clip(const LayoutRect& r) { return text_bounds(r.x, r.y, r.x + r.w, r.y + r.h); }

// Negative values, such as a scroll offset pulled above zero, are clamped to 0 before the cast, so
// row indices never come from a negative float.
std::size_t to_index(float v) { return saturating_cast<std::size_t>(std::max(0.0f, v)); }

// Both views need an open tab; with none, neither the File Status nor the History parts draw
// anything.
bool file_status_shown(const FrameContext& c) {
  return c.w.active_tab.has_value() && c.w.view.view_mode == ViewMode::FileStatus;
}

bool history_shown(const FrameContext& c) {
  return c.w.active_tab.has_value() && c.w.view.view_mode == ViewMode::History;
}

// A scrollbar thumb: wide and stronger while dragged or while a press would grab
// it (not where the splitter takes the press instead).
void push_thumb(FrameContext& c, float right, const ScrollbarThumb& thumb, ScrollbarId id) {
  // The thumb is right-aligned at `right`, its width scaled by the window scale, so at scale 2 it
  // spans twice the base width leftward from that edge; the alpha rises from 0.4 to 0.7 when hot.
  const float s = c.g.window.scale;
  const std::optional<ScrollbarHit> under = scrollbar_at(c.w, c.g.pointer.x, c.g.pointer.y);
  const bool hot = c.w.dragged_scrollbar == id || (under && under->id == id);
  const float width = (hot ? kThumbHotWidth : kThumbWidth) * s;
  add_quad(c.frame, right - width, thumb.start, width, thumb.length,
           srgb_to_linear(c.w.theme.dim, hot ? 0.7f : 0.4f));
}

// Splits the status into staged and unstaged lists, each carrying its own scroll offset; the
// selection applies only to the list its staged flag names, and the other list keeps an empty
// selection.
FileLists classify_file_lists(const GitWindowState& w) {
  FileLists l;
  l.staged.files = staged_entries(w.view.status);
  l.unstaged.files = unstaged_entries(w.view.status);
  l.staged.scroll = w.view.staged_scroll;
  l.unstaged.scroll = w.view.unstaged_scroll;
  if (const auto& sel = w.view.file_selection) {
    FileList& list = sel->staged ? l.staged : l.unstaged;
    list.selected = selected_rows(list.files, *sel);
  }
  return l;
}

// Worked out once a frame: thousands of files are classified once, not by every
// part of the frame that shows them.
const FileLists& file_lists(FrameContext& c) {
  // The optional in FrameContext is filled on the first call and reused by every later caller in
  // the frame.
  if (!c.file_lists) c.file_lists = classify_file_lists(c.w);
  return *c.file_lists;
}

DiffColours diff_colours(const Theme& theme) {
  // The five colours in the order DiffColours takes them; the dimmed pane fills the same five
  // slots with dim alone.
  return {pack_argb(theme.dim), pack_argb(theme.diff_add), pack_argb(theme.diff_removed),
          pack_argb(theme.diff_hunk), pack_argb(theme.fg)};
}

// The pane draws the diff's text (dimmed or not) rather than a message.
bool diff_text_shown(const DiffPaneContent& pane) {
  // Message panes draw a centred label instead, from the NoDiff buffer.
  return pane.kind == DiffPaneContent::Kind::Text || pane.kind == DiffPaneContent::Kind::DimmedText;
}

// The diff's first drawn line: the pane shows only the lines in view, and the
// buffer is placed that many rows down so scrolling does not jump.
std::size_t diff_skip(const FrameContext& c) {
  // The count of rows scrolled past: with rows 20 px tall and a scroll of 100, lines are taken
  // from index 5 on, and push_view_texts shifts the buffer down by the same count.
  return to_index(c.w.view.diff_scroll / (kGitMetrics.row_height * c.g.window.scale));
}

// Rows [first, last) of a scrolled list (file lists, the side panel) that may be in view.
struct RowRange {
  std::size_t first = 0;
  std::size_t last = 0;
};

// first is the row the scroll offset reaches; last adds the rows the list's height holds plus two
// for the partly shown rows at top and bottom, capped at count. With rows 20 px, scroll 40, height
// 100 and 100 rows: first 2, last 2 + 5 + 2 = 9. If the scroll runs past the end, max keeps the
// range empty rather than inverted.
RowRange visible_rows(const LayoutRect& list, float scroll, std::size_t count, float s) {
  const float lh = kGitMetrics.row_height * s;
  const std::size_t first = to_index(scroll / lh);
  const std::size_t last = std::min(count, first + to_index(list.h / lh) + 2);
  return {first, std::max(first, last)};
}

// The text field that shows a caret this frame, if any.
enum class CaretTarget { None, CommitField, DialogInput };

// No caret while unfocused or while the blink hides it. An open dialog decides alone: with no
// input field it shows no caret at all, even if the commit field has focus. The commit field gets
// one only in File Status mode.
CaretTarget caret_target(const GitWindowState& w) {
  if (!w.focused || (w.cursor_blink && !w.caret_visible)) return CaretTarget::None;
  if (w.view.dialog) return w.view.dialog->has_input ? CaretTarget::DialogInput : CaretTarget::None;
  if (w.view.view_mode == ViewMode::FileStatus && w.view.commit_focused)
    return CaretTarget::CommitField;
  return CaretTarget::None;
}

// The side panel's rows, built once a frame for its text, placement and selection.
const std::vector<SidePanelRow>& side_rows(FrameContext& c) {
  // Callers index the result by absolute row and use its size as the row count; the visible range
  // here is computed from side_panel_row_count, and push_left_column_texts recomputes it from the
  // result's size.
  if (!c.side_rows) {
    // Labels only for the rows in view: a notch of the wheel over History makes
    // none of the hundreds of tag labels it does not draw.
    const RowRange shown = visible_rows(c.g.layout.side_list, c.w.view.side_scroll,
                                        side_panel_row_count(c.w.view), c.g.window.scale);
    c.side_rows = build_side_panel_rows(c.w, shown.first, shown.last);
  }
  return *c.side_rows;
}

// The rows of a commit table that may be in view: from the first one the scroll
// reaches, as many as its rows' band holds and three more.
RowRange table_rows_in_view(const HistoryTableLayout& table, std::size_t count, float s) {
  // Like visible_rows but with three spare rows and the band's height from history_rows_height.
  // With rows 20 px, scroll 200 and a 400 px band: first 10, last 10 + 20 + 3 = 33, capped at the
  // commit count.
  const float lh = kGitMetrics.row_height * s;
  const std::size_t first = to_index(table.scroll / lh);
  const std::size_t last =
      std::min(count, first + to_index(history_rows_height(table, s) / lh) + 3);
  return {first, std::max(first, last)};
}

RowRange visible_history_rows(const FrameContext& c) {
  // The History view's own table over all loaded commits; prepare_view_texts and push_view_texts
  // both use it, so their first rows agree.
  return table_rows_in_view(history_view_table(c.w), c.w.view.commits.size(), c.g.window.scale);
}

std::string join_lines(const std::vector<std::string>& lines) {
  // Lines joined by '\n' with none after the last; an empty list gives an empty string.
  std::string out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i != 0) out += '\n';
    out += lines[i];
  }
  return out;
}

// The history's four text columns, in the table and in the commit picker alike.
void set_history_columns(std::array<Buffer, 4>& columns, FontSystem& fonts,
                         const HistoryRowsText& t, const std::string& family) {
  // Column 0 is the description with coloured spans; 1 to 3 are plain labels. history_text_areas
  // places column k under table column k + 1, after the graph.
  set_buffer_spans(columns[0], fonts, t.description_spans, family);
  set_label_text(columns[1], fonts, t.dates, family);
  set_label_text(columns[2], fonts, t.authors, family);
  set_label_text(columns[3], fonts, t.ids, family);
}

}  // namespace

void history_text_areas(const HistoryTableLayout& table, const std::array<ColumnRange, 5>& columns,
                        std::size_t first_row, const std::array<Buffer, 5>& headers,
                        const std::array<Buffer, 4>& column_texts,
                        const std::array<Buffer, 2>& node_glyphs, const Theme& theme, float s,
                        std::uint32_t default_colour, std::uint32_t secondary_colour,
                        const std::vector<GraphNode>& nodes, std::vector<TextArea>& areas) {
  // Pushes, in order, the five headers, the four text columns, one glyph per graph node and then
  // one head glyph per head node.
  const float y = table.rect.y;
  const float band = history_rows_top(table, s);
  for (std::size_t k = 0; k < 5; ++k) {
    // Each header starts inside its column and is clipped to the band above the rows, from the
    // table's top to history_rows_top.
    areas.push_back({&headers[k], columns[k].x + M.cell_text_inset * s, y + M.header_text_top * s,
                     1, text_bounds(columns[k].x, y, columns[k].x + columns[k].width, band),
                     secondary_colour});
  }
  const float bottom = history_rows_bottom(table, s);
  // The column buffers start at first_row, so their top is that many rows below the band, less the
  // scroll: band 30, first_row 5, rows 20 px, scroll 110 gives 30 + 100 - 110 = 20, above the band
  // and cut off by the bounds that start there.
  const float top =
      band + static_cast<float>(first_row) * kGitMetrics.row_height * s - table.scroll;
  for (std::size_t k = 0; k < 4; ++k) {
    // Column 0 is the graph, drawn as quads and node glyphs, so the text columns take 1 to 4; only
    // the description uses the default colour.
    const ColumnRange& col = columns[k + 1];
    areas.push_back({&column_texts[k], col.x + M.cell_text_inset * s, top, 1,
                     text_bounds(col.x, band, col.x + col.width, bottom),
                     k == 0 ? default_colour : secondary_colour});
  }
  const float scale = theme.graph_node_scale;
  const TextBounds graph = text_bounds(columns[0].x, band, columns[0].x + columns[0].width, bottom);
  // Every node gets the plain glyph in its own colour; the glyph's offset is scaled by the theme's
  // node scale as well as the window scale.
  for (const GraphNode& n : nodes) {
    areas.push_back({&node_glyphs[0], n.x - M.node_glyph_x * s * scale,
                     n.y - M.node_glyph_y * s * scale, scale, graph, n.color});
  }
  // A second pass, so each head marker is pushed after every plain glyph, at the same position and
  // in the theme's head colour.
  for (const GraphNode& n : nodes) {
    if (!n.is_head) continue;
    areas.push_back({&node_glyphs[1], n.x - M.node_glyph_x * s * scale,
                     n.y - M.node_glyph_y * s * scale, scale, graph, pack_argb(theme.head_dot)});
  }
}

DiffPaneContent diff_pane_content(const GitWindowState& w) {
  using Kind = DiffPaneContent::Kind;
  // Checked in order: the empty state, no selected file, a fetch for a different file than the one
  // shown, a message from the diff, then the text; a Text kind carries no message, its lines being
  // read from diff_text when the buffer is built.
  const RepoView& v = w.view;
  if (std::optional<std::string> empty = empty_state(w)) return {Kind::Message, std::move(*empty)};
  const DiffPaneContent select{Kind::Message, std::string(kFileStatusTexts[NoDiff])};
  if (!v.file_selection) return select;
  const bool loading = diff_loading(v);
  // While the same file is fetched again, this does not match, so the old text stays and the pane
  // returns DimmedText below.
  if (loading && v.diff_shown_key != v.diff_key) return {Kind::Message, "Loading…"};
  if (!v.diff_message.empty()) return {Kind::Message, v.diff_message};
  if (!v.diff_text.empty()) return {loading ? Kind::DimmedText : Kind::Text, {}};
  return select;
}

// Runs before any push step in the frame, since those only place buffers that this function fills.
void prepare_view_texts(FrameContext& c) {
  const GitWindowState& w = c.w;
  GitWindowText& text = c.text;
  FontSystem& fonts = text.font_system;
  const std::string& family = w.ui_font;
  const float s = c.g.window.scale;

  set_label_text(text.view_labels[0], fonts, "File Status", family);
  set_label_text(text.view_labels[1], fonts, "History", family);

  // Side panel: one label per line, only the rows in view (a repository with
  // hundreds of tags costs no more a frame than one with a few).
  {
    // One label per row in view, joined from shown.first; push_left_column_texts places the
    // buffer's first line at that row using the same list, scroll and row count.
    const std::vector<SidePanelRow>& rows = side_rows(c);
    const RowRange shown = visible_rows(c.g.layout.side_list, w.view.side_scroll, rows.size(), s);
    std::string joined;
    for (std::size_t i = shown.first; i < shown.last; ++i) {
      if (i != shown.first) joined += '\n';
      joined += rows[i].label;
    }
    set_label_text(text.side_panel_text, fonts, joined, family);
  }

  if (file_status_shown(c)) {
    // The diff pane's message buffer gets the message of the moment below.
    for (std::size_t i = 0; i < kFileStatusTexts.size(); ++i)
      if (i != NoDiff)
        set_label_text(text.file_status_labels[i], fonts, kFileStatusTexts[i], family);
    // The File Status texts are built only while that view is shown.
    const FileStatusLayout fs = layout_file_status(w);
    const FileLists& lists = file_lists(c);
    const std::vector<std::string> conflicted = conflicted_paths(w.view.status);
    const float list_width = fs.staged_header.w;
    // The most characters a row label may take: (list width - room reserved for the row's other
    // parts) / character advance, never under 6. A 300 px list with 60 px of room and an 8 px
    // advance at scale 1 allows 30.
    const auto limit = saturating_cast<std::size_t>(std::max(
        6.0f,
        std::trunc((list_width - M.file_row_label_room * s) / (kGitMetrics.char_advance * s))));
    const std::uint32_t fg = pack_argb(w.theme.fg);
    const std::uint32_t conflict = pack_argb(w.theme.conflict);
    // Only the rows in view: a list of thousands of files costs no more a frame
    // than a short one.
    const auto rows_in_view = [&](const LayoutRect& list, const FileList& fl) {
      // visible_rows caps last at the file count and keeps it at or above first, so the subspan
      // stays inside the list.
      const RowRange rows = visible_rows(list, fl.scroll, fl.files.size(), s);
      return std::span<const ChangedFile>(fl.files).subspan(rows.first, rows.last - rows.first);
    };
    // Buffers 0 and 1 hold the staged and unstaged lists and 2 the diff; push_view_texts reads
    // them by the same indices.
    set_buffer_spans(text.file_texts[0], fonts,
                     collect_panel_row_labels(rows_in_view(fs.staged_list, lists.staged),
                                              conflicted, conflict, fg, limit),
                     family);
    set_buffer_spans(text.file_texts[1], fonts,
                     collect_panel_row_labels(rows_in_view(fs.unstaged_list, lists.unstaged),
                                              conflicted, conflict, fg, limit),
                     family);
    const DiffPaneContent pane = diff_pane_content(w);
    if (diff_text_shown(pane)) {
      // As many diff lines as the pane's height holds plus three, starting at diff_skip, so only
      // those lines are shaped.
      const std::size_t take = to_index(fs.diff_area.h / (kGitMetrics.row_height * s)) + 3;
      // The previous text of a file being fetched again: still readable, but
      // plainly not the latest.
      const std::uint32_t dim = pack_argb(w.theme.dim);
      // A pane being fetched again draws the old text all in dim.
      const DiffColours colours = pane.kind == DiffPaneContent::Kind::DimmedText
                                      ? DiffColours{dim, dim, dim, dim, dim}
                                      : diff_colours(w.theme);
      set_buffer_spans(text.file_texts[2], fonts,
                       collect_diff_lines(w.view.diff_text, diff_skip(c), take, colours), family);
    } else {
      // Every message shares the NoDiff buffer, including "Select a file…", "Loading…" and the
      // diff's own message.
      set_label_text(text.file_status_labels[NoDiff], fonts, escape_for_display(pane.message),
                     family);
    }
  }

  // Only the banner's first text is set here; draw_floating_layers also reads the second and
  // third.
  if (w.available_version) {
    set_label_text(text.update_texts[0], fonts, "tolvan " + *w.available_version + " is available",
                   family);
  }
  if (const auto& d = w.view.dialog) {
    // The dialog's buffers are title, message, options, choices, OK and Cancel, indices 0 to 5,
    // one line per option or choice.
    set_label_text(text.dialog_texts[0], fonts, escape_for_display(d->title), family);
    // The lines the layout broke to the box's width, so the text drawn is the
    // text the widgets below were placed under.
    if (const auto layout = layout_dialog(w))
      set_label_text(text.dialog_texts[1], fonts, join_lines(layout->message_lines), family);
    std::vector<std::string> options;
    for (const DialogOption& o : d->options) options.push_back(o.label);
    set_label_text(text.dialog_texts[2], fonts, join_lines(options), family);
    // The choices are remote names, each one row beside its box.
    std::vector<std::string> choices;
    for (const std::string& choice : d->choices) choices.push_back(escape_for_display(choice));
    set_label_text(text.dialog_texts[3], fonts, join_lines(choices), family);
    set_label_text(text.dialog_texts[4], fonts, d->ok_label, family);
    set_label_text(text.dialog_texts[5], fonts, kDialogCancelLabel, family);
    // The picker's rows come from the same table_rows_in_view call that draw_floating_layers
    // makes, so the buffer's first row matches where it is placed.
    if (d->picker) {
      if (const auto table = history_table_geometry(w)) {
        const RowRange rows = table_rows_in_view(*table, w.view.commits.size(), s);
        const HistoryRowsText t =
            build_history_rows_text(w, w.view, rows.first, rows.last, pack_argb(w.theme.fg));
        set_history_columns(text.picker_columns, fonts, t, family);
      }
    }
  }
  if (const auto& menu = w.view.context_menu) {
    // One label per line, in the menu's item order.
    std::vector<std::string> labels;
    for (const ContextMenuItem& item : *menu) labels.push_back(item.label);
    set_label_text(text.menu_text, fonts, join_lines(labels), family);
  }

  // The headers serve both the History view and the picker; the picker's columns were set above,
  // the view's columns only while History is shown.
  if (history_shown(c) || (w.view.dialog && w.view.dialog->picker)) {
    if (history_shown(c)) {
      const RowRange rows = visible_history_rows(c);
      const HistoryRowsText t =
          build_history_rows_text(w, w.view, rows.first, rows.last, pack_argb(w.theme.fg));
      set_history_columns(text.history_columns, fonts, t, family);
    }
    const std::array<const char*, 5> headers = {"Graph", "Description", "Date", "Author", "Commit"};
    for (std::size_t i = 0; i < headers.size(); ++i)
      set_label_text(text.history_headers[i], fonts, headers[i], family);
  }
}

void draw_view_content(FrameContext& c) {
  const GitWindowState& w = c.w;
  const Theme& theme = w.theme;
  GitFrame& f = c.frame;
  const float s = c.g.window.scale, t = c.g.line_thickness;

  // The graph's quads and lines go into the frame here; the nodes are dropped, and push_view_texts
  // draws the graph again to get them.
  if (history_shown(c)) {
    const HistoryTableLayout table = history_view_table(w);
    const GraphViewRows rows{w.view.graph_rows, w.view.commits, w.view.max_lanes};
    std::vector<GraphNode> nodes;  // drawn as text, with the view's texts
    draw_commit_graph(graph_table_layout(table), graph_column_ranges(table, s), rows, theme, s,
                      c.g.pointer.x, c.g.pointer.y, w.column_drag, f.quads, f.lines, nodes);
    return;
  }
  // Nothing is drawn for the main area when no tab is open.
  if (!file_status_shown(c)) return;

  const FileStatusLayout fs = layout_file_status(w);
  const LayoutRect& main = c.g.layout.main_area;
  const float px = c.g.pointer.x, py = c.g.pointer.y;
  add_quad(f, fs.staged_header, srgb_to_linear(theme.panel, 1));
  add_quad(f, fs.unstaged_header, srgb_to_linear(theme.panel, 1));

  // Dividers at half-strength dim: the main area's outline, the vertical line left of the diff
  // pane, and horizontal lines at the unstaged header, under the diff pane and atop each file
  // list.
  const auto divider = srgb_to_linear(theme.dim, 0.5f);
  push_rect_outline(f.quads, main.x, main.y, main.w, main.h, t, divider);
  const LayoutRect& diff = fs.diff_area;
  const float lists_width = fs.staged_header.w;
  add_quad(f, diff.x, main.y, t, diff.h, divider);
  add_quad(f, main.x, fs.unstaged_header.y, lists_width, t, divider);
  add_quad(f, main.x, diff.y + diff.h, main.w, t, divider);
  add_quad(f, main.x, fs.staged_list.y, lists_width, t, divider);
  add_quad(f, main.x, fs.unstaged_list.y, lists_width, t, divider);

  // Each button is optional and is left out when the layout has no room for it; hover raises its
  // wash from 0.2 to 0.4.
  for (const std::optional<LayoutRect>* b : {&fs.unstage_all_button, &fs.unstage_selected_button,
                                             &fs.stage_all_button, &fs.stage_selected_button}) {
    if (*b) add_quad(f, **b, srgb_to_linear(theme.sel, (*b)->contains(px, py) ? 0.4f : 0.2f));
  }

  const float lh = kGitMetrics.row_height * s;
  const FileLists& lists = file_lists(c);
  const std::array<std::pair<const LayoutRect*, const FileList*>, 2> both = {
      {{&fs.staged_list, &lists.staged}, {&fs.unstaged_list, &lists.unstaged}}};
  for (const auto& [list, fl] : both) {
    for (const SelectedRow& r : fl->selected) {
      // Each selected row's band, clipped to its list: list top 100, height 200, rows 20 px, row 3
      // and scroll 70 give y = 100 + 60 - 70 = 90, drawn from 100 to 110, a 10 px sliver.
      const float y = list->y + static_cast<float>(r.row) * lh - fl->scroll;
      // Rows wholly above or below the list are skipped before clipping; the focused row draws
      // stronger, 0.38 against 0.24.
      if (!(list->y - lh <= y && y < list->y + list->h)) continue;
      const float a = std::max(list->y, y);
      const float b = std::min(list->y + list->h, y + lh);
      if (a < b)
        add_quad(f, list->x, a, list->w, b - a, srgb_to_linear(theme.sel, r.focus ? 0.38f : 0.24f));
    }
  }
  for (const auto& [list, fl] : both) {
    // Each row in view gets its stage box from file_row_box, clipped to the list like the
    // selection, with a stronger wash under the pointer.
    const RowRange rows = visible_rows(*list, fl->scroll, fl->files.size(), s);
    for (std::size_t row = rows.first; row < rows.last; ++row) {
      const float y = list->y + static_cast<float>(row) * lh - fl->scroll;
      if (!(list->y - lh <= y && y <= list->y + list->h)) continue;
      const LayoutRect box = file_row_box(*list, fl->scroll, row, s);
      const float a = std::max(list->y, box.y);
      const float b = std::min(list->y + list->h, box.bottom());
      if (b <= a) continue;
      add_quad(f, box.x, a, box.w, b - a,
               srgb_to_linear(theme.sel, box.contains(px, py) ? 0.4f : 0.2f));
    }
  }

  const LayoutRect& field = fs.commit_field;
  // The field's background and outline are drawn before its selection wash and caret.
  add_quad(f, field, srgb_to_linear(theme.panel, 1));
  push_rect_outline(f.quads, field.x, field.y, field.w, field.h, t,
                    srgb_to_linear(theme.dim, 0.5f));
  // The frame has just sized the field; a changed width leaves its rows to be
  // laid out again before the wash and caret can be placed.
  c.text.commit_field.buffer().shape_until_scroll(c.text.font_system);
  // The selection and caret are placed at the field's text area; the last argument is true only
  // when caret_target picks the commit field.
  const LayoutRect field_text = text_field_text_area(field, s);
  push_text_selection(f.quads, c.text.commit_field, field.y, field.h, field_text.x, field_text.y,
                      theme.fg, theme.sel, s, caret_target(w) == CaretTarget::CommitField);

  // A ticked box gets a filled square half its size in its middle: a 16 px box gets an 8 px square
  // 4 px in from each side.
  const std::array<std::pair<const LayoutRect*, bool>, 2> boxes = {
      {{&fs.push_after_commit_box, w.view.push_after_commit}, {&fs.amend_box, w.view.amend}}};
  for (const auto& [box, ticked] : boxes) {
    add_quad(f, *box, srgb_to_linear(theme.bg, 1));
    push_rect_outline(f.quads, box->x, box->y, box->w, box->h, t, srgb_to_linear(theme.dim, 0.8f));
    if (ticked)
      add_quad(f, box->x + box->w / 4, box->y + box->h / 4, box->w / 2, box->h / 2,
               srgb_to_linear(theme.fg, 1));
  }
  // The commit button is drawn stronger under the pointer, 0.6 against 0.4.
  add_quad(f, fs.commit_button,
           srgb_to_linear(theme.sel, fs.commit_button.contains(px, py) ? 0.6f : 0.4f));
}

void draw_left_column(FrameContext& c) {
  const GitWindowState& w = c.w;
  const float s = c.g.window.scale, side = c.g.window.side_width;
  // Checks only the view mode, not whether a tab is open, so one selector is always drawn as
  // active.
  const bool file_status = w.view.view_mode == ViewMode::FileStatus;
  const std::array<std::pair<LayoutRect, bool>, 2> selectors = {
      {{c.g.layout.file_status_selector, file_status},
       {c.g.layout.history_selector, !file_status}}};
  // The active selector gets a 0.4 wash; the other gets a faint 0.18 wash only under the pointer.
  for (const auto& [r, active] : selectors) {
    if (active) {
      add_quad(c.frame, r, srgb_to_linear(w.theme.sel, 0.4f));
    } else if (r.contains(c.g.pointer.x, c.g.pointer.y)) {
      add_quad(c.frame, r, srgb_to_linear(w.theme.sel, 0.18f));
    }
  }
  // The line between the selectors and the side-panel list.
  add_quad(c.frame, M.side_separator_inset * s,
           std::round(c.g.window.content_top + M.side_separator_top * s),
           side - 2 * M.side_separator_inset * s, c.g.line_thickness,
           srgb_to_linear(w.theme.dim, 0.6f));
}

void push_left_column_texts(FrameContext& c) {
  // Places the two selector labels and the side panel's single text buffer.
  const float s = c.g.window.scale, side = c.g.window.side_width;
  const std::uint32_t fg = pack_argb(c.w.theme.fg);
  auto& areas = c.frame.base_areas;
  // Each label a little inside its selector's corner, cut to it.
  const auto label = [&](const Buffer& buffer, const LayoutRect& r) {
    // Each label is offset from its selector's corner by the metrics, scaled, and clipped to the
    // selector.
    areas.push_back({&buffer, r.x + M.selector_label_x * s, r.y + M.selector_label_y * s, 1,
                     text_bounds(r.x, r.y, r.right(), r.bottom()), fg});
  };
  label(c.text.view_labels[0], c.g.layout.file_status_selector);
  label(c.text.view_labels[1], c.g.layout.history_selector);
  // The buffer holds the rows in view, from the first one on.
  const LayoutRect& list = c.g.layout.side_list;
  // The buffer's first line is this row, so the row, scroll and count must match those
  // prepare_view_texts used.
  const std::size_t first = visible_rows(list, c.w.view.side_scroll, side_rows(c).size(), s).first;
  // With rows 20 px, first row 3 and scroll 70, the text starts at list.y + 60 - 70, 10 px above
  // the list, and the bounds hide that part.
  const float top =
      list.y + static_cast<float>(first) * kGitMetrics.row_height * s - c.w.view.side_scroll;
  // Clipped from the window's left edge to the side column's width and to the list's height.
  areas.push_back({&c.text.side_panel_text, M.side_text_inset * s, top, 1,
                   text_bounds(0, list.y, side, list.y + list.h), fg});
}

void push_view_texts(FrameContext& c) {
  const GitWindowState& w = c.w;
  GitWindowText& text = c.text;
  const float s = c.g.window.scale;
  const std::uint32_t fg = pack_argb(w.theme.fg);
  const std::uint32_t dim = pack_argb(w.theme.dim);
  auto& areas = c.frame.base_areas;

  if (history_shown(c)) {
    // The nodes come from the graph drawing; its quads and lines were already
    // taken for the base layer, so this pass keeps only the nodes.
    const HistoryTableLayout table = history_view_table(w);
    const GraphViewRows rows{w.view.graph_rows, w.view.commits, w.view.max_lanes};
    std::vector<QuadInstance> quads;
    std::vector<LineInstance> lines;
    std::vector<GraphNode> nodes;
    draw_commit_graph(graph_table_layout(table), graph_column_ranges(table, s), rows, w.theme, s,
                      c.g.pointer.x, c.g.pointer.y, w.column_drag, quads, lines, nodes);
    // The columns' first row is the one visible_history_rows gave prepare_view_texts.
    history_text_areas(table, history_column_ranges(table, s), visible_history_rows(c).first,
                       text.history_headers, text.history_columns, text.node_glyphs, w.theme, s, fg,
                       dim, nodes, areas);
    return;
  }
  if (!file_status_shown(c)) return;

  const FileStatusLayout fs = layout_file_status(w);
  const auto& labels = text.file_status_labels;
  const float label_h = kGitMetrics.label_height * s;
  for (const auto& [header, title, k] :
       {std::tuple{&fs.staged_header, &fs.staged_title, StagedLabel},
        std::tuple{&fs.unstaged_header, &fs.unstaged_title, UnstagedLabel}}) {
    // Each list title is clipped to its header.
    areas.push_back({&labels[k], title->x, title->y, 1, clip(*header), fg});
  }
  for (const auto& [button, k] : {std::pair{&fs.unstage_all_button, UnstageAll},
                                  std::pair{&fs.unstage_selected_button, UnstageSelected},
                                  std::pair{&fs.stage_all_button, StageAll},
                                  std::pair{&fs.stage_selected_button, StageSelected}}) {
    if (!*button) continue;  // no room for it in this window
    const LayoutRect& b = **button;
    // The fixed text is measured here to centre it in the button.
    const LayoutPoint at = centred_label(b, kFileStatusTexts[k], s);
    areas.push_back({&labels[k], at.x, at.y, 1, clip(b), fg});
  }

  const float lh = kGitMetrics.row_height * s;
  const FileLists& lists = file_lists(c);
  const std::array<std::tuple<const LayoutRect*, const FileList*, std::size_t>, 2> both = {
      {{&fs.staged_list, &lists.staged, 0}, {&fs.unstaged_list, &lists.unstaged, 1}}};
  for (const auto& [list, fl, k] : both) {
    // The buffer holds the rows in view, from the first one on.
    const RowRange rows = visible_rows(*list, fl->scroll, fl->files.size(), s);
    // Each buffer's first line sits at its first visible row, matching the subspan
    // prepare_view_texts shaped.
    const float top = list->y + static_cast<float>(rows.first) * lh - fl->scroll;
    areas.push_back(
        {&text.file_texts[k], list->x + M.cell_text_inset * s, top, 1, clip(*list), fg});
  }
  for (const auto& [list, fl, k] : both) {
    // Staged rows unstage ("-"), unstaged rows stage ("+").
    const Buffer& glyph = text.stage_glyphs[k == 0 ? 1 : 0];
    const RowRange rows = visible_rows(*list, fl->scroll, fl->files.size(), s);
    for (std::size_t row = rows.first; row < rows.last; ++row) {
      const float y = list->y + static_cast<float>(row) * lh - fl->scroll;
      // Rows outside the list are skipped; the others are clipped to it.
      if (!(list->y - lh <= y && y <= list->y + list->h)) continue;
      const LayoutRect box = file_row_box(*list, fl->scroll, row, s);
      areas.push_back({&glyph, box.x + (box.w - kGitMetrics.char_advance * s) / 2,
                       y + M.stage_glyph_top * s, 1, clip(*list), fg});
    }
  }

  const LayoutRect& diff = fs.diff_area;
  const DiffPaneContent pane = diff_pane_content(w);
  if (diff_text_shown(pane)) {
    // Undoes the scroll and adds back the skipped rows: with rows 20 px, scroll 100 and 5 rows
    // skipped, the first line sits at the pane's top plus its inset.
    const float top =
        diff.y + kDiffTextInset * s - w.view.diff_scroll + static_cast<float>(diff_skip(c)) * lh;
    areas.push_back(
        {&text.file_texts[2], diff.x + M.diff_text_inset_x * s, top, 1, clip(diff), fg});
  } else {
    // Messages are drawn in dim, vertically centred in the pane.
    areas.push_back({&labels[NoDiff], diff.x + M.cell_text_inset * s,
                     diff.y + (diff.h - label_h) / 2, 1, clip(diff), dim});
  }

  const LayoutRect& field = fs.commit_field;
  const LayoutRect field_text = text_field_text_area(field, s);
  // The field's buffer is placed at the same text origin its selection and caret used.
  areas.push_back({&text.commit_field.buffer(), field_text.x, field_text.y, 1, clip(field), fg});
  for (const auto& [label, k] : {std::pair{&fs.push_after_commit_label, PushAfterCommit},
                                 std::pair{&fs.amend_label, Amend}}) {
    // Each tick box label uses its layout origin and clip rectangle.
    areas.push_back({&labels[k], label->origin.x, label->origin.y, 1, clip(label->clip), fg});
  }
  areas.push_back(
      {&labels[Commit], fs.commit_label.x, fs.commit_label.y, 1, clip(fs.commit_button), fg});
}

void draw_view_overlay(FrameContext& c) {
  const GitWindowState& w = c.w;
  // Order: the History thumb, the side panel's selection and thumb, the diff thumb, then the
  // splitter line.
  const float s = c.g.window.scale, side = c.g.window.side_width, t = c.g.line_thickness;
  const float lh = kGitMetrics.row_height * s;

  if (history_shown(c)) {
    const LayoutRect& main = c.g.layout.main_area;
    if (const auto thumb = history_scrollbar(w))
      push_thumb(c, main.x + main.w, *thumb, ScrollbarId::History);
  }

  // Side panel: the selected row over its text, then the thumb.
  const LayoutRect& list = c.g.layout.side_list;
  const std::vector<SidePanelRow>& rows = side_rows(c);
  // The selected side row is clipped to the list and spans the whole column from x 0.
  if (const auto i = selected_side_row(rows, w.view.side_selection)) {
    const float y = list.y + static_cast<float>(*i) * lh - w.view.side_scroll;
    const float a = std::max(list.y, y);
    const float b = std::min(list.y + list.h, y + lh);
    if (a < b) add_quad(c.frame, 0, a, side, b - a, srgb_to_linear(w.theme.sel, 0.38f));
  }
  if (const auto thumb = side_panel_scrollbar(w))
    push_thumb(c, side_panel_thumb_right(w), *thumb, ScrollbarId::SidePanel);

  // The diff thumb is drawn only while the pane shows text, not a message.
  if (file_status_shown(c) && diff_text_shown(diff_pane_content(w))) {
    const LayoutRect& diff = layout_file_status(w).diff_area;
    if (const auto thumb = diff_scrollbar(w))
      push_thumb(c, diff.x + diff.w, *thumb, ScrollbarId::Diff);
  }

  // A line of one thickness centred on the column's edge, shown while the splitter is dragged or
  // under the pointer.
  if (w.splitter_drag || hit_sidebar_splitter(w, c.g.pointer.x, c.g.pointer.y)) {
    const LayoutRect& column = c.g.layout.left_column;
    add_quad(c.frame, side - t / 2, column.y, t, column.h, srgb_to_linear(w.theme.dim, 0.8f));
  }
}

void draw_floating_layers(FrameContext& c) {
  const GitWindowState& w = c.w;
  const Theme& theme = w.theme;
  GitFrame& f = c.frame;
  GitWindowText& text = c.text;
  const float s = c.g.window.scale, t = c.g.line_thickness, px = c.g.pointer.x, py = c.g.pointer.y;
  const std::uint32_t fg = pack_argb(theme.fg);
  auto& areas = f.overlay_areas;
  const float label_h = kGitMetrics.label_height * s;

  // The banner waits while a dialog is open and comes back when it closes.
  if (w.available_version && !w.view.dialog) {
    const UpdateBannerLayout b = update_banner_layout(w);
    const LayoutRect& r = b.banner;
    // The border is at least 1 px and otherwise the scale rounded: scale 1.5 gives 2 px on each
    // side.
    const float m = std::max(1.0f, std::round(s));
    add_quad(f, r.x - m, r.y - m, r.w + 2 * m, r.h + 2 * m, srgb_to_linear(theme.dim, 1));
    add_quad(f, r, srgb_to_linear(theme.bg, 1));
    add_quad(f, b.take_me_there,
             srgb_to_linear(theme.sel, b.take_me_there.contains(px, py) ? 0.95f : 0.6f));
    add_quad(f, b.close, srgb_to_linear(theme.panel, 1));
    if (b.close.contains(px, py)) add_quad(f, b.close, srgb_to_linear(theme.sel, 0.25f));
    // Each text measured and centred in its band or button.
    for (const auto& [band, k] :
         {std::pair{&b.text_band, 0}, std::pair{&b.take_me_there, 1}, std::pair{&b.close, 2}}) {
      const Buffer& label = text.update_texts[static_cast<std::size_t>(k)];
      const float m = label.first_line_width();
      areas.push_back({&label, band->x + std::max(0.0f, (band->w - m) / 2),
                       band->y + std::max(0.0f, (band->h - label_h) / 2), 1,
                       clip(k == 0 ? r : *band), fg});
    }
  }

  // Needs both a layout and a dialog; without a layout the dialog is not drawn.
  if (const auto layout = layout_dialog(w); layout && w.view.dialog) {
    const DialogState& d = *w.view.dialog;
    const LayoutRect& box = layout->box;
    // A full-window wash of fg at 0.2 dims everything under the dialog.
    add_quad(f, 0, 0, c.g.window.width, c.g.window.height, srgb_to_linear(theme.fg, 0.2f));
    add_quad(f, box, srgb_to_linear(theme.bg, 1));
    push_rect_outline(f.quads, box.x, box.y, box.w, box.h, t, srgb_to_linear(theme.dim, 0.9f));
    areas.push_back({&text.dialog_texts[0], layout->text_x, layout->title_y, 1, clip(box), fg});
    // The message is pushed only when the dialog has lines.
    if (!d.lines.empty()) {
      areas.push_back({&text.dialog_texts[1], layout->text_x, layout->message_y, 1, clip(box),
                       pack_argb(theme.dim)});
    }
    if (layout->picker) {
      const LayoutRect& p = *layout->picker;
      add_quad(f, p, srgb_to_linear(theme.bg, 1));
      // The picker draws the graph and texts like the History view, but with its own column
      // buffers, whose first row matches prepare_view_texts's call.
      if (const auto table = history_table_geometry(w)) {
        const GraphViewRows rows{w.view.graph_rows, w.view.commits, w.view.max_lanes};
        std::vector<GraphNode> nodes;
        draw_commit_graph(graph_table_layout(*table), graph_column_ranges(*table, s), rows, theme,
                          s, px, py, w.column_drag, f.quads, f.lines, nodes);
        push_rect_outline(f.quads, p.x, p.y, p.w, p.h, t, srgb_to_linear(theme.dim, 0.6f));
        history_text_areas(*table, history_column_ranges(*table, s),
                           table_rows_in_view(*table, w.view.commits.size(), s).first,
                           text.history_headers, text.picker_columns, text.node_glyphs, theme, s,
                           fg, pack_argb(theme.dim), nodes, areas);
      }
    }
    // The field is drawn only when the layout gives both its rectangle and its text origin.
    if (layout->input && layout->input_text) {
      const LayoutRect& in = *layout->input;
      const LayoutPoint at = *layout->input_text;
      add_quad(f, in, srgb_to_linear(theme.panel, 1));
      push_rect_outline(f.quads, in.x, in.y, in.w, in.h, t, srgb_to_linear(theme.dim, 0.6f));
      text.dialog_input.buffer().shape_until_scroll(text.font_system);  // sized this frame
      push_text_selection(f.quads, text.dialog_input, in.y, in.h, at.x, at.y, theme.fg, theme.sel,
                          s, caret_target(w) == CaretTarget::DialogInput);
      areas.push_back({&text.dialog_input.buffer(), at.x, at.y, 1, clip(in), fg});
    }
    const auto tick_boxes = [&](const std::vector<LayoutRect>& boxes, auto ticked,
                                const std::optional<LayoutPoint>& labels_at, const Buffer& labels) {
      // Each box gets a background, an outline and, where ticked(i) is true, a centred square half
      // its size.
      for (std::size_t i = 0; i < boxes.size(); ++i) {
        const LayoutRect& b = boxes[i];
        add_quad(f, b, srgb_to_linear(theme.bg, 1));
        push_rect_outline(f.quads, b.x, b.y, b.w, b.h, t, srgb_to_linear(theme.dim, 0.8f));
        if (ticked(i))
          add_quad(f, b.x + b.w / 4, b.y + b.h / 4, b.w / 2, b.h / 2, srgb_to_linear(theme.fg, 1));
      }
      if (!labels_at) return;
      // One label buffer per group, clipped from the labels' x to the dialog's right edge and to
      // the dialog's height.
      areas.push_back({&labels, labels_at->x, labels_at->y, 1,
                       text_bounds(labels_at->x, box.y, box.x + box.w, box.y + box.h), fg});
    };
    tick_boxes(
        layout->option_boxes,
        [&](std::size_t i) { return i < d.options.size() && d.options[i].checked; },
        layout->option_labels, text.dialog_texts[2]);
    tick_boxes(
        layout->choice_boxes, [&](std::size_t i) { return i == d.selected_choice; },
        layout->choice_labels, text.dialog_texts[3]);
    const LayoutRect& ok = layout->ok_button;
    const LayoutRect& cancel = layout->cancel_button;
    // OK is always stronger than Cancel, and each grows stronger under the pointer.
    add_quad(f, ok, srgb_to_linear(theme.sel, ok.contains(px, py) ? 0.7f : 0.5f));
    add_quad(f, cancel, srgb_to_linear(theme.sel, cancel.contains(px, py) ? 0.3f : 0.15f));
    areas.push_back(
        {&text.dialog_texts[4], layout->ok_label.x, layout->ok_label.y, 1, clip(ok), fg});
    areas.push_back({&text.dialog_texts[5], layout->cancel_label.x, layout->cancel_label.y, 1,
                     clip(cancel), fg});
  }

  if (const auto& menu = w.view.context_menu) {
    // The menu's rectangle comes from its origin and item count, the same inputs used to find the
    // hovered item.
    const LayoutRect r = context_menu_rect(w.view.menu_origin, menu->size(), s);
    // The frame is one physical pixel whatever the scale.
    add_quad(f, r.x - 1, r.y - 1, r.w + 2, r.h + 2, srgb_to_linear(theme.dim, 1));
    add_quad(f, r, srgb_to_linear(theme.bg, 1));
    if (const auto item = context_menu_item_at(w.view.menu_origin, menu->size(), s, px, py)) {
      const float row_h = kMenuRowHeight * s;
      // The hovered item's row starts that many rows down: item 2 with 24 px rows at scale 1
      // starts 48 px below the top.
      add_quad(f, r.x, r.y + static_cast<float>(*item) * row_h, r.w, row_h,
               srgb_to_linear(theme.sel, 0.35f));
    }
    // All labels are one buffer, its first line at the menu's top.
    areas.push_back({&text.menu_text, r.x + M.menu_text_inset * s, r.y, 1, clip(r), fg});
  }
}

}  // namespace tolvan
