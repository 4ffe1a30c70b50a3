#pragma once
// The Git window's text side: the font system (shared with the configuration
// editor), every text buffer the frame draws and the two text inputs. It needs no
// GL, so frames can be assembled in tests with a fixed-advance font system.
#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/layout/context_menu_layout.h"
#include "app/layout/git_window_metrics.h"
#include "app/model/config_editor_host.h"
#include "field/text_field.h"
#include "text/buffer.h"
#include "text/font_system.h"

namespace tolvan {

// Every buffer has font size 13 logical px; labels have line height 19, lists 22,
// the context menu 24 and the dialog's option and choice labels 31. The family is
// the UI font, except for the glyphs that must look the same whatever font the
// user picks ("+", "-", the graph nodes), which stay in JetBrains Mono.
struct GitWindowText {
  FontSystem font_system;

  Buffer new_tab_glyph;                  // "+"
  std::array<Buffer, 3> caption_glyphs;  // minimise "–", maximise "□", close "✕"
  std::array<Buffer, 9> toolbar_labels;  // one per kToolbarButtons slot
  std::array<Buffer, 2> view_labels;     // File Status, History
  Buffer side_panel_text;
  Buffer empty_state_text;
  std::array<Buffer, 5> history_headers;
  std::array<Buffer, 4> history_columns;
  std::array<Buffer, 4> picker_columns;
  // Title, message, option labels, list labels, OK label, Cancel label.
  std::array<Buffer, 6> dialog_texts;
  std::array<Buffer, 3> badge_texts;  // behind, ahead, changed files
  Buffer status_text;
  std::array<Buffer, 3> update_texts;  // version line, "Take me there", "Close"
  std::array<Buffer, 3> file_texts;    // staged rows, unstaged rows, diff
  std::array<Buffer, 10> file_status_labels;
  std::array<Buffer, 2> stage_glyphs;  // "+", "-"
  Buffer menu_text;
  std::array<Buffer, 2> node_glyphs;  // commit node "●", HEAD inner dot "•"
  // One per tab; the frame keeps the count equal to the tab count.
  std::vector<Buffer> tab_title_buffers;

  TextField commit_field;
  TextField dialog_input;

  // Builds every buffer at `scale` (physical px per logical px); the fixed texts
  // are set and shaped at once, in `ui_font` or JetBrains Mono as above.
  GitWindowText(FontSystem fonts, std::string_view ui_font, float scale);
  // The commit field is lent by reference (TextFieldDraft) and the text areas of a
  // frame point at these buffers, so the record stays where it was built.
  GitWindowText(const GitWindowText&) = delete;
  GitWindowText& operator=(const GitWindowText&) = delete;
};

// Where a buffer's line height is given in logical px: a label's, a list row's,
// a context-menu item's, a dialog's tick box or choice row.
inline constexpr float kLabelLineHeight = kGitMetrics.label_height;
inline constexpr float kListLineHeight = kGitMetrics.row_height;
inline constexpr float kMenuLineHeight = kMenuRowHeight;
inline constexpr float kDialogRowLineHeight = kGitMetrics.dialog_row_height;
inline constexpr float kUiFontSize = 13;

// Metrics of a buffer of the Git window at `scale`: 13 logical px type on lines
// `line_height` logical px high.
Metrics git_text_metrics(float line_height, float scale);

// Replaces a buffer's text with one plain run in `family` (normal weight, no
// colour of its own) and shapes it.
void set_label_text(Buffer& buffer, FontSystem& fonts, std::string_view text,
                    std::string_view family);

// A new scale factor: every buffer and both text fields get their metrics at it
// (the tab title buffers too).
void set_git_text_scale(GitWindowText& text, float scale);

// The UI font reaching the Git window's pre-shaped labels and its text inputs.
class GitWindowUiFont final : public UiFontTarget {
 public:
  explicit GitWindowUiFont(GitWindowText& text) : text_(text) {}
  void set_ui_font(std::string_view family) override;

 private:
  GitWindowText& text_;
};

}  // namespace tolvan
