#pragma once
// The configuration document: init.lua in a text editor, with undo and redo by
// change groups, a dirty flag, a revision counter, the file's last-write time as
// last seen, and its Lua highlighting.
//   document.h  Document, EditClass, ChangeGroup
//   file_io.h   the whole-file reads and writes behind load and save
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "document/file_io.h"
#include "platform/whole_file.h"
#include "syntax/lua_syntax.h"
#include "text/edit_cursor.h"
#include "text/font_system.h"

namespace tolvan {

struct Theme;

// What an edit does to the text; consecutive edits of one class form one undo step.
enum class EditClass : std::uint8_t { Inserting = 0, Deleting = 1, None = 2 };

struct ChangeGroup {
  bool open = false;
  EditClass edit_class = EditClass::None;
};

// The errors save returns: a document opened read-only, and a file that
// another program changed or deleted since the document last loaded or saved it.
const std::error_category& document_category();
enum class DocumentError { ReadOnly = 1, ChangedOnDisk, DeletedOnDisk };
std::error_code make_error_code(DocumentError e);

// How the file on disk differs from the bytes the document last loaded or saved.
enum class DiskChange : std::uint8_t { None, Changed, Deleted };

// What a save does when the file changed on disk since it was last loaded or
// saved: refuse (the user has not seen that change), or replace it.
enum class OutsideChange : std::uint8_t { Refuse, Overwrite };

class Document {
 public:
  // Builds the edit cursor over an empty buffer with these metrics, then loads `path`.
  Document(FontSystem& fonts, float font_size, float line_height, std::filesystem::path path,
           std::string font_family);

  std::filesystem::path path;
  std::string font_family;
  // Grows by one on every load, edit action, selection deletion, insertion, undo and
  // redo; the highlighting keys its work on it.
  std::uint64_t revision = 0;
  // The file's last-write time when it was last loaded or saved.
  std::optional<std::filesystem::file_time_type> disk_mtime;
  // Edits not saved yet. Never compared with the file: undoing back to the saved
  // text stays dirty.
  bool dirty = false;
  // Forces the next highlighting pass (the owner sets it after a theme change).
  bool needs_highlight = true;

  EditCursor& edit_cursor() { return edit_cursor_; }
  const EditCursor& edit_cursor() const { return edit_cursor_; }

  // Reads the file. A missing file gives the empty text. A file that is not valid
  // UTF-8, or that exists but cannot be read, is shown (as far as it can be) but
  // opened read-only, so a save can never replace it with something else.
  void load(FontSystem& fonts);
  // Writes the text, lines joined by "\n", creating missing folders. Returns the
  // first I/O error (empty on success); DocumentError::ReadOnly for a read-only
  // document, whose file is left untouched. Unless told to overwrite, a file
  // that changed or was deleted on disk since it was last loaded or saved is
  // left as it is too (DocumentError::ChangedOnDisk, DeletedOnDisk).
  [[nodiscard]] std::error_code save(OutsideChange outside = OutsideChange::Refuse);

  // Whether a reload is due: no unsaved edits, and the file's last-write time now
  // differs from the one last seen (present against absent counts as different).
  bool should_reload() const;
  // Reads the file and compares it with the bytes last loaded or saved, so the
  // document's own save, or a file only touched, is no change while a rewrite
  // within the file system's time resolution still is. A regular file that
  // can no longer be read counts as changed; a folder or device in its place,
  // which no save can replace, does not.
  DiskChange disk_change() const;

  // Why the document is read-only (for the status line); empty when it is editable.
  bool read_only() const { return !read_only_reason_.empty(); }
  const std::string& read_only_reason() const { return read_only_reason_; }

  void set_font_family(FontSystem& fonts, std::string_view name);

  // Edits join the open group of their class; anything else ends it.
  void apply_action(FontSystem& fonts, const Action& action);
  void close_group();
  // Closes the group, then moves; without shift the selection is dropped, with
  // shift a selection is anchored at the cursor unless one exists.
  void motion(FontSystem& fonts, Motion motion, bool shift);
  // False, with nothing changed, when nothing is selected.
  bool delete_selection(FontSystem& fonts);
  // Replaces the selection, if any, with `text` inside one inserting group.
  void insert_text(FontSystem& fonts, std::string_view text);
  void undo(FontSystem& fonts);
  void redo(FontSystem& fonts);
  void select_all();

  // The vertical scroll in pixels: scroll line × line height + the vertical offset.
  float scroll_offset() const;

  // Colours the visible lines (plus two below) from the syntax tree; does nothing
  // when the text, the window of lines and the theme are as last time.
  void update_highlight(FontSystem& fonts, const Theme& theme);

  const std::vector<Change>& undo_stack() const { return undo_; }
  const std::vector<Change>& redo_stack() const { return redo_; }
  const ChangeGroup& group() const { return group_; }
  bool has_syntax() const { return syntax_.has_value(); }

 private:
  struct HighlightKey {
    bool valid = false;
    std::uint64_t revision = 0;
    std::size_t first = 0;
    std::size_t end = 0;
  };

  Attrs default_attrs() const;
  void open_group(EditClass edit_class);
  void mark_edited();

  EditCursor edit_cursor_;
  std::vector<Change> undo_;
  std::vector<Change> redo_;
  ChangeGroup group_;
  std::string read_only_reason_;
  // The file's bytes as last loaded or saved; none when there was no file.
  std::optional<std::string> disk_bytes_;

  std::optional<Syntax> syntax_;
  std::optional<std::string> parsed_text_;
  std::uint64_t parsed_revision_ = 0;
  HighlightKey highlight_key_;
};

}  // namespace tolvan

template <>
struct std::is_error_code_enum<tolvan::DocumentError> : std::true_type {};
