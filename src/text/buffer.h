#pragma once
// A text buffer: lines with their own line ends and attribute lists, the metrics
// and size they are laid out at, the scroll position, and the laid-out (shaped and
// wrapped) form of the lines in view. Shaping is cached per line, keyed by the
// line's text and attributes: a new text reuses the shaping of any line of the
// old one (or of a recently dropped line) with the same text and attributes,
// wherever it stood, so a list scrolled by a few rows shapes only the rows that
// came into view. Wrapping is redone when the width, wrap mode, metrics or tab
// width change.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "text/attrs.h"
#include "text/font_system.h"

namespace tolvan {

// A position in a buffer: line index and byte index within the line's text.
struct Cursor {
  std::size_t line = 0;
  std::size_t index = 0;
  friend auto operator<=>(const Cursor&, const Cursor&) = default;
};

struct Metrics {
  float font_size = 13;    // physical pixels
  float line_height = 19;  // physical pixels
  friend bool operator==(const Metrics&, const Metrics&) = default;
};

enum class Wrap : std::uint8_t {
  None,
  WordOrGlyph,  // at word boundaries; a word wider than the width breaks between glyphs
};

enum class LineEnding : std::uint8_t { None, Lf, CrLf, Cr };

// The top of the view: a line, and how many pixels of it (and of the laid-out
// lines after it) lie above the view.
struct Scroll {
  std::size_t line = 0;
  float vertical = 0;
  friend bool operator==(const Scroll&, const Scroll&) = default;
};

// One laid-out row of a line: the bytes [start, end) of the line it shows.
struct LayoutLine {
  std::size_t start = 0;
  std::size_t end = 0;
  float w = 0;
  std::vector<LayoutGlyph> glyphs;  // x from the row's left edge
};

// One line of text.
class BufferLine {
 public:
  BufferLine() = default;
  BufferLine(std::string text, LineEnding ending, AttrsList attrs)
      : text_(std::move(text)), ending_(ending), attrs_(std::move(attrs)) {}

  const std::string& text() const { return text_; }
  LineEnding ending() const { return ending_; }
  const AttrsList& attrs() const { return attrs_; }

  // Each setter drops the cached shaping and layout when something changed.
  void set_text(std::string text, AttrsList attrs);
  void set_attrs(AttrsList attrs);
  void set_ending(LineEnding ending) { ending_ = ending; }

  // The cached layout rows, when laid out (Buffer::layout_line fills it).
  const std::vector<LayoutLine>* layout() const { return layout_ ? &*layout_ : nullptr; }

 private:
  friend class Buffer;
  std::string text_;
  LineEnding ending_ = LineEnding::None;
  AttrsList attrs_;
  std::optional<std::vector<LayoutGlyph>> shaped_;
  std::optional<std::vector<LayoutLine>> layout_;
  FontMetrics font_metrics_;  // of the line's default attributes, with the layout
};

// A laid-out row in view, as the renderer and hit tests see it. `line_top` and
// `baseline` are from the top of the buffer's view. It views the buffer's text
// and layout, so it is valid until the buffer next changes.
struct LayoutRun {
  std::size_t line_i = 0;
  std::string_view text;  // the whole line's text
  std::span<const LayoutGlyph> glyphs;
  std::size_t start = 0;  // bytes of the line this row shows
  std::size_t end = 0;
  bool last_row = true;  // whether the row ends its line
  float line_top = 0;
  float baseline = 0;
  float line_w = 0;
  float line_height = 0;

  // Where the selection [from, to] lies on this row, as (x, width); none when it
  // does not touch the row. A selected empty line, or a selection ending at the
  // row's start, gives a zero width at that position.
  std::optional<std::pair<float, float>> highlight(Cursor from, Cursor to) const;
  // The x of a cursor on this row; none when the cursor is not on it.
  std::optional<float> cursor_x(Cursor cursor) const;
};

// A stretch of rich text and its attributes.
struct RichSpan {
  std::string_view text;
  Attrs attrs;
};

class Buffer {
 public:
  explicit Buffer(Metrics metrics = {});

  // --- Text ---
  // Replaces the whole text and scrolls to the top; lines split at "\n", "\r\n"
  // and "\r". Every line gets a fresh attribute list of `defaults`. A line equal
  // in text and attributes to a line of the old text, or to one dropped by a
  // recent replacement, takes over its cached shaping and layout.
  void set_text(std::string_view text, const Attrs& defaults);
  // As set_text, with each span's text in its own attributes.
  void set_rich_text(std::span<const RichSpan> spans, const Attrs& defaults);
  // Never empty: an empty text is one empty line. Editing a line through its
  // setters keeps its caches right; keep at least one line when changing the list.
  const std::vector<BufferLine>& lines() const { return lines_; }
  std::vector<BufferLine>& lines() { return lines_; }
  std::size_t line_count() const { return lines_.size(); }

  // --- Layout settings (defaults: no size, word wrapping, tabs of 4); each
  // change marks what depends on it stale ---
  const Metrics& metrics() const { return metrics_; }
  void set_metrics(Metrics metrics);
  std::optional<float> width() const { return width_; }
  std::optional<float> height() const { return height_; }
  void set_size(std::optional<float> width, std::optional<float> height);
  Wrap wrap() const { return wrap_; }
  void set_wrap(Wrap wrap);
  std::uint16_t tab_width() const { return tab_width_; }
  void set_tab_width(std::uint16_t spaces);  // 0 counts as 1

  Scroll scroll() const { return scroll_; }
  void set_scroll(Scroll scroll);

  // Set by every change that alters what is drawn; the drawing code clears it.
  bool redraw() const { return redraw_; }
  void set_redraw(bool redraw) { redraw_ = redraw; }

  // --- Layout ---
  // Shapes and wraps line `line_i` when its cache is stale, and returns its rows.
  const std::vector<LayoutLine>& layout_line(FontSystem& fonts, std::size_t line_i);
  // Lays out every line from the scroll line down to the bottom of the view (all
  // of them without a height).
  void shape_until_scroll(FontSystem& fonts);

  // The visible rows, top to bottom, from the cached layout (call
  // shape_until_scroll first). Rows wholly above the view are left out, and so
  // are rows starting at or below its bottom when a height is set.
  std::vector<LayoutRun> layout_runs() const;
  // Width of the first visible row; 0 without one.
  float first_line_width() const;
  // The cursor under a point of the view (clamped to the nearest row and to its
  // ends); none when no row is laid out.
  std::optional<Cursor> hit(float x, float y) const;

  // How many times this buffer has shaped a line (tests and benchmarks watch
  // the cache with it).
  std::size_t shape_count() const { return shape_count_; }

  // Sum of the row heights of every line (lays out each).
  float content_height(FontSystem& fonts);
  // Scrolls by `pixels` (down when positive), kept between the top and the point
  // where the last row's bottom meets the view's bottom (its top without a height).
  void scroll_by(FontSystem& fonts, float pixels);

 private:
  // Baseline of a row whose top is `top`: half the leading above the ascent.
  float baseline_for(float top, FontMetrics m) const;
  void mark_layout_stale();
  void replace_lines(std::vector<BufferLine> fresh);
  // Drops the shaping of every line and of the dropped lines kept for reuse.
  void drop_shaping();

  std::vector<BufferLine> lines_;
  Metrics metrics_;
  std::optional<float> width_;
  std::optional<float> height_;
  Wrap wrap_ = Wrap::WordOrGlyph;
  std::uint16_t tab_width_ = 4;
  Scroll scroll_;
  bool redraw_ = true;
  // Shaped lines that left the text, newest first, kept so that a line coming
  // back (a list scrolled back) is not shaped again; at most kSpareLines.
  std::vector<BufferLine> spare_;
  std::size_t shape_count_ = 0;
};

}  // namespace tolvan
