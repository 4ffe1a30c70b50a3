#pragma once
// The configuration editor window: init.lua in a borderless window with a line
// gutter, a scrollbar, a drawn title bar with three caption buttons, a one-line
// status bar and a modal save prompt. Its plain state (document, text buffers,
// pointer, drags, prompt, status line, geometry) is apart from its GPU side,
// which is absent in tests: input and frame assembly run without a window
// system or GL.
#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "document/document.h"
#include "editor/editor_context.h"
#include "editor/editor_frame.h"
#include "platform/shell/event_loop.h"
#include "platform/shell/window.h"
#include "platform/shell/window_events.h"
#include "platform/shell/window_state.h"
#include "text/buffer.h"
#include "ui/layout_rect.h"
#include "ui/scrollbar_thumb.h"

namespace tolvan {

// The attributes the editor's window is created with, over `base` (the shell's
// defaults with the program icons): the title "tolvan - init.lua", no system
// decorations, and the stored size (at least 320 by 200 logical pixels) and
// position, or 640 by 720 with the placement left to the system.
WindowAttributes config_editor_window_attributes(WindowAttributes base,
                                                 const std::optional<WindowState>& stored);

// "\r\n" turned into "\n" (a lone "\r" stays).
std::string normalize_newlines(std::string_view text);

struct EditorGpu;

struct LastPress {
  EditorInstant at;
  double x = 0;
  double y = 0;
};

// The frame layout that input and drawing share, in physical pixels.
struct EditorLayout {
  float s = 1;           // scale factor
  float W = 1, H = 1;    // surface size
  float T = 0;           // title bar height
  float B = 0;           // text bottom; the status bar spans B to H
  float G = 0;           // gutter width
  float ox = 0, oy = 0;  // where the document's first visible line is drawn
  float line_height = 22;
  float track = 1;
  float content_height = 0;
  // The scrollbar's thumb along the text's height; none when the text fits.
  std::optional<ScrollbarThumb> thumb;
  LayoutRect prompt_box;
  std::array<LayoutRect, 3> prompt_buttons;  // Save, Don't save, Cancel
};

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

class ConfigEditor {
 public:
  // Creates the window with the program icons (the program ends with a
  // diagnostic when it cannot), its GL surface and renderers when the context
  // lends a GL context and the window has a system window, and the editor over
  // `path`. The GL context is left current on the editor's window.
  static std::unique_ptr<ConfigEditor> open(ActiveEventLoop& loop, const EditorContext& context,
                                            const std::filesystem::path& path,
                                            const std::optional<WindowState>& stored);

  // The plain editor over an existing window, without a GPU side: nothing is
  // drawn, frames are only assembled (tests).
  ConfigEditor(const EditorContext& context, std::unique_ptr<Window> window,
               const std::filesystem::path& path);
  ~ConfigEditor();
  ConfigEditor(const ConfigEditor&) = delete;
  ConfigEditor& operator=(const ConfigEditor&) = delete;

  // Reshapes the texts that change only with the font.
  void set_static_texts(FontSystem& fonts, std::string_view family);
  // Asks the shell for one redraw unless one is pending.
  void request_redraw();
  // The outcome at once for a document without unsaved changes; otherwise the
  // save prompt shows (holding the outcome) and the answer is Nothing.
  EditorOutcome request_close(EditorOutcome outcome);
  // The geometry to store; none while maximised or minimised.
  std::optional<WindowState> window_state() const;
  // Saves and answers `on_success` once the file is written. A file that
  // another program changed or deleted since the editor last loaded or saved it
  // is replaced only with `OutsideChange::Overwrite`: otherwise nothing is
  // written, the status line says what happened on disk, and the prompt asks
  // whether to overwrite it, holding `on_success` for its Save. On failure the
  // status line says why, in the error colour. Nothing unless saved.
  EditorOutcome save(EditorOutcome on_success, OutsideChange outside = OutsideChange::Refuse);
  // save(EditorOutcome::Saved): whether the file was written.
  bool save_with_status();
  // Loads the file again and requests a redraw; the status line says when the
  // file opened read-only, and drops that notice once it opens editable. The
  // application's reload on a change notice should come through here too.
  void reload(FontSystem& fonts);
  // After a change notice, and when the window gains the focus: without
  // unsaved edits a file whose last-write time changed is loaded again; with
  // them the text stays, and the status line says that the file changed (or
  // was deleted) on disk and that saving will overwrite it, until a save or a
  // reload, or until the file is back as the editor last saw it.
  void check_disk(FontSystem& fonts);
  // The one entry point for the window's events.
  EditorOutcome window_event(const EditorContext& context, const WindowEvent& event);

  // Input pieces, public for the application's hit test and for tests.
  EditorOutcome mouse_press(const EditorContext& context);
  float gutter_width(FontSystem& fonts, std::string_view family);
  bool scrollbar_thumb_hit(double x, double y) const;
  // The layout with the given gutter width (the gutter needs the font system).
  EditorLayout layout(float gutter) const;
  // What a press at (x, y) is for the system: a resize on the border, a move on
  // the free part of the title bar, else it reaches the program.
  HitTestResult hit_test(double x, double y) const;
  // Whether the prompt shows this button: an outside-change prompt has no
  // Don't save (its Save moves to that place).
  bool prompt_button_shown(PromptButton button) const;
  // Assembles the frame into lists (clears redraw_pending).
  EditorFrame build_frame(const EditorContext& context);

  Window& window() { return *window_; }
  const Window& window() const { return *window_; }

  // Plain state, read and written by the application and by tests.
  Document document;
  Buffer gutter_buffer;
  Buffer title_buffer;
  Buffer status_buffer;
  std::array<Buffer, 3> caption_glyphs;
  Buffer prompt_buffer;
  std::array<Buffer, 3> button_labels;
  std::string status_text = "Ctrl+S saves and applies";
  bool status_is_error = false;
  // The last save failed: its message stays in the status line until a save
  // succeeds, whatever the reloads in between report.
  bool save_failed = false;
  std::uint32_t surface_width = 1;
  std::uint32_t surface_height = 1;
  bool scrollbar_drag = false;
  float scrollbar_grab = 0;
  std::optional<LastPress> last_press;
  double pointer_x = 0;
  double pointer_y = 0;
  float scale = 1;
  float title_bar_height = 30;
  std::uint32_t modifiers = 0;
  bool maximized = false;
  bool focused = true;
  bool selecting = false;
  bool redraw_pending = false;
  std::optional<EditorOutcome> save_prompt;
  PromptKind prompt_kind = PromptKind::UnsavedChanges;
  // The change on disk found under unsaved edits, which the status line and an
  // outside-change prompt speak of; None once saved or loaded again.
  DiskChange outside_change = DiskChange::None;

 private:
  void install_hit_test();
  void note_read_only();
  void note_outside_change(DiskChange change);
  // Shows the prompt of `kind` holding `outcome`, bringing the window forward.
  void ask(EditorOutcome outcome, PromptKind kind);
  EditorOutcome answer_prompt(PromptButton button);
  void set_scale(FontSystem& fonts, float s);
  EditorOutcome key_pressed(const EditorContext& context, const KeyEvent& key);
  EditorOutcome run_chord(const EditorContext& context, KeyAction action);
  void named_key(FontSystem& fonts, NamedKey key);
  void pointer_moved(const EditorContext& context, double x, double y);
  void wheel(FontSystem& fonts, float dy);
  void draw(const EditorContext& context);

  std::unique_ptr<Window> window_;
  std::unique_ptr<EditorGpu> gpu_;
  // The read-only notice last put in the status line.
  std::optional<std::string> read_only_notice_;
};

}  // namespace tolvan
