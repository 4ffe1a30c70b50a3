/*
 * Keeps one editable copy of init.lua: load reads the file into the edit cursor's buffer and
 * resets undo, redo, the open group and the dirty flag, and save writes the buffer back unless the
 * document is read-only or, when refusing outside changes, the disk bytes differ from disk_bytes_.
 * Edits go through apply_action, delete_selection and insert_text, which raise revision, join or
 * open a change group of their class and mark the document dirty. close_group turns the recorded
 * change into one undo step, and undo and redo move whole changes between the two stacks.
 * update_highlight reparses only when revision moved and colours only the visible window of lines.
 */
#include "document/document.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "platform/unicode.h"
#include "platform/whole_file.h"
#include "syntax/apply_spans.h"
#include "syntax/text_edit.h"
#include "text/helpers.h"

namespace tolvan {
namespace {

// Turns each DocumentError into the text its error_code reports; a value outside the enum falls
// through to the generic "document error".
class DocumentCategory : public std::error_category {
 public:
  const char* name() const noexcept override { return "document"; }
  std::string message(int code) const override {
    switch (static_cast<DocumentError>(code)) {
      case DocumentError::ReadOnly:
        return "the file was opened read-only and is not saved";
      case DocumentError::ChangedOnDisk:
        return "the file changed on disk and is not overwritten";
      case DocumentError::DeletedOnDisk:
        return "the file was deleted on disk and is not written again";
    }
    return "document error";
  }
};

// a + b clamped at the size_t maximum instead of wrapping: with a = max - 1 and b = 2 the result
// is max. Comparing a with max - b avoids computing the sum that would overflow.
std::size_t saturating_add(std::size_t a, std::size_t b) {
  return a > std::numeric_limits<std::size_t>::max() - b ? std::numeric_limits<std::size_t>::max()
                                                         : a + b;
}

}  // namespace

// A single static category object, so codes from make_error_code compare equal by category.
const std::error_category& document_category() {
  static const DocumentCategory kCategory;
  return kCategory;
}

namespace {

// A document whose grammar cannot be had is shown without colours, and is still
// edited and saved.
std::optional<Syntax> lua_syntax() {
  // The creation error text is dropped; a document without syntax makes update_highlight return at
  // once.
  std::expected<Syntax, std::string> created = Syntax::create();
  if (!created) return std::nullopt;
  return std::move(*created);
}

}  // namespace

std::error_code make_error_code(DocumentError e) {
  return {static_cast<int>(e), document_category()};
}

Document::Document(FontSystem& fonts, float font_size, float line_height,
                   std::filesystem::path path_, std::string font_family_)
    : path(std::move(path_)),
      font_family(std::move(font_family_)),
      edit_cursor_(Buffer(Metrics{font_size, line_height})),
      syntax_(lua_syntax()) {
  load(fonts);
}

Attrs Document::default_attrs() const {
  Attrs attrs;
  attrs.family = font_family;
  attrs.weight = 400;
  return attrs;
}

void Document::load(FontSystem& fonts) {
  const ReadResult read = read_whole_file(path);
  std::string text;
  // Cleared before the switch so a reload of a file that became readable is editable again.
  read_only_reason_.clear();
  disk_bytes_.reset();
  switch (read.status) {
    case ReadStatus::Ok:
      disk_bytes_ = read.bytes;
      if (is_valid_utf8(read.bytes)) {
        text = read.bytes;
      } else {
        // Shown with replacement characters so the user sees what is there, but
        // never written back: a save would destroy the bytes that were replaced.
        text = utf8_lossy(read.bytes);
        read_only_reason_ = "not valid UTF-8: opened read-only";
      }
      break;
    // A missing file gives an empty, editable text; disk_bytes_ stays none, so disk_change sees a
    // still-missing file as no change.
    case ReadStatus::Missing:
      break;
    case ReadStatus::Unreadable:
      read_only_reason_ = "could not be read: opened read-only";
      break;
  }

  // A recording left open by an unfinished group belongs to the old text.
  if (group_.open) (void)edit_cursor_.finish_change();
  edit_cursor_.buffer().set_text(text, default_attrs());
  edit_cursor_.set_selection(Selection{});
  edit_cursor_.set_cursor(Cursor{0, 0});
  edit_cursor_.shape_as_needed(fonts);

  dirty = false;
  needs_highlight = true;
  ++revision;
  // The old undo and redo steps describe positions in the replaced text, so they are dropped.
  undo_.clear();
  redo_.clear();
  group_ = ChangeGroup{};
  disk_mtime = modification_time(path);
}

std::error_code Document::save(OutsideChange outside) {
  // Checked before the outside-change test, so even Overwrite never writes a read-only document.
  if (read_only()) return make_error_code(DocumentError::ReadOnly);
  if (outside == OutsideChange::Refuse) {
    switch (disk_change()) {
      case DiskChange::None:
        break;
      case DiskChange::Changed:
        return make_error_code(DocumentError::ChangedOnDisk);
      case DiskChange::Deleted:
        return make_error_code(DocumentError::DeletedOnDisk);
    }
  }
  std::string text = buffer_text(edit_cursor_);
  // On a failed write dirty, disk_mtime and disk_bytes_ keep their old values.
  if (std::error_code ec = write_whole_file(path, text)) return ec;
  dirty = false;
  disk_mtime = modification_time(path);
  // The bytes just written become the baseline, so the next disk_change sees this save as no
  // change.
  disk_bytes_ = std::move(text);
  return {};
}

// Compares only last-write times, which is cheap; a document with unsaved edits never asks for a
// reload.
bool Document::should_reload() const { return !dirty && modification_time(path) != disk_mtime; }

// With disk_bytes_ none and a file that has since appeared, the Ok case compares none with its
// bytes and reports Changed.
DiskChange Document::disk_change() const {
  const FileRead read = read_regular_file(path);
  switch (read.status) {
    case FileReadStatus::Ok:
      return disk_bytes_ == read.bytes ? DiskChange::None : DiskChange::Changed;
    case FileReadStatus::Missing:
      return disk_bytes_ ? DiskChange::Deleted : DiskChange::None;
    case FileReadStatus::NotRegular:
      // A save can never replace a folder or a device; it fails with its own
      // message, so there is nothing here to ask about.
      return DiskChange::None;
    case FileReadStatus::TooLarge:
    case FileReadStatus::Failed:
      break;
  }
  // A file that cannot be read cannot be compared, and a save could still
  // rename over it.
  return DiskChange::Changed;
}

void Document::set_font_family(FontSystem& fonts, std::string_view name) {
  // Same name: nothing is reset or reshaped; otherwise the per-line attributes carry the old
  // family and are reset, and the next highlight redoes the colours.
  if (name == font_family) return;
  font_family = std::string(name);
  reset_line_attrs(edit_cursor_, default_attrs());
  needs_highlight = true;
  edit_cursor_.shape_as_needed(fonts);
}

void Document::open_group(EditClass edit_class) {
  edit_cursor_.start_change();
  group_ = ChangeGroup{true, edit_class};
}

void Document::mark_edited() {
  dirty = true;
  needs_highlight = true;
}

// The group is marked closed before finish_change, so each early return below still leaves it
// closed.
void Document::close_group() {
  if (!group_.open) return;
  group_ = ChangeGroup{};
  std::optional<Change> change = edit_cursor_.finish_change();
  if (!change) return;
  // An empty change (an edit that changed nothing) is no undo step and must not
  // cost the user their redo history.
  if (change->items.empty()) return;
  undo_.push_back(std::move(*change));
  redo_.clear();
}

// Non-edits pass through even on a read-only document; edits on one are dropped without raising
// revision. Typing "ab" and then Backspace gives two undo steps: the backspace closes the
// inserting group and opens a deleting one.
void Document::apply_action(FontSystem& fonts, const Action& action) {
  if (!action.is_edit()) {
    close_group();
    edit_cursor_.action(fonts, action);
    edit_cursor_.shape_as_needed(fonts);
    return;
  }
  if (read_only()) return;
  ++revision;
  const EditClass edit_class =
      action.kind == ActionKind::Backspace || action.kind == ActionKind::Delete
          ? EditClass::Deleting
          : EditClass::Inserting;
  if (group_.open && group_.edit_class != edit_class) close_group();
  if (!group_.open) open_group(edit_class);
  mark_edited();
  edit_cursor_.action(fonts, action);
  // Each line break ends an undo step.
  if (action.kind == ActionKind::Enter) close_group();
  edit_cursor_.shape_as_needed(fonts);
}

void Document::motion(FontSystem& fonts, Motion m, bool shift) {
  close_group();
  // With shift and an existing selection its anchor stays, so repeated shifted moves extend it.
  if (!shift) {
    edit_cursor_.set_selection(Selection{});
  } else if (edit_cursor_.selection().kind == SelectionKind::None) {
    edit_cursor_.set_selection(Selection{SelectionKind::Normal, edit_cursor_.cursor()});
  }
  edit_cursor_.action(fonts, Action::move(m));
  edit_cursor_.shape_as_needed(fonts);
}

bool Document::delete_selection(FontSystem& fonts) {
  if (read_only() || !edit_cursor_.selection_bounds()) return false;
  ++revision;
  // A deleting group continues, so Backspaces followed by a selection deletion undo together.
  if (group_.open && group_.edit_class == EditClass::Inserting) close_group();
  if (!group_.open) open_group(EditClass::Deleting);
  const bool deleted = edit_cursor_.delete_selection();
  mark_edited();
  edit_cursor_.shape_as_needed(fonts);
  return deleted;
}

void Document::insert_text(FontSystem& fonts, std::string_view text) {
  if (read_only()) return;
  ++revision;
  if (group_.open && group_.edit_class != EditClass::Inserting) close_group();
  if (!group_.open) open_group(EditClass::Inserting);
  // The selection's removal is recorded in the same inserting group, so one undo restores it and
  // removes the insertion.
  if (edit_cursor_.selection_bounds()) edit_cursor_.delete_selection();
  edit_cursor_.set_selection(Selection{});
  edit_cursor_.insert_string(text);
  mark_edited();
  edit_cursor_.shape_as_needed(fonts);
}

void Document::undo(FontSystem& fonts) {
  close_group();
  if (undo_.empty()) return;
  Change change = std::move(undo_.back());
  undo_.pop_back();
  // Reversed to undo, then reversed back so the redo stack keeps the forward change that redo
  // applies as is.
  change.reverse();
  edit_cursor_.apply_change(change);
  change.reverse();
  redo_.push_back(std::move(change));
  mark_edited();
  ++revision;
  edit_cursor_.shape_as_needed(fonts);
}

void Document::redo(FontSystem& fonts) {
  close_group();
  if (redo_.empty()) return;
  Change change = std::move(redo_.back());
  redo_.pop_back();
  edit_cursor_.apply_change(change);
  undo_.push_back(std::move(change));
  mark_edited();
  ++revision;
  edit_cursor_.shape_as_needed(fonts);
}

void Document::select_all() {
  close_group();
  const auto& lines = edit_cursor_.buffer().lines();
  const std::size_t last = lines.empty() ? 0 : lines.size() - 1;
  const std::size_t length = lines.empty() ? 0 : lines[last].text().size();
  // The cursor goes to the end of the last line and the anchor to the start; an empty buffer gives
  // both at 0,0.
  edit_cursor_.set_cursor(Cursor{last, length});
  edit_cursor_.set_selection(Selection{SelectionKind::Normal, Cursor{0, 0}});
}

float Document::scroll_offset() const {
  const Buffer& buffer = edit_cursor_.buffer();
  return static_cast<float>(buffer.scroll().line) * buffer.metrics().line_height +
         buffer.scroll().vertical;
}

void Document::update_highlight(FontSystem& fonts, const Theme& theme) {
  if (!syntax_) return;
  Buffer& buffer = edit_cursor_.buffer();
  const std::size_t line_count = buffer.line_count();
  const std::size_t first = buffer.scroll().line;
  const double view_height = buffer.height().value_or(0.0f);
  const double rows = std::ceil(view_height / buffer.metrics().line_height);
  const std::size_t visible = saturating_cast<std::size_t>(rows > 0 ? rows : 0.0);
  const std::size_t end = std::min(line_count, saturating_add(saturating_add(first, visible), 2));

  if (!needs_highlight && highlight_key_.valid && highlight_key_.revision == revision &&
      highlight_key_.first == first && highlight_key_.end == end) {
    return;
  }
  needs_highlight = false;
  highlight_key_ = HighlightKey{true, revision, first, end};

  // The text is reparsed only when revision moved, with the edit from the last parsed text so the
  // parser can reuse its tree.
  if (!parsed_text_ || parsed_revision_ != revision) {
    std::string text = buffer_text(edit_cursor_);
    std::optional<TextEdit> edit;
    if (parsed_text_) edit = edit_between(*parsed_text_, text);
    syntax_->parse(text, edit);
    parsed_text_ = std::move(text);
    parsed_revision_ = revision;
  }

  std::uint64_t start_byte = 0;
  std::uint64_t end_byte = 0;
  const auto& lines = buffer.lines();
  // Each line counts its bytes plus one for the "\n" that joins it: lines "ab" and "c" with first
  // = 1 give start 3 and end 5.
  for (std::size_t i = 0; i < end && i < lines.size(); ++i) {
    const std::uint64_t step = lines[i].text().size() + 1;
    if (i < first) start_byte += step;
    end_byte += step;
  }
  const std::vector<HighlightSpan> spans =
      syntax_->highlight(*parsed_text_, start_byte, end_byte, theme);
  apply_highlight_spans(buffer.lines(), spans, first, end, default_attrs());
  edit_cursor_.shape_as_needed(fonts);
}

}  // namespace tolvan
