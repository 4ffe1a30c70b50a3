#pragma once
// What the configuration editor keeps between frames, apart from its window and
// GPU: the document, the status line, the save prompt, the window's numbers
// (size, scale, title bar, maximised, focus), the pointer, its drags and its last
// press. Layout, input and drawing all work on this one record; the window is
// reached through the port it holds.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "document/document.h"
#include "editor/editor_context.h"
#include "ui/double_press.h"

namespace tolvan {

class Window;

enum class PromptButton : std::uint8_t { Save = 0, DontSave = 1, Cancel = 2 };

// What the save prompt asks: whether to save unsaved edits before the window
// closes (Save, Don't save, Cancel), or whether a save may replace a file that
// another program changed or deleted meanwhile (Save, Cancel).
enum class PromptKind : std::uint8_t { UnsavedChanges, OutsideChange };

// The status line while the editor holds unsaved edits over a file that
// changed ("init.lua changed on disk; saving will overwrite it") or was
// deleted on disk; empty for DiskChange::None.
std::string_view outside_change_notice(DiskChange change);
// The save prompt's question for a kind of prompt and outside change.
std::string_view prompt_question(PromptKind kind, DiskChange change);

// The status line while there is nothing else to say.
inline constexpr std::string_view kReadyStatus = "Ctrl+S saves and applies";

struct EditorState {
  explicit EditorState(Document doc) : document(std::move(doc)) {}

  Document document;
  // The editor's window, owned by ConfigEditor: redraw requests, the pointer's
  // shape, minimising and maximising, bringing the prompt forward. Null in tests
  // of the plain state that have no window.
  Window* window = nullptr;

  std::string status_text{kReadyStatus};
  bool status_is_error = false;
  // The last save failed: its message stays in the status line until a save
  // succeeds, whatever the reloads in between report.
  bool save_failed = false;
  // The read-only notice last put in the status line.
  std::optional<std::string> read_only_notice;
  // The change on disk found under unsaved edits, which the status line and an
  // outside-change prompt speak of; None once saved or loaded again.
  DiskChange outside_change = DiskChange::None;
  // While the save prompt shows: the outcome it holds for its Save or Don't save.
  std::optional<EditorOutcome> save_prompt;
  PromptKind prompt_kind = PromptKind::UnsavedChanges;

  std::uint32_t surface_width = 1;  // physical px
  std::uint32_t surface_height = 1;
  float scale = 1;
  float title_bar_height = 30;  // logical px
  bool maximized = false;
  bool focused = true;

  double pointer_x = 0;
  double pointer_y = 0;
  std::uint32_t modifiers = 0;
  bool selecting = false;  // a press in the text drags its selection
  bool scrollbar_drag = false;
  float scrollbar_grab = 0;  // the pointer's offset from the thumb's start
  std::optional<PreviousPress> last_press;

  bool redraw_pending = false;
};

// Whether the prompt shows this button: an outside-change prompt has no Don't
// save (its Save moves to that place).
bool prompt_button_shown(const EditorState& e, PromptButton button);

// Asks the window for one redraw unless one is pending.
void request_redraw(EditorState& e);

}  // namespace tolvan
