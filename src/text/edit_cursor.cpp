/*
 * Edits the text of a Buffer it owns, keeping a cursor and a selection (an anchor plus a kind)
 * over the buffer's lines. Input arrives through action(), which clamps both positions to the
 * current text and then either moves the cursor or changes the text through the two primitives
 * insert_at and delete_range. Those primitives rewrite lines through their setters so the shaping
 * caches stay right, move the cursor and, while start_change has opened a recording, log each edit
 * as a ChangeItem. finish_change hands the recording out; apply_change replays one, and
 * Change::reverse turns it into its own undo. shape_as_needed scrolls the cursor into view and
 * lays out the visible lines.
 */
#include "text/edit_cursor.h"

#include <algorithm>
#include <cmath>

#include "platform/unicode.h"
#include "text/helpers.h"
#include "text/line_split.h"

namespace tolvan {

using namespace text_detail;

// True for the kinds that change the text; motions, Escape, clicks, drags and scrolls fall to the
// default.
bool Action::is_edit() const {
  switch (kind) {
    case ActionKind::Insert:
    case ActionKind::Enter:
    case ActionKind::Backspace:
    case ActionKind::Delete:
    case ActionKind::Indent:
    case ActionKind::Unindent:
      return true;
    default:
      return false;
  }
}

// Makes the change undo itself: the items run in the opposite order and each insert becomes a
// delete of the same range and text, and each delete an insert. For example, [insert "ab" from
// (0,0) to (0,2)] becomes [delete (0,0) to (0,2)].
void Change::reverse() {
  std::reverse(items.begin(), items.end());
  for (ChangeItem& item : items) item.insert = !item.insert;
  std::swap(cursor_before, cursor_after);
}

namespace {

enum class CharClass { Space, Word, Punct };

// Any non-ASCII character that is not white space counts as a word character, so "foo.bar" reads
// as Word, Punct, Word.
CharClass classify(char32_t c) {
  if (is_white_space(c)) return CharClass::Space;
  if (c >= 0x80 || c == '_' || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') ||
      (c >= 'A' && c <= 'Z')) {
    return CharClass::Word;
  }
  return CharClass::Punct;
}

// next_char works on a copy of the index, so the caller's position is left alone.
CharClass class_at(std::string_view s, std::size_t i) {
  std::size_t p = i;
  return classify(next_char(s, p));
}

// The run of characters of one class around the character at `i` (the one
// before it at the end of the line).
std::pair<std::size_t, std::size_t> word_at(std::string_view s, std::size_t i) {
  if (s.empty()) return {0, 0};
  // At or past the end, the last character decides the run: in "foo bar", i = 7 looks at 'r' and
  // gives {4, 7}; i = 3 (the space) gives {3, 4}.
  if (i >= s.size()) i = prev_char_boundary(s, s.size());
  const CharClass cls = class_at(s, i);
  std::size_t a = i;
  while (a > 0) {
    const std::size_t p = prev_char_boundary(s, a);
    if (class_at(s, p) != cls) break;
    a = p;
  }
  std::size_t b = next_char_boundary(s, i);
  while (b < s.size() && class_at(s, b) == cls) b = next_char_boundary(s, b);
  return {a, b};
}

std::size_t char_count(std::string_view s) { return count_chars(s); }

}  // namespace

EditCursor::EditCursor(Buffer buffer) : buffer_(std::move(buffer)) {}

// Relies on the buffer holding at least one line. An index inside a multi-byte character steps
// back to that character's start.
void EditCursor::clamp(Cursor& c) const {
  const auto& lines = buffer_.lines();
  c.line = std::min(c.line, lines.size() - 1);
  const std::string& t = lines[c.line].text();
  c.index = std::min(c.index, t.size());
  while (!is_char_boundary(t, c.index)) --c.index;
}

// Only a real move sets cursor_moved_ and redraw, but desired_x_ is always dropped, so the next Up
// or Down takes its x from the new position.
void EditCursor::set_cursor(Cursor cursor) {
  clamp(cursor);
  if (cursor != cursor_) {
    cursor_ = cursor;
    cursor_moved_ = true;
    buffer_.set_redraw(true);
  }
  desired_x_.reset();
}

// Only the anchor is clamped; the cursor half of the selection is cursor_ itself.
void EditCursor::set_selection(Selection selection) {
  clamp(selection.anchor);
  if (selection != selection_) {
    selection_ = selection;
    buffer_.set_redraw(true);
  }
}

// The positions are returned in order, whichever of anchor and cursor comes first.
std::optional<std::pair<Cursor, Cursor>> EditCursor::selection_bounds() const {
  if (selection_.kind == SelectionKind::None) return std::nullopt;
  // Clamped copies: the buffer's text may have been replaced under the editor.
  Cursor cursor = cursor_;
  Cursor anchor = selection_.anchor;
  clamp(cursor);
  clamp(anchor);
  Cursor a = std::min(anchor, cursor);
  Cursor b = std::max(anchor, cursor);
  if (selection_.kind == SelectionKind::Word) {
    // The anchor's word always stays selected; the cursor's side widens to
    // whole words.
    const auto& lines = buffer_.lines();
    const std::string& ta = lines[anchor.line].text();
    const std::string& tc = lines[cursor.line].text();
    const auto [ws, we] = word_at(ta, anchor.index);
    if (cursor < anchor) {
      a = {cursor.line, word_at(tc, cursor.index).first};
      b = {anchor.line, we};
    } else {
      a = {anchor.line, ws};
      b = {anchor.line, we};
      // Example: in "one two three" with the anchor at 5, the anchor's word is [4, 7). A cursor at
      // 10 extends b to the end of "three" (13); a cursor at 1 extends a to 0 and b stays 7; a
      // cursor inside [4, 7] keeps just "two"; a cursor at index 0 of a later line ends the
      // selection there.
      if (cursor.line > anchor.line || cursor.index > we) {
        b = cursor.index == 0
                ? cursor
                : Cursor{cursor.line, word_at(tc, prev_char_boundary(tc, cursor.index)).second};
      }
    }
  }
  // An empty result counts as no selection, as a Word selection on an empty line gives.
  if (a == b) return std::nullopt;
  return std::make_pair(a, b);
}

// Entry points call this first, because lines() is writable from outside and may have shrunk under
// the stored positions.
void EditCursor::sync() {
  clamp(cursor_);
  clamp(selection_.anchor);
}

namespace {

std::string range_text(const std::vector<BufferLine>& lines, Cursor a, Cursor b,
                       bool keep_endings) {
  // The line ends first, from the last to the first: a "\r" directly followed by
  // a "\n" would read back as one "\r\n" and lose a line when the text is
  // inserted again (undo of a deletion), so such a "\r" is written as "\n".
  std::vector<std::string_view> ends(b.line - a.line);
  char next = 0;  // the first character after the line end being decided
  // Walks the line boundaries from b.line - 1 down to a.line. When a following line contributes no
  // characters and is not the last, `next` keeps the first character of the line end decided just
  // before, since that is what follows in the output. Example: "a" (Cr), "" (Lf), "b" gives
  // "a\n\nb".
  for (std::size_t l = b.line; l-- > a.line;) {
    const std::string& following = lines[l + 1].text();
    const std::size_t shown = l + 1 == b.line ? b.index : following.size();
    if (shown > 0) {
      next = following[0];
    } else if (l + 1 == b.line) {
      next = 0;
    }
    // An ending of None also becomes "\n", so every line boundary in the range produces a
    // separator.
    std::string_view end = keep_endings ? ending_text(lines[l].ending()) : "\n";
    if (end.empty() || (end == "\r" && next == '\n')) end = "\n";
    ends[l - a.line] = end;
    next = end[0];
  }
  std::string out;
  for (std::size_t l = a.line; l <= b.line; ++l) {
    const std::string& t = lines[l].text();
    const std::size_t from = l == a.line ? a.index : 0;
    const std::size_t to = l == b.line ? b.index : t.size();
    out.append(t, from, to - from);
    if (l != b.line) out += ends[l - a.line];
  }
  return out;
}

}  // namespace

// Copies with plain "\n" line ends, whatever the lines' own endings are.
std::optional<std::string> EditCursor::copy_selection() const {
  auto bounds = selection_bounds();
  if (!bounds) return std::nullopt;
  return range_text(buffer_.lines(), bounds->first, bounds->second, false);
}

// split_lines gives one piece per line of `text`, each with its byte range and line ending; one
// piece means no line break. `end` becomes the position just after the inserted text, and the
// cursor lands there.
void EditCursor::insert_at(Cursor at, std::string_view text, const std::optional<Attrs>& attrs,
                           bool record) {
  clamp(at);
  auto& lines = buffer_.lines();
  const auto pieces = split_lines(text);
  BufferLine& line = lines[at.line];
  Cursor end;
  // The attribute gap shifts the spans after at.index right by the inserted length before the
  // optional span covers the new bytes.
  if (pieces.size() == 1) {
    std::string t = line.text();
    t.insert(at.index, text);
    AttrsList list = line.attrs();
    list.insert_gap(at.index, text.size());
    if (attrs) list.add_span(at.index, at.index + text.size(), *attrs);
    line.set_text(std::move(t), std::move(list));
    end = {at.line, at.index + text.size()};
  } else {
    const std::string after = line.text().substr(at.index);
    AttrsList head = line.attrs();
    AttrsList tail = head.split_off(at.index);
    const Attrs defaults = head.defaults();
    const LineEnding last_ending = line.ending();
    std::vector<BufferLine> added;
    for (std::size_t p = 1; p < pieces.size(); ++p) {
      const LinePiece& piece = pieces[p];
      std::string t(text.substr(piece.start, piece.end - piece.start));
      AttrsList list(defaults);
      if (attrs) list.add_span(0, t.size(), *attrs);
      LineEnding ending = piece.ending;
      if (p + 1 == pieces.size()) {
        end = {at.line + p, t.size()};
        list.append(tail, t.size());
        t += after;
        ending = last_ending;
      }
      added.emplace_back(std::move(t), ending, std::move(list));
    }
    std::string first = line.text().substr(0, at.index);
    first.append(text.substr(0, pieces[0].end));
    if (attrs) head.add_span(at.index, first.size(), *attrs);
    line.set_text(std::move(first), std::move(head));
    // The split line now ends where the first piece ended.
    line.set_ending(pieces[0].ending);
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at.line + 1),
                 std::make_move_iterator(added.begin()), std::make_move_iterator(added.end()));
  }
  // Nothing is logged for an empty insertion, for replays (record false) or outside a recording.
  if (record && recording_ && !text.empty()) {
    recording_->items.push_back({at, end, std::string(text), true});
  }
  cursor_ = end;
  cursor_moved_ = true;
  desired_x_.reset();
  buffer_.set_redraw(true);
}

// The ends may come in either order; an empty range changes nothing and records nothing.
void EditCursor::delete_range(Cursor start, Cursor end, bool record) {
  clamp(start);
  clamp(end);
  if (end < start) std::swap(start, end);
  if (start == end) return;
  auto& lines = buffer_.lines();
  // Recorded before the text changes and with the real line endings, so a replayed insertion
  // brings back the same line breaks.
  if (record && recording_) {
    recording_->items.push_back({start, end, range_text(lines, start, end, true), false});
  }
  BufferLine& first = lines[start.line];
  if (start.line == end.line) {
    std::string t = first.text();
    t.erase(start.index, end.index - start.index);
    AttrsList list = first.attrs();
    list.remove(start.index, end.index);
    first.set_text(std::move(t), std::move(list));
  } else {
    const BufferLine& last = lines[end.line];
    std::string t = first.text().substr(0, start.index);
    t.append(last.text(), end.index);
    AttrsList list = first.attrs();
    // Dropping the split-off part keeps only the attributes before start; the last line's
    // attributes after end.index are appended at offset start.index.
    list.split_off(start.index);
    AttrsList rest = last.attrs();
    list.append(rest.split_off(end.index), start.index);
    const LineEnding ending = last.ending();
    first.set_text(std::move(t), std::move(list));
    first.set_ending(ending);
    // The erase comes after `first` and `last` are done with, since it invalidates references into
    // the vector.
    lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(start.line + 1),
                lines.begin() + static_cast<std::ptrdiff_t>(end.line + 1));
  }
  cursor_ = start;
  cursor_moved_ = true;
  desired_x_.reset();
  buffer_.set_redraw(true);
}

// Every typed or pasted string goes through here and is recorded.
void EditCursor::insert_string(std::string_view text, const std::optional<Attrs>& attrs) {
  sync();
  // The buffer holds UTF-8 only, as a loaded file does: bytes from the
  // clipboard or another program that are not become U+FFFD here, before they
  // can join the text around them into other characters. The change record
  // keeps what was inserted, so undo and redo put back exactly these bytes.
  if (!is_valid_utf8(text)) {
    insert_at(cursor_, utf8_lossy(text), attrs, true);
    return;
  }
  insert_at(cursor_, text, attrs, true);
}

bool EditCursor::delete_selection() {
  sync();
  auto bounds = selection_bounds();
  // The selection is cleared even when it covers nothing; the result tells Backspace and Delete
  // whether they still have work to do.
  selection_ = {};
  if (!bounds) return false;
  delete_range(bounds->first, bounds->second, true);
  return true;
}

// Reads the cached layout, so it gives (x, row top) only while the cursor's row is laid out and in
// view.
std::optional<std::pair<float, float>> EditCursor::cursor_position() const {
  for (const LayoutRun& run : buffer_.layout_runs()) {
    if (auto x = run.cursor_x(cursor_)) return std::make_pair(*x, run.line_top);
  }
  return std::nullopt;
}

// Lays out first so the hit test sees the current text and scroll.
std::optional<Cursor> EditCursor::hit(FontSystem& fonts, std::int32_t x, std::int32_t y) {
  buffer_.shape_until_scroll(fonts);
  return buffer_.hit(static_cast<float>(x), static_cast<float>(y));
}

void EditCursor::indent(bool unindent) {
  const std::size_t tab = buffer_.tab_width();
  auto bounds = selection_bounds();
  auto& lines = buffer_.lines();
  if (!unindent && !bounds) {
    // Spaces up to the next tab stop, counted in characters from the line's start.
    const std::size_t col =
        char_count(std::string_view(lines[cursor_.line].text()).substr(0, cursor_.index));
    // Example with tabs of 4: at column 6, 2 spaces reach the next stop at 8.
    insert_at(cursor_, std::string(tab - col % tab, ' '), std::nullopt, true);
    return;
  }
  std::size_t first = cursor_.line;
  std::size_t last = cursor_.line;
  if (bounds) {
    first = bounds->first.line;
    last = bounds->second.line;
    // A selection ending at a line's start does not take that line along.
    if (last > first && bounds->second.index == 0) --last;
  }
  // insert_at and delete_range move cursor_ themselves, so the cursor and anchor are tracked in
  // copies, shifted per line, and put back at the end.
  Cursor cursor = cursor_;
  Selection sel = selection_;
  auto shift = [](Cursor& c, std::size_t line, std::ptrdiff_t by) {
    if (c.line != line) return;
    const auto moved = static_cast<std::ptrdiff_t>(c.index) + by;
    c.index = static_cast<std::size_t>(std::max<std::ptrdiff_t>(0, moved));
  };
  for (std::size_t l = first; l <= last; ++l) {
    const std::string& t = lines[l].text();
    // Only spaces count as indentation here; tabs are handled only by the unindent case.
    std::size_t lead = 0;
    while (lead < t.size() && t[lead] == ' ') ++lead;
    if (!unindent) {
      // Aligns the leading spaces to the next stop: 0 spaces get 4, 5 spaces get 3 and reach 8.
      const std::size_t n = tab - lead % tab;
      insert_at({l, 0}, std::string(n, ' '), std::nullopt, true);
      shift(cursor, l, static_cast<std::ptrdiff_t>(n));
      shift(sel.anchor, l, static_cast<std::ptrdiff_t>(n));
    } else {
      std::size_t n = 0;
      if (lead > 0) {
        // A whole tab comes off a multiple of the tab width, otherwise the remainder: 8 spaces
        // drop to 4 and 6 spaces to 4. A line starting with a tab loses that one tab.
        n = lead % tab == 0 ? tab : lead % tab;
      } else if (!t.empty() && t[0] == '\t') {
        n = 1;
      }
      if (n == 0) continue;
      delete_range({l, 0}, {l, n}, true);
      // Cursors inside the removed indentation go to the line's start.
      if (cursor.line == l) cursor.index = cursor.index > n ? cursor.index - n : 0;
      if (sel.anchor.line == l) sel.anchor.index = sel.anchor.index > n ? sel.anchor.index - n : 0;
    }
  }
  cursor_ = cursor;
  selection_ = sel;
  cursor_moved_ = true;
}

void EditCursor::move(FontSystem& fonts, Motion motion) {
  const auto& lines = buffer_.lines();
  Cursor c = cursor_;
  const std::string& t = lines[c.line].text();
  const bool vertical = motion == Motion::Up || motion == Motion::Down ||
                        motion == Motion::PageUp || motion == Motion::PageDown;
  // Up, Down, PageUp and PageDown keep desired_x_ across a run of vertical moves; any other motion
  // drops it.
  if (!vertical) desired_x_.reset();
  switch (motion) {
    case Motion::Left:
      if (c.index > 0) {
        c.index = prev_char_boundary(t, c.index);
      } else if (c.line > 0) {
        c = {c.line - 1, lines[c.line - 1].text().size()};
      }
      break;
    case Motion::Right:
      if (c.index < t.size()) {
        c.index = next_char_boundary(t, c.index);
      } else if (c.line + 1 < lines.size()) {
        c = {c.line + 1, 0};
      }
      break;
    case Motion::PreviousWord:
      if (c.index == 0) {
        if (c.line > 0) c = {c.line - 1, lines[c.line - 1].text().size()};
        break;
      }
      // Skips spaces back, then goes to the start of the run before them, of whichever class.
      while (c.index > 0 && class_at(t, prev_char_boundary(t, c.index)) == CharClass::Space) {
        c.index = prev_char_boundary(t, c.index);
      }
      if (c.index > 0) c.index = word_at(t, prev_char_boundary(t, c.index)).first;
      break;
    case Motion::NextWord:
      if (c.index >= t.size()) {
        if (c.line + 1 < lines.size()) c = {c.line + 1, 0};
        break;
      }
      // Example: in "foo  bar" from 3, the spaces are skipped to 5 and the cursor goes to the end
      // of "bar", 8.
      while (c.index < t.size() && class_at(t, c.index) == CharClass::Space) {
        c.index = next_char_boundary(t, c.index);
      }
      if (c.index < t.size()) c.index = word_at(t, c.index).second;
      break;
    case Motion::Home:
      c.index = 0;
      break;
    case Motion::End:
      c.index = t.size();
      break;
    case Motion::BufferStart:
      c = {0, 0};
      break;
    case Motion::BufferEnd:
      c = {lines.size() - 1, lines.back().text().size()};
      break;
    case Motion::Up:
    case Motion::Down:
    case Motion::PageUp:
    case Motion::PageDown: {
      const bool up = motion == Motion::Up || motion == Motion::PageUp;
      std::size_t steps = 1;
      if (motion == Motion::PageUp || motion == Motion::PageDown) {
        const float lh = buffer_.metrics().line_height;
        const auto h = buffer_.height();
        // Without a height or a positive line height there is no page size, so paging goes
        // straight to the buffer's start or end.
        if (!h || !(lh > 0)) {
          c = up ? Cursor{0, 0} : Cursor{lines.size() - 1, lines.back().text().size()};
          break;
        }
        // One page is as many whole rows as fit, at least one: a height of 190 with rows of 19
        // gives 10. The view scrolls by the same amount.
        steps = saturating_cast<std::size_t>(std::fmax(1.0f, std::floor(*h / lh)));
        buffer_.scroll_by(fonts, (up ? -1.0f : 1.0f) * static_cast<float>(steps) * lh);
      }
      // The row the cursor is on, and the x it keeps while moving between rows.
      const auto* rows = &buffer_.layout_line(fonts, c.line);
      // The row is the last one whose start is at or before the cursor's index.
      std::size_t r = 0;
      while (r + 1 < rows->size() && c.index >= (*rows)[r + 1].start) ++r;
      // Set once per run of vertical moves, from the row the run started on.
      if (!desired_x_) {
        const LayoutLine& row = (*rows)[r];
        desired_x_ = x_at(row.glyphs, c.index, row.w);
      }
      bool edge = false;
      // Steps across rows, crossing into the previous or next line's rows, and stops early at the
      // buffer's first or last row.
      for (std::size_t s = 0; s < steps; ++s) {
        if (up) {
          if (r > 0) {
            --r;
          } else if (c.line > 0) {
            --c.line;
            rows = &buffer_.layout_line(fonts, c.line);
            r = rows->size() - 1;
          } else {
            edge = true;
            break;
          }
        } else {
          if (r + 1 < rows->size()) {
            ++r;
          } else if (c.line + 1 < lines.size()) {
            ++c.line;
            rows = &buffer_.layout_line(fonts, c.line);
            r = 0;
          } else {
            edge = true;
            break;
          }
        }
      }
      // A page move that hits the edge still lands on the edge row at desired_x_.
      if (edge && steps == 1) {
        // Up on the first row goes to the start, Down on the last to the end.
        c.index = up ? 0 : lines[c.line].text().size();
      } else {
        const LayoutLine& row = (*rows)[r];
        c.index = index_at(row.glyphs, row.start, row.end, r + 1 == rows->size(), *desired_x_);
      }
      break;
    }
  }
  // set_cursor drops desired_x_, so it is saved and restored for vertical moves. cursor_moved_ is
  // set even when the position is unchanged, so shape_as_needed still scrolls it into view.
  const auto keep = desired_x_;
  set_cursor(c);
  cursor_moved_ = true;
  if (vertical) desired_x_ = keep;
}

// Positions are clamped first, since the text may have changed since the last action.
void EditCursor::action(FontSystem& fonts, const Action& a) {
  sync();
  switch (a.kind) {
    case ActionKind::Motion:
      move(fonts, a.motion);
      break;
    case ActionKind::Escape:
      set_selection({});
      break;
    case ActionKind::Insert: {
      // A typed character replaces the selection.
      delete_selection();
      std::string s;
      append_utf8(s, a.ch);
      insert_string(s);
      break;
    }
    case ActionKind::Enter:
      delete_selection();
      insert_string("\n");
      break;
    case ActionKind::Backspace:
      if (delete_selection()) break;
      if (cursor_.index > 0) {
        const std::string& t = buffer_.lines()[cursor_.line].text();
        delete_range({cursor_.line, prev_char_boundary(t, cursor_.index)}, cursor_, true);
      } else if (cursor_.line > 0) {
        // At a line's start, deleting from the previous line's end to here removes the line break
        // and joins the two lines.
        const std::size_t prev = cursor_.line - 1;
        delete_range({prev, buffer_.lines()[prev].text().size()}, cursor_, true);
      }
      break;
    case ActionKind::Delete: {
      if (delete_selection()) break;
      const auto& lines = buffer_.lines();
      const std::string& t = lines[cursor_.line].text();
      if (cursor_.index < t.size()) {
        delete_range(cursor_, {cursor_.line, next_char_boundary(t, cursor_.index)}, true);
      } else if (cursor_.line + 1 < lines.size()) {
        delete_range(cursor_, {cursor_.line + 1, 0}, true);
      }
      break;
    }
    case ActionKind::Indent:
      indent(false);
      break;
    case ActionKind::Unindent:
      indent(true);
      break;
    case ActionKind::Click:
      set_selection({});
      if (auto c = hit(fonts, a.x, a.y)) set_cursor(*c);
      break;
    case ActionKind::DoubleClick: {
      // The row is the first one whose bottom is below y, or the last row when y is below all of
      // them.
      buffer_.shape_until_scroll(fonts);
      // The character under the point, not the nearest boundary: a press on the
      // right half of a word's last letter still selects that word.
      std::optional<Cursor> under;
      const auto runs = buffer_.layout_runs();
      for (const LayoutRun& run : runs) {
        if (static_cast<float>(a.y) >= run.line_top + run.line_height && &run != &runs.back()) {
          continue;
        }
        std::size_t index =
            index_at(run.glyphs, run.start, run.end, run.last_row, static_cast<float>(a.x));
        // A glyph containing x overrides the nearest boundary from index_at.
        for (const LayoutGlyph& g : run.glyphs) {
          if (static_cast<float>(a.x) >= g.x && static_cast<float>(a.x) < g.x + g.w) {
            index = g.start;
            break;
          }
        }
        under = Cursor{run.line_i, index};
        break;
      }
      if (!under) break;
      set_selection({SelectionKind::Word, *under});
      // The cursor goes to the word's end, where typing or Shift+Right continue.
      set_cursor({under->line, word_at(buffer_.lines()[under->line].text(), under->index).second});
      break;
    }
    case ActionKind::Drag:
      if (auto c = hit(fonts, a.x, a.y)) {
        // The first drag with no selection anchors a Normal selection at the cursor as it is
        // before this move, for example where the click placed it.
        if (selection_.kind == SelectionKind::None) set_selection({SelectionKind::Normal, cursor_});
        set_cursor(*c);
      }
      break;
    case ActionKind::Scroll:
      buffer_.scroll_by(fonts, a.pixels);
      break;
  }
}

// Runs each frame. When the cursor moved and a positive height is set, the view is scrolled so the
// cursor's row fits, counting each row as line_height tall. The buffer is then laid out from the
// scroll line down.
void EditCursor::shape_as_needed(FontSystem& fonts) {
  sync();
  const auto h = buffer_.height();
  if (cursor_moved_ && h && *h > 0) {
    const float lh = buffer_.metrics().line_height;
    const auto& rows = buffer_.layout_line(fonts, cursor_.line);
    std::size_t r = 0;
    while (r + 1 < rows.size() && cursor_.index >= rows[r + 1].start) ++r;
    Scroll s = buffer_.scroll();
    const float row_top = static_cast<float>(r) * lh;
    // Pixels from the top of the view to the top of the cursor's row. The scroll
    // offset may reach past its own line when an edit or a new width has made
    // that line shorter since, so the cursor can be above the view even on a
    // later line.
    float top = -s.vertical + row_top;
    for (std::size_t l = s.line; l < cursor_.line; ++l) {
      top += static_cast<float>(buffer_.layout_line(fonts, l).size()) * lh;
    }
    // Above the view: its line goes to the top with its row at the view's top.
    if (cursor_.line < s.line || top < 0) {
      buffer_.set_scroll({cursor_.line, row_top});
    } else if (top + lh > *h) {
      // Below the view: scroll down by the overflow, then move whole lines from the pixel offset
      // into the scroll line. Example: height 95, rows of 19, row top 95 adds 19 pixels.
      s.vertical += top + lh - *h;
      while (s.line + 1 < buffer_.line_count()) {
        const float lines_h = static_cast<float>(buffer_.layout_line(fonts, s.line).size()) * lh;
        if (s.vertical < lines_h) break;
        s.vertical -= lines_h;
        ++s.line;
      }
      buffer_.set_scroll(s);
    }
  }
  cursor_moved_ = false;
  buffer_.shape_until_scroll(fonts);
}

// Starting a change while one is open continues the open one; cursor_before stays where the first
// start left it.
void EditCursor::start_change() {
  if (recording_) return;
  recording_.emplace();
  recording_->cursor_before = cursor_;
}

// Gives nothing when no change was started; otherwise the recording closes with the cursor as it
// is now.
std::optional<Change> EditCursor::finish_change() {
  auto out = std::move(recording_);
  recording_.reset();
  if (out) out->cursor_after = cursor_;
  return out;
}

// Replays without recording, so undo and redo do not log themselves. For undo, reverse the change
// first.
void EditCursor::apply_change(const Change& change) {
  sync();
  for (const ChangeItem& item : change.items) {
    if (item.insert) {
      insert_at(item.start, item.text, std::nullopt, false);
    } else {
      delete_range(item.start, item.end, false);
    }
  }
  // The stored cursor is clamped, since the text may differ from the one it was taken in, and the
  // selection is always cleared.
  if (change.cursor_after) {
    Cursor c = *change.cursor_after;
    clamp(c);
    cursor_ = c;
  }
  selection_ = {};
}

}  // namespace tolvan
