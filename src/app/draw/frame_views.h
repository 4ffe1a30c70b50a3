#pragma once
// The views' part of a Git window frame: the left column (view selectors, side
// panel, its selection, scrollbar and splitter), the File Status view, the
// History table, and the floating layers (update banner, dialog, context menu).
// build_git_frame calls each at its place in the frame's order; each appends to
// the frame's lists and sets the texts it draws.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/draw/drawing_helpers.h"
#include "app/draw/git_frame.h"
#include "app/layout/side_panel_rows.h"
#include "git/classify.h"

namespace tolvan {

// What one file list shows this frame.
struct FileList {
  std::vector<ChangedFile> files;
  std::vector<SelectedRow> selected;
  float scroll = 0;
};

struct FileLists {
  FileList staged;
  FileList unstaged;
};

// What the diff pane shows this frame: one message, or the diff (dimmed while the
// same file is fetched again).
struct DiffPaneContent {
  enum class Kind : std::uint8_t { Message, Text, DimmedText };
  Kind kind = Kind::Message;
  std::string message;  // with Message

  friend bool operator==(const DiffPaneContent&, const DiffPaneContent&) = default;
};

// The pane's one message, by precedence: the window's empty state (git missing,
// not a repository: in File Status the pane holds it, not the main area), no file
// selected, a new file's diff on its way ("Loading…"), what the result says
// instead of a diff (git took too long, too large, git's failure), the diff
// itself, and for an empty diff the prompt to select a file.
DiffPaneContent diff_pane_content(const GitWindowState& w);

struct FrameContext {
  const GitWindowState& w;
  GitWindowText& text;
  const FrameGeometry& g;
  GitFrame& frame;
  Instant now;
  std::optional<FileLists> file_lists;                   // filled by the first part that needs them
  std::optional<std::vector<SidePanelRow>> side_rows{};  // likewise
};

// Texts of the frame's preparation: side-panel rows, File Status lists and diff,
// History rows (and the commit picker's), caret target, banner, dialog and menu
// texts.
void prepare_view_texts(FrameContext& c);
// Base layer, after the status spinner: the History table or the File Status view.
void draw_view_content(FrameContext& c);
// Base layer, after the view content: the view selectors and the line under them.
void draw_left_column(FrameContext& c);
// Base text, after the caption glyphs: selector labels and the side-panel rows.
void push_left_column_texts(FrameContext& c);
// Base text, after the badges: the texts of the History or File Status view.
void push_view_texts(FrameContext& c);
// Overlay layer, first: History scrollbar, side-panel selected row and scrollbar,
// diff scrollbar, splitter.
void draw_view_overlay(FrameContext& c);
// Overlay layer, after the large spinner: update banner, dialog, context menu,
// each with its overlay texts.
void draw_floating_layers(FrameContext& c);

}  // namespace tolvan
