#pragma once
// The edit cursor over a buffer: a cursor, a selection, the actions and motions a
// text input offers, and change records that let a caller undo and redo.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "text/buffer.h"
#include "text/motion.h"

namespace tolvan {

enum class SelectionKind : std::uint8_t {
  None,
  Normal,  // from the anchor to the cursor
  Word,    // from the anchor to the cursor, both widened to whole words
};

struct Selection {
  SelectionKind kind = SelectionKind::None;
  Cursor anchor;
  friend bool operator==(const Selection&, const Selection&) = default;
};

enum class ActionKind : std::uint8_t {
  Motion,
  Escape,  // drops the selection
  Insert,  // one character, replacing the selection
  Enter,
  Backspace,
  Delete,
  Indent,
  Unindent,
  Click,        // x, y in the view's pixels
  DoubleClick,  // selects the word under the point
  Drag,         // extends the selection to the point
  Scroll,       // by `pixels`, down when positive
};

struct Action {
  ActionKind kind = ActionKind::Escape;
  Motion motion = Motion::Left;
  char32_t ch = 0;
  std::int32_t x = 0;
  std::int32_t y = 0;
  float pixels = 0;

  static Action move(Motion m) { return {.kind = ActionKind::Motion, .motion = m}; }
  static Action escape() { return {.kind = ActionKind::Escape}; }
  static Action insert(char32_t c) { return {.kind = ActionKind::Insert, .ch = c}; }
  static Action enter() { return {.kind = ActionKind::Enter}; }
  static Action backspace() { return {.kind = ActionKind::Backspace}; }
  static Action del() { return {.kind = ActionKind::Delete}; }
  static Action indent() { return {.kind = ActionKind::Indent}; }
  static Action unindent() { return {.kind = ActionKind::Unindent}; }
  static Action click(std::int32_t x, std::int32_t y) {
    return {.kind = ActionKind::Click, .x = x, .y = y};
  }
  static Action double_click(std::int32_t x, std::int32_t y) {
    return {.kind = ActionKind::DoubleClick, .x = x, .y = y};
  }
  static Action drag(std::int32_t x, std::int32_t y) {
    return {.kind = ActionKind::Drag, .x = x, .y = y};
  }
  static Action scroll(float px) { return {.kind = ActionKind::Scroll, .pixels = px}; }

  // Whether the action may change the text (Insert, Enter, Backspace, Delete,
  // Indent, Unindent).
  bool is_edit() const;
};

// One inserted or deleted stretch: `text` lies (or lay) between `start` and `end`.
struct ChangeItem {
  Cursor start;
  Cursor end;
  std::string text;
  bool insert = true;
  friend bool operator==(const ChangeItem&, const ChangeItem&) = default;
};

// The edits made between EditCursor::start_change and EditCursor::finish_change, in order,
// with the cursor before and after them, so that undo puts the cursor back where
// it was and not merely where the last undone edit happened to be.
struct Change {
  std::vector<ChangeItem> items;
  std::optional<Cursor> cursor_before;
  std::optional<Cursor> cursor_after;
  // Turns the change into its inverse: items in reverse order, insertions and
  // deletions swapped, the two cursors exchanged.
  void reverse();
  friend bool operator==(const Change&, const Change&) = default;
};

class EditCursor {
 public:
  explicit EditCursor(Buffer buffer = Buffer{});

  Buffer& buffer() { return buffer_; }
  const Buffer& buffer() const { return buffer_; }

  Cursor cursor() const { return cursor_; }
  // Moves the cursor (clamped to the text and to a character boundary, as
  // next_char reads the line: a stray continuation byte is a character).
  void set_cursor(Cursor cursor);
  Selection selection() const { return selection_; }
  void set_selection(Selection selection);
  // The selected range, start before end; none when nothing is selected (no
  // selection, or an empty one).
  std::optional<std::pair<Cursor, Cursor>> selection_bounds() const;

  // Runs one action. Motions leave the selection as it is (callers decide
  // whether a motion extends or drops it).
  void action(FontSystem& fonts, const Action& action);

  // Inserts `text` at the cursor (replacing no selection: delete it first), with
  // `attrs` or, without them, the line's defaults; the cursor ends after it.
  // Bytes that are not UTF-8 are inserted as U+FFFD, one per broken sequence.
  void insert_string(std::string_view text, const std::optional<Attrs>& attrs = std::nullopt);
  // Deletes the selected text; whether anything was deleted.
  bool delete_selection();
  // The selected text, lines joined by "\n"; none when nothing is selected.
  std::optional<std::string> copy_selection() const;

  // The cursor's top-left in the view, when its row is laid out and visible.
  std::optional<std::pair<float, float>> cursor_position() const;

  // Lays out what is in view; after the cursor moved, first scrolls so that its
  // row is in view.
  void shape_as_needed(FontSystem& fonts);

  // Change recording: edits from start_change on are recorded until
  // finish_change hands them over (none when recording was not started).
  void start_change();
  std::optional<Change> finish_change();
  // Carries out a change's items in order without recording them; the cursor ends
  // at the change's cursor_after (else after the last insertion or at the last
  // deletion), the selection dropped.
  void apply_change(const Change& change);

 private:
  void insert_at(Cursor at, std::string_view text, const std::optional<Attrs>& attrs, bool record);
  void delete_range(Cursor start, Cursor end, bool record);
  void move(FontSystem& fonts, Motion motion);
  void indent(bool unindent);
  std::optional<Cursor> hit(FontSystem& fonts, std::int32_t x, std::int32_t y);
  void clamp(Cursor& c) const;
  // Brings cursor and anchor back inside the text, which the buffer's owner may
  // have replaced directly.
  void sync();

  Buffer buffer_;
  Cursor cursor_;
  Selection selection_;
  std::optional<float> desired_x_;  // kept across Up and Down
  bool cursor_moved_ = false;
  std::optional<Change> recording_;
};

}  // namespace tolvan
