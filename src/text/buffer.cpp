/*
 * Holds the lines of a text area, each with its attributes and lazily built caches: shaped glyphs
 * and the rows they wrap into. set_text and set_rich_text split text into lines and hand them to
 * replace_lines, which carries cached shaping over from lines with equal text and attributes.
 * Changes of metrics, size, wrap or tab width discard layout, and shaping where it depends on
 * them. layout_line builds the caches on demand; layout_runs, hit and first_line_width read only
 * lines already laid out, usually by shape_until_scroll. scroll_by turns the scroll position into
 * pixels, clamps it, and turns it back into a line and an offset.
 */
#include "text/buffer.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string_view>
#include <unordered_map>

#include "platform/unicode.h"
#include "text/line_split.h"

namespace tolvan {

namespace text_detail {

// Splits at "\n", "\r" and "\r\n" and stores each line without its ending, so there is one more
// piece than there are endings: "a\r\nb\n" gives "a" (CrLf), "b" (Lf) and an empty last piece with
// None.
std::vector<LinePiece> split_lines(std::string_view text) {
  std::vector<LinePiece> out;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c != '\n' && c != '\r') continue;
    LineEnding ending = LineEnding::Lf;
    std::size_t next = i + 1;
    if (c == '\r') {
      ending = LineEnding::Cr;
      if (next < text.size() && text[next] == '\n') {
        ending = LineEnding::CrLf;
        ++next;
      }
    }
    out.push_back({start, i, ending});
    start = next;
    // Setting i to next - 1 lets the loop's ++i land on next, which skips the '\n' of a "\r\n".
    i = next - 1;
  }
  out.push_back({start, text.size(), LineEnding::None});
  return out;
}

std::string_view ending_text(LineEnding ending) {
  switch (ending) {
    case LineEnding::Lf:
      return "\n";
    case LineEnding::CrLf:
      return "\r\n";
    case LineEnding::Cr:
      return "\r";
    case LineEnding::None:
      break;
  }
  return "";
}

// The caret x before byte index within a row: a glyph starting there, else the right edge of the
// rightmost glyph ending there, else the left edge of a glyph spanning it, else 0 before the first
// glyph or the row width after the last.
float x_at(std::span<const LayoutGlyph> glyphs, std::size_t index, float row_w) {
  for (const LayoutGlyph& g : glyphs) {
    if (g.start == index) return g.x;
  }
  float best = -1;
  for (const LayoutGlyph& g : glyphs) {
    if (g.end == index) best = std::max(best, g.x + g.w);
  }
  if (best >= 0) return best;
  for (const LayoutGlyph& g : glyphs) {
    if (g.start < index && index < g.end) return g.x;  // inside a ligature
  }
  // A row with no glyphs puts every index at 0.
  if (glyphs.empty() || index < glyphs.front().start) return 0;
  return row_w;
}

// The byte index for a click at x: the start of the first cluster whose horizontal midpoint lies
// right of x. Adjacent glyphs with the same start count as one cluster.
std::size_t index_at(std::span<const LayoutGlyph> glyphs, std::size_t row_start,
                     std::size_t row_end, bool last_row, float x) {
  if (glyphs.empty()) return row_start;
  // By cluster, not by glyph: a base letter and the zero-width marks stacked on
  // it are one cluster, and its right half must give the cluster's end.
  for (std::size_t i = 0; i < glyphs.size();) {
    float left = glyphs[i].x;
    float right = glyphs[i].x + glyphs[i].w;
    std::size_t j = i + 1;
    for (; j < glyphs.size() && glyphs[j].start == glyphs[i].start; ++j) {
      left = std::min(left, glyphs[j].x);
      right = std::max(right, glyphs[j].x + glyphs[j].w);
    }
    if (x < (left + right) / 2) return glyphs[i].start;
    i = j;
  }
  // Past the end: the row's end, except on a wrapped row, whose end is the
  // next row's start; there the cursor stays before the last glyph.
  if (last_row) return row_end;
  // On a wrapped row, a click past the last glyph gives that glyph's start.
  return glyphs.back().start;
}

}  // namespace text_detail

using namespace text_detail;

void BufferLine::set_text(std::string text, AttrsList attrs) {
  text_ = std::move(text);
  attrs_ = std::move(attrs);
  // New text invalidates both caches.
  shaped_.reset();
  layout_.reset();
}

namespace {

// Whether two attribute lists pick the same font for every byte of a line of
// `len` bytes (they may differ in colour).
bool same_fonts(const AttrsList& a, const AttrsList& b, std::size_t len) {
  // Both lists stay constant between their span boundaries, so comparing fonts at each boundary,
  // and at 0 for the defaults, covers every byte below len.
  if (!a.defaults().same_font(b.defaults())) return false;
  std::vector<std::size_t> cuts{0};
  for (const AttrsList* list : {&a, &b}) {
    for (const AttrsSpan& s : list->spans()) {
      cuts.push_back(s.start);
      cuts.push_back(s.end);
    }
  }
  for (std::size_t at : cuts) {
    if (at < len && !a.get(at).same_font(b.get(at))) return false;
  }
  return true;
}

}  // namespace

void BufferLine::set_attrs(AttrsList attrs) {
  // An equal list keeps both caches untouched.
  if (attrs == attrs_) return;
  const bool recolor_only = same_fonts(attrs_, attrs, text_.size());
  attrs_ = std::move(attrs);
  if (!recolor_only) {
    shaped_.reset();
    layout_.reset();
    return;
  }
  // Highlighting changes only colours: the shaping and wrapping stay valid.
  if (shaped_) {
    // Each glyph takes the colour of the byte it starts at.
    for (LayoutGlyph& g : *shaped_) g.color = attrs_.get(g.start).color;
  }
  if (layout_) {
    for (LayoutLine& row : *layout_) {
      for (LayoutGlyph& g : row.glyphs) g.color = attrs_.get(g.start).color;
    }
  }
}

std::optional<std::pair<float, float>> LayoutRun::highlight(Cursor from, Cursor to) const {
  if (to < from) std::swap(from, to);
  if (line_i < from.line || line_i > to.line) return std::nullopt;
  const std::size_t a = line_i == from.line ? from.index : 0;
  // b is the maximum when the selection continues onto a later line, so the row is covered to its
  // end.
  const std::size_t b = line_i == to.line ? to.index : std::numeric_limits<std::size_t>::max();
  if (b < start || a > end) return std::nullopt;
  // A selection starting at the end of a wrapped row begins on the next row, and one ending at the
  // start of a row other than the first ended on the row before.
  if (!last_row && a >= end) return std::nullopt;    // starts on the next row
  if (b == start && start > 0) return std::nullopt;  // ended on the previous row
  const float x0 = x_at(glyphs, std::max(a, start), line_w);
  // A selection reaching the row's end covers the full row width.
  const float x1 = b >= end ? line_w : x_at(glyphs, b, line_w);
  return std::make_pair(x0, std::max(0.0f, x1 - x0));
}

std::optional<float> LayoutRun::cursor_x(Cursor cursor) const {
  if (cursor.line != line_i || cursor.index < start || cursor.index > end) return std::nullopt;
  // A cursor at the end of a wrapped row is drawn at the start of the next row instead.
  if (cursor.index == end && !last_row) return std::nullopt;
  return x_at(glyphs, cursor.index, line_w);
}

Buffer::Buffer(Metrics metrics) : metrics_(metrics) {
  // A buffer starts with one empty line.
  lines_.emplace_back(std::string(), LineEnding::None, AttrsList{});
}

namespace {

// Enough for the rows of a few screens of a list scrolled back and forth.
constexpr std::size_t kSpareLines = 256;

bool same_content(const BufferLine& a, const BufferLine& b) {
  return a.text() == b.text() && a.attrs() == b.attrs();
}

}  // namespace

void Buffer::replace_lines(std::vector<BufferLine> fresh) {
  // Labels and lists are set again every frame, mostly with the same text, and a
  // scrolled list mostly with the same lines at other places: every line whose
  // text and attributes were shaped before keeps that shaping and layout.
  const auto take = [](BufferLine& to, BufferLine& from) {
    // The source's caches are reset after the move so the source no longer counts as shaped and is
    // neither matched again nor kept as a spare.
    to.shaped_ = std::move(from.shaped_);
    to.layout_ = std::move(from.layout_);
    to.font_metrics_ = from.font_metrics_;
    from.shaped_.reset();
    from.layout_.reset();
  };
  // The common case first: the same line at the same place.
  bool all_matched = true;
  for (std::size_t i = 0; i < fresh.size(); ++i) {
    // Only lines that still have shaping hand it over; equal lines without shaping simply stay
    // unshaped.
    if (i < lines_.size() && same_content(lines_[i], fresh[i])) {
      if (lines_[i].shaped_) take(fresh[i], lines_[i]);
    } else {
      all_matched = false;
    }
  }
  // True only when fresh has as many lines as before and each equals the old line at its place, so
  // no old shaping is left to keep as a spare.
  if (all_matched && fresh.size() >= lines_.size()) {
    // Nothing left behind: the kept lines stay as they are.
    lines_ = std::move(fresh);
    scroll_ = {};
    redraw_ = true;
    return;
  }
  // The rest by content, from the old lines and the kept ones.
  std::unordered_multimap<std::string_view, BufferLine*> shaped;
  for (auto* list : {&lines_, &spare_}) {
    for (BufferLine& l : *list) {
      if (l.shaped_) shaped.emplace(l.text_, &l);
    }
  }
  if (!shaped.empty()) {
    for (BufferLine& line : fresh) {
      if (line.shaped_) continue;
      // Equal text is not enough: the attributes must match too, and entries whose shaping was
      // already taken are skipped.
      auto [it, end] = shaped.equal_range(line.text_);
      for (; it != end; ++it) {
        if (it->second->shaped_ && it->second->attrs_ == line.attrs_) {
          take(line, *it->second);
          break;
        }
      }
    }
  }
  // What was not reused is kept for later, newest first, up to the limit.
  std::vector<BufferLine> spare;
  // Current lines come before older spares, so the newest are kept first; only lines that are
  // still shaped are kept, up to kSpareLines.
  for (auto* list : {&lines_, &spare_}) {
    for (BufferLine& l : *list) {
      if (spare.size() == kSpareLines) break;
      if (l.shaped_) spare.push_back(std::move(l));
    }
  }
  spare_ = std::move(spare);
  lines_ = std::move(fresh);
  // Any replacement resets the scroll position and requests a redraw.
  scroll_ = {};
  redraw_ = true;
}

void Buffer::drop_shaping() {
  // Only shaping is dropped here; both callers follow with mark_layout_stale, which resets the
  // layouts.
  for (BufferLine& l : lines_) l.shaped_.reset();
  spare_.clear();
}

void Buffer::set_text(std::string_view text, const Attrs& defaults) {
  std::vector<BufferLine> fresh;
  for (const LinePiece& p : split_lines(text)) {
    // Each line's text excludes its ending, and every line gets the defaults with no spans.
    fresh.emplace_back(std::string(text.substr(p.start, p.end - p.start)), p.ending,
                       AttrsList(defaults));
  }
  replace_lines(std::move(fresh));
}

void Buffer::set_rich_text(std::span<const RichSpan> spans, const Attrs& defaults) {
  std::string all;
  struct Range {
    std::size_t start, end;
    const Attrs* attrs;
  };
  std::vector<Range> ranges;
  for (const RichSpan& s : spans) {
    // Records each rich span's byte range in the joined text, pointing at its attributes inside
    // spans, which outlive this call.
    ranges.push_back({all.size(), all.size() + s.text.size(), &s.attrs});
    all += s.text;
  }
  std::vector<BufferLine> fresh;
  std::size_t r = 0;
  for (const LinePiece& p : split_lines(all)) {
    AttrsList list(defaults);
    while (r < ranges.size() && ranges[r].end <= p.start) ++r;
    for (std::size_t k = r; k < ranges.size() && ranges[k].start < p.end; ++k) {
      const std::size_t a = std::max(ranges[k].start, p.start);
      const std::size_t b = std::min(ranges[k].end, p.end);
      // A range is clipped to each line it crosses, and a piece covering only a line ending is
      // empty and skipped.
      if (a < b) list.add_span(a - p.start, b - p.start, *ranges[k].attrs);
    }
    fresh.emplace_back(all.substr(p.start, p.end - p.start), p.ending, std::move(list));
  }
  replace_lines(std::move(fresh));
}

void Buffer::set_metrics(Metrics metrics) {
  if (metrics == metrics_) return;
  // Only a change of font size invalidates shaping; every other metric change only invalidates
  // layout.
  const bool reshape = metrics.font_size != metrics_.font_size;
  metrics_ = metrics;
  if (reshape) drop_shaping();
  mark_layout_stale();
}

void Buffer::set_size(std::optional<float> width, std::optional<float> height) {
  if (width == width_ && height == height_) return;
  // A new width rewraps only when wrapping is on; a new height only needs a redraw.
  const bool rewrap = width != width_ && wrap_ != Wrap::None;
  width_ = width;
  height_ = height;
  if (rewrap) mark_layout_stale();
  redraw_ = true;
}

void Buffer::set_wrap(Wrap wrap) {
  if (wrap == wrap_) return;
  wrap_ = wrap;
  mark_layout_stale();
}

void Buffer::set_tab_width(std::uint16_t spaces) {
  // The width is at least one space.
  spaces = std::max<std::uint16_t>(spaces, 1);
  if (spaces == tab_width_) return;
  tab_width_ = spaces;
  drop_shaping();
  mark_layout_stale();
}

void Buffer::set_scroll(Scroll scroll) {
  if (scroll == scroll_) return;
  scroll_ = scroll;
  redraw_ = true;
}

// Spare lines lose their layout too, so a spare reused later cannot bring rows wrapped for an old
// width.
void Buffer::mark_layout_stale() {
  for (BufferLine& l : lines_) l.layout_.reset();
  for (BufferLine& l : spare_) l.layout_.reset();
  redraw_ = true;
}

namespace {

struct Cluster {
  std::size_t g0, g1;  // glyphs [g0, g1)
  float w;
  bool space;
};

std::vector<LayoutLine> wrap_glyphs(std::string_view text, const std::vector<LayoutGlyph>& glyphs,
                                    std::optional<float> width, Wrap wrap) {
  // Clusters: runs of glyphs of one cluster, never split between rows.
  std::vector<Cluster> cls;
  for (std::size_t i = 0; i < glyphs.size(); ++i) {
    if (!cls.empty() && glyphs[cls.back().g0].start == glyphs[i].start) {
      cls.back().g1 = i + 1;
      cls.back().w += glyphs[i].w;
      continue;
    }
    std::size_t p = glyphs[i].start;
    // A glyph starting at or past the text's end counts as not white space.
    const bool space = p < text.size() && is_white_space(next_char(text, p));
    cls.push_back({i, i + 1, glyphs[i].w, space});
  }

  std::vector<std::size_t> breaks{0};  // first cluster of each row
  if (wrap != Wrap::None && width && !cls.empty()) {
    // The small tolerance keeps a row exactly as wide as the limit from being broken by float
    // rounding.
    const float limit = *width + 1e-3f;
    float x = 0;
    bool empty = true;
    auto new_row = [&](std::size_t at) {
      breaks.push_back(at);
      x = 0;
      empty = true;
    };
    // Each step takes one word of non-space clusters and then the spaces after it. Example with
    // limit 10 and clusters 1 wide: "aaaa bbbbbbb" puts "aaaa " on a row (x = 5), and "bbbbbbb"
    // (7) would reach 12, so it starts a new row.
    for (std::size_t i = 0; i < cls.size();) {
      std::size_t j = i;
      float word = 0;
      while (j < cls.size() && !cls[j].space) word += cls[j++].w;
      std::size_t k = j;
      if (!empty && x + word > limit) new_row(i);
      // A word wider than the limit breaks wherever the next cluster would not fit: with limit 3,
      // a 7-cluster word gives rows of 3, 3 and 1.
      if (word > limit) {
        // Too wide for a row of its own: break between glyphs.
        for (std::size_t m = i; m < j; ++m) {
          if (!empty && x + cls[m].w > limit) new_row(m);
          x += cls[m].w;
          empty = false;
        }
      } else if (j > i) {
        x += word;
        empty = false;
      }
      // Spaces after a word stay on its row, even past the width.
      while (k < cls.size() && cls[k].space) {
        x += cls[k++].w;
        empty = false;
      }
      i = k;
    }
  }

  std::vector<LayoutLine> rows;
  for (std::size_t r = 0; r < breaks.size(); ++r) {
    LayoutLine row;
    // A line with no glyphs is one row covering the whole text.
    if (cls.empty()) {
      row.start = 0;
      row.end = text.size();
      rows.push_back(std::move(row));
      break;
    }
    const std::size_t c0 = breaks[r];
    const std::size_t c1 = r + 1 < breaks.size() ? breaks[r + 1] : cls.size();
    // The first row starts at 0 and the last ends at the text's end, and each other row ends where
    // the next row's first glyph starts, so every byte of the line belongs to a row.
    row.start = r == 0 ? 0 : glyphs[cls[c0].g0].start;
    row.end = c1 < cls.size() ? glyphs[cls[c1].g0].start : text.size();
    // Glyph x positions become relative to the row's first glyph, and the row width is the
    // furthest right edge.
    const float origin = glyphs[cls[c0].g0].x;
    for (std::size_t g = cls[c0].g0; g < cls[c1 - 1].g1; ++g) {
      LayoutGlyph lg = glyphs[g];
      lg.x -= origin;
      row.w = std::max(row.w, lg.x + lg.w);
      row.glyphs.push_back(lg);
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

}  // namespace

const std::vector<LayoutLine>& Buffer::layout_line(FontSystem& fonts, std::size_t line_i) {
  BufferLine& line = lines_.at(line_i);
  if (!line.layout_) {
    if (!line.shaped_) {
      // Shaping is kept when only the layout was stale; shape_count_ counts each actual shaping.
      line.shaped_ = fonts.shape_line(line.text_, line.attrs_, metrics_.font_size, tab_width_);
      ++shape_count_;
    }
    // The line's metrics come from its default attributes, and baseline_for uses them.
    line.font_metrics_ = fonts.metrics(line.attrs_.defaults(), metrics_.font_size);
    line.layout_ = wrap_glyphs(line.text_, *line.shaped_, width_, wrap_);
  }
  return *line.layout_;
}

void Buffer::shape_until_scroll(FontSystem& fonts) {
  // Lays out lines from the scroll line until the height is filled; with no height, every line to
  // the end.
  float y = -scroll_.vertical;
  for (std::size_t i = std::min(scroll_.line, lines_.size()); i < lines_.size(); ++i) {
    if (height_ && y >= *height_) break;
    y += static_cast<float>(layout_line(fonts, i).size()) * metrics_.line_height;
  }
}

float Buffer::baseline_for(float top, FontMetrics m) const {
  // Centres ascent plus descent within the line height: with line height 20, ascent 12 and descent
  // 4, the baseline is top + 2 + 12 = top + 14.
  return top + (metrics_.line_height - (m.ascent + m.descent)) / 2 + m.ascent;
}

std::vector<LayoutRun> Buffer::layout_runs() const {
  std::vector<LayoutRun> runs;
  const float lh = metrics_.line_height;
  float y = -scroll_.vertical;
  for (std::size_t i = scroll_.line; i < lines_.size(); ++i) {
    if (height_ && y >= *height_) break;
    const BufferLine& line = lines_[i];
    if (!line.layout_) break;  // not laid out: nothing below it is known either
    const auto& rows = *line.layout_;
    for (std::size_t r = 0; r < rows.size(); ++r, y += lh) {
      // Rows above the top are skipped, but y still advances past them.
      if (y + lh <= 0) continue;
      if (height_ && y >= *height_) break;
      LayoutRun run;
      run.line_i = i;
      run.text = line.text_;
      run.glyphs = rows[r].glyphs;
      run.start = rows[r].start;
      run.end = rows[r].end;
      run.last_row = r + 1 == rows.size();
      run.line_top = y;
      run.baseline = baseline_for(y, line.font_metrics_);
      run.line_w = rows[r].w;
      run.line_height = lh;
      runs.push_back(run);
    }
  }
  return runs;
}

float Buffer::first_line_width() const {
  auto runs = layout_runs();
  return runs.empty() ? 0.0f : runs.front().line_w;
}

std::optional<Cursor> Buffer::hit(float x, float y) const {
  auto runs = layout_runs();
  if (runs.empty()) return std::nullopt;
  // A point below every row falls to the last run.
  const LayoutRun* run = &runs.back();
  for (const LayoutRun& r : runs) {
    if (y < r.line_top + r.line_height) {
      run = &r;
      break;
    }
  }
  return Cursor{run->line_i, index_at(run->glyphs, run->start, run->end, run->last_row, x)};
}

float Buffer::content_height(FontSystem& fonts) {
  std::size_t rows = 0;
  // Lays out every line, not only the visible ones.
  for (std::size_t i = 0; i < lines_.size(); ++i) rows += layout_line(fonts, i).size();
  return static_cast<float>(rows) * metrics_.line_height;
}

void Buffer::scroll_by(FontSystem& fonts, float pixels) {
  if (std::isnan(pixels)) return;
  const float lh = metrics_.line_height;
  // Everything in pixels from the top of the text, then back to a line.
  float offset = scroll_.vertical + pixels;
  // The offset becomes pixels from the top of the text: the rows of every line above the scroll
  // line, plus the current offset within that line, plus the change.
  for (std::size_t i = 0; i < std::min(scroll_.line, lines_.size()); ++i) {
    offset += static_cast<float>(layout_line(fonts, i).size()) * lh;
  }
  const float total = content_height(fonts);
  // With a height the text scrolls until its end meets the bottom (total 100, height 40: at most
  // 60); without one, until the last row is at the top.
  const float max = std::fmax(0.0f, height_ ? total - *height_ : total - lh);
  offset = std::fmin(std::fmax(offset, 0.0f), max);
  Scroll s;
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    const float h = static_cast<float>(layout_line(fonts, i).size()) * lh;
    if (offset < h || i + 1 == lines_.size()) {
      s = {i, offset};
      break;
    }
    offset -= h;
  }
  set_scroll(s);
}

}  // namespace tolvan
