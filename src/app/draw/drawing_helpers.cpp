/*
 * Turns plain state into drawable pieces for the Git window. The spinner and text-selection
 * routines append quads to a quad list the caller owns. The span helpers turn diff text and
 * changed-file lists into coloured TextSpan lines, and set_buffer_spans shapes those lines into a
 * Buffer. Each function reads only its arguments and appends or returns its result, so a frame may
 * call them in any order. Each span ends in its own '\n', so span N becomes line N of the shaped
 * buffer.
 */
#include "app/draw/drawing_helpers.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <numbers>

#include "app/layout/git_window_metrics.h"
#include "git/diff_lines.h"
#include "platform/unicode.h"
#include "text/label_text.h"

namespace tolvan {

void push_spinner(std::vector<QuadInstance>& quads, float cx, float cy, float radius, Instant start,
                  Instant now, Rgb colour) {
  const double elapsed = std::chrono::duration<double>(now - start).count();
  const double turns = elapsed * 1.1;
  const double phase = turns - std::trunc(turns);
  const std::array<float, 4> linear = srgb_to_linear(colour, 1.0f);
  // Dots grow with the radius but never get smaller than 2 px, so a very small spinner still
  // shows.
  const float dot = std::max(2.0f, 0.34f * radius);
  for (int k = 0; k < 8; ++k) {
    // The angle grows with k. With y pointing down on screen, a higher k lies clockwise, and the
    // bright dot moves that way as the phase rises.
    const double angle = k * std::numbers::pi / 4.0;
    const float x = cx + radius * static_cast<float>(std::cos(angle));
    const float y = cy + radius * static_cast<float>(std::sin(angle));
    // Adding 1 keeps lag positive, so trunc leaves its fraction g in [0,1), which is how far dot k
    // sits ahead of the phase. With phase 0.2, dot 2 gets g = 0.05 and alpha about 0.96. Dot 3
    // gets g = 0.175 and alpha about 0.85. Dot 1 gets g = 0.925 and alpha about 0.21.
    const double lag = k / 8.0 - phase + 1.0;
    const double g = lag - std::trunc(lag);
    std::array<float, 4> c = linear;
    c[3] = static_cast<float>(0.15 + 0.85 * (1.0 - g));
    quads.push_back(QuadInstance{{x - dot / 2, y - dot / 2, dot, dot}, c});
  }
}

void push_text_selection(std::vector<QuadInstance>& quads, const TextField& field, float clip_top,
                         float clip_height, float origin_x, float origin_y, Rgb caret_colour,
                         Rgb selection_colour, float scale, bool draw_caret) {
  const float y0 = clip_top;
  const float y1 = clip_top + clip_height;
  const Buffer& buffer = field.buffer();
  const float line_height = buffer.metrics().line_height;
  // selection_bounds yields nothing when no text is selected, and then only the caret can be
  // drawn. For each layout run, highlight gives the x offset and width of its selected stretch, or
  // nothing when the selection misses that run.
  if (const auto sel = field.edit_cursor().selection_bounds()) {
    const std::array<float, 4> wash = srgb_to_linear(selection_colour, 0.45f);
    for (const LayoutRun& run : buffer.layout_runs()) {
      const auto stretch = run.highlight(sel->first, sel->second);
      if (!stretch) continue;
      const float top = origin_y + run.line_top;
      // The row is cut to the clip band. A row wholly above or below the band gives a >= b and
      // pushes nothing.
      const float a = std::max(y0, top);
      const float b = std::min(y1, top + run.line_height);
      if (a < b) {
        quads.push_back(QuadInstance{
            {origin_x + stretch->first, a, std::max(stretch->second, 2.0f), b - a}, wash});
      }
    }
  }
  if (!draw_caret) return;
  const auto cursor = field.edit_cursor().cursor_position();
  if (!cursor) return;
  // cursor_position gives the caret's x and its line top, relative to the text origin. The caret
  // is one buffer line high and is cut to the same band as the wash.
  const float top = origin_y + cursor->second;
  const float a = std::max(y0, top);
  const float b = std::min(y1, top + line_height);
  if (b > a) {
    quads.push_back(
        QuadInstance{{origin_x + cursor->first, a, kGitMetrics.caret_width * scale, b - a},
                     srgb_to_linear(caret_colour, 1.0f)});
  }
}

void set_buffer_spans(Buffer& buffer, FontSystem& fonts, std::span<const TextSpan> spans,
                      std::string_view family) {
  Attrs defaults;
  defaults.family = std::string(family);
  std::vector<RichSpan> rich;
  rich.reserve(spans.size());
  // Names from git keep their bytes until here; what is drawn is valid UTF-8.
  std::vector<std::string> repaired;
  // The reserve matters because rich holds string_views into repaired. A push_back that
  // reallocated could move short strings' characters and leave those views dangling. With room for
  // one entry per span, the vector never reallocates.
  repaired.reserve(spans.size());
  for (const TextSpan& span : spans) {
    const bool valid = is_valid_utf8(span.text);
    if (!valid) repaired.push_back(utf8_lossy(span.text));
    rich.push_back({valid ? std::string_view(span.text) : std::string_view(repaired.back()),
                    defaults.with_color(span.color)});
  }
  buffer.set_rich_text(rich, defaults);
  buffer.shape_until_scroll(fonts);
}

TextSpan diff_line_color(std::string_view line, const DiffColours& colours) {
  static constexpr std::array<std::string_view, 8> kHeaders = {
      "+++", "---", "diff ", "index ", "new file", "deleted file", "similarity ", "rename "};
  // The checks run in order and the first match wins. "+++ b/x" and "--- a/x" hit the header list
  // before the single '+' and '-' tests, and "@@ -1 +1 @@" is a hunk. A line that matches none,
  // such as a context line starting with a space, keeps the other colour.
  std::uint32_t colour = colours.other;
  if (std::any_of(kHeaders.begin(), kHeaders.end(),
                  [&](std::string_view h) { return line.starts_with(h); })) {
    colour = colours.header;
  } else if (line.starts_with("…")) {
    colour = colours.header;  // the pane's own note where it left text out
  } else if (line.starts_with("@@")) {
    colour = colours.hunk;
  } else if (line.starts_with('+')) {
    colour = colours.added;
  } else if (line.starts_with('-')) {
    colour = colours.removed;
  }
  // File text is shown as everything from outside is, so a hidden bidi control or
  // zero-width character in a change is there to see; its tabs keep their stops.
  std::string text = escape_for_display(line, {.keep_tabs = true});
  // The appended line feed makes each span one buffer line, so the spans from collect_diff_lines
  // stack as rows.
  text += '\n';
  return TextSpan{std::move(text), colour};
}

std::vector<TextSpan> collect_diff_lines(std::string_view diff, std::size_t skip, std::size_t take,
                                         const DiffColours& colours) {
  std::vector<TextSpan> spans;
  std::size_t index = 0;
  std::size_t pos = 0;
  std::string_view line;
  while (spans.size() < take && next_diff_line(diff, pos, line)) {
    if (index >= skip) spans.push_back(diff_line_color(line, colours));
    ++index;
  }
  return spans;
}

TextSpan panel_row_labels(const ChangedFile& file, std::span<const std::string> conflicted,
                          std::uint32_t conflict_colour, std::uint32_t normal_colour,
                          std::size_t max_chars) {
  std::string label;
  // The status code is written as UTF-8 before the two-space gap.
  append_utf8(label, file.code);
  label += "  ";
  // One row per name: a line feed in a name must not push later labels below
  // the rows that are pressed for them.
  label += escape_for_display(file.path);
  // Truncation runs on the escaped label, so each escape counts toward max_chars at its drawn
  // length.
  std::string text = truncate_with_ellipsis(label, max_chars);
  text += '\n';
  // The conflict test compares each entry of conflicted with the raw path, not the escaped one.
  const bool conflict =
      std::find(conflicted.begin(), conflicted.end(), file.path) != conflicted.end();
  return TextSpan{std::move(text), conflict ? conflict_colour : normal_colour};
}

std::vector<TextSpan> collect_panel_row_labels(std::span<const ChangedFile> files,
                                               std::span<const std::string> conflicted,
                                               std::uint32_t conflict_colour,
                                               std::uint32_t normal_colour, std::size_t max_chars) {
  std::vector<TextSpan> spans;
  spans.reserve(files.size());
  for (const ChangedFile& f : files)
    spans.push_back(panel_row_labels(f, conflicted, conflict_colour, normal_colour, max_chars));
  return spans;
}

std::vector<SelectedRow> selected_rows(std::span<const ChangedFile> files,
                                       const FileSelection& selection) {
  std::vector<SelectedRow> rows;
  // Each file's path is found in selection.paths by a linear search, so the cost is files times
  // selected paths. Selected paths that are not in files give no row.
  for (std::size_t i = 0; i < files.size(); ++i) {
    const std::string& path = files[i].path;
    if (std::find(selection.paths.begin(), selection.paths.end(), path) != selection.paths.end())
      rows.push_back({i, path == selection.focus});
  }
  return rows;
}

}  // namespace tolvan
