/*
 * Builds one editor frame as plain lists: rectangles (quads) and text areas, each text area with
 * its buffer, position, clip bounds and colour. It first clears the redraw mark, computes the
 * layout, sizes and shapes the document, and refills the gutter, title and status buffers. Next
 * come the panels, the caption hover, the current-line band and the selection, and frame.split
 * records the count up to there. The chrome, gutter, document and status text follow as base
 * areas, then the caret, the scrollbar thumb, the optional modal prompt with its own areas, and
 * the window border last.
 */
#include "editor/editor_draw.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "editor/editor_layout.h"
#include "gfx/window_chrome.h"
#include "platform/numeric.h"
#include "platform/unicode.h"
#include "text/helpers.h"
#include "text/label_text.h"
#include "theme/theme.h"
#include "ui/char_advance.h"
#include "ui/scrollbar_thumb.h"

namespace tolvan {

namespace {

// Float-to-pixel conversion saturates instead of overflowing, so off-screen coordinates still give
// valid clip bounds.
std::int32_t bound(float v) { return saturating_cast<std::int32_t>(v); }

TextBounds bounds(float left, float top, float right, float bottom) {
  return {bound(left), bound(top), bound(right), bound(bottom)};
}

void push(std::vector<QuadInstance>& quads, float x, float y, float w, float h,
          const std::array<float, 4>& color) {
  quads.push_back(QuadInstance{{x, y, w, h}, color});
}

// The status line shows only the first line of a message.
std::string_view first_line(std::string_view text) {
  std::string_view line = text.substr(0, text.find('\n'));
  // A trailing carriage return is removed only when a newline followed it: "ab\r\ncd" gives "ab",
  // while a lone "ab\r" stays as it is.
  if (!line.empty() && line.back() == '\r' && line.size() < text.size()) line.remove_suffix(1);
  return line;
}

// Pads on the left to `width`; right_aligned(7, 3) gives "  7", and longer numbers are never cut.
std::string right_aligned(std::size_t number, std::size_t width) {
  std::string digits = std::to_string(number);
  if (digits.size() < width) digits.insert(0, width - digits.size(), ' ');
  return digits;
}

}  // namespace

EditorFrame build_editor_frame(EditorState& e, EditorText& text, const EditorContext& context) {
  FontSystem& fonts = context.font_system;
  const Theme& theme = context.theme;
  const std::string family(context.ui_font);
  // Cleared first, so a redraw requested while this frame is being built stays pending.
  e.redraw_pending = false;

  // The layout depends on the gutter width, which depends on the number of digits in the line
  // count.
  const EditorLayout l = editor_layout(e, gutter_width(e, text, fonts, family));
  const float s = l.scale;
  const float width = l.width, height = l.height, title = l.title_height,
              text_bottom = l.text_bottom, gutter = l.gutter_width, text_x = l.text_x,
              text_y = l.text_y;
  const float lh = l.line_height;

  // The document fills the text area; long lines wrap inside it, clear of the
  // scrollbar.
  Buffer& doc = e.document.edit_cursor().buffer();
  // The wrap width leaves room for the text inset and the wide (hot) thumb, so a hovered thumb
  // never covers text; both sizes are at least 1.
  doc.set_size(std::max(width - text_x - kEditorMetrics.text_inset * s - kThumbHotWidth * s, 1.0f),
               std::max(text_bottom - text_y, 1.0f));
  // Highlighting and shaping must happen before layout_runs, or the runs would describe stale
  // text.
  e.document.update_highlight(fonts, theme);
  e.document.edit_cursor().shape_as_needed(fonts);
  const std::vector<LayoutRun> runs = doc.layout_runs();

  // Line numbers: one per text line, none for its wrapped continuations; the
  // first visible row always gets one so the reader knows where they are.
  const std::size_t lines = std::max<std::size_t>(doc.line_count(), 1);
  // The gutter is at least two digits wide: 5 lines use 2 digits, 150 use 3.
  const std::size_t digits = std::max<std::size_t>(std::to_string(lines).size(), 2);
  std::string numbers;
  // One gutter row per visual run: a line wrapped over three runs gives "12", then two empty rows,
  // so numbers stay level with their text.
  for (std::size_t i = 0; i < runs.size(); ++i) {
    if (i > 0) numbers += '\n';
    if (i == 0 || runs[i].line_i != runs[i - 1].line_i) {
      numbers += right_aligned(runs[i].line_i + 1, digits);
    }
  }
  // The gutter is drawn from the first run's top, so it scrolls together with the document.
  const float first_top = runs.empty() ? 0.0f : runs.front().line_top;
  Attrs plain;
  plain.family = family;
  text.gutter_buffer.set_text(numbers, plain.with_color(pack_argb(theme.dim)));
  text.gutter_buffer.shape_until_scroll(fonts);

  text.title_buffer.set_text(e.document.dirty ? "init.lua  ●" : "init.lua", plain);
  text.title_buffer.shape_until_scroll(fonts);

  // The status line holds as many characters as fit between the chrome insets, but never fewer
  // than 8.
  const auto max_chars = static_cast<std::size_t>(std::max(
      8.0, std::trunc((static_cast<double>(width) - 2.0 * kEditorMetrics.chrome_text_inset * s) /
                      (kCharAdvance * s))));
  // A Lua error quotes the file's own text, which may hold a bidi control: shown
  // as an escape like everything from outside, and cut after the escapes.
  text.status_buffer.set_text(
      truncate_with_ellipsis(escape_for_display(first_line(e.status_text)), max_chars), plain);
  text.status_buffer.shape_until_scroll(fonts);

  // The caption button the pointer is over; none while the prompt shows.
  const CaptionBar bar = editor_caption_bar(e);
  // The pointer's y is negative while it is outside the window; the prompt blocks caption hover.
  const CaptionButton hover = !e.save_prompt && e.pointer_y >= 0
                                  ? editor_caption_at(e, e.pointer_x, e.pointer_y)
                                  : CaptionButton::None;

  EditorFrame frame;
  frame.width = e.surface_width;
  frame.height = e.surface_height;
  frame.clear = srgb_to_linear(theme.bg, 1.0f);
  auto& q = frame.quads;
  // Title bar and status bar panels; the text area shows the clear colour between them.
  push(q, 0, 0, width, title, srgb_to_linear(theme.panel, 1.0f));
  push(q, 0, text_bottom, width, height - text_bottom, srgb_to_linear(theme.panel, 1.0f));
  if (hover != CaptionButton::None) {
    const LayoutRect r = caption_button_rect(bar, hover);
    push(q, r.x, r.y, r.w, r.h,
         hover == CaptionButton::Close ? kCloseButtonHover : srgb_to_linear(theme.sel, 0.3f));
  }
  const auto cursor = e.document.edit_cursor().cursor_position();
  if (cursor) {
    // The current-line band is clipped to the text area, and a line scrolled fully out of view
    // pushes nothing.
    const float top = std::max(cursor->second + text_y, title);
    const float bottom = std::min(cursor->second + text_y + lh, text_bottom);
    if (bottom > top)
      push(q, gutter, top, width - gutter, bottom - top, srgb_to_linear(theme.cur_line, 1.0f));
  }
  if (const auto sel = e.document.edit_cursor().selection_bounds()) {
    for (const LayoutRun& run : runs) {
      const auto stretch = run.highlight(sel->first, sel->second);
      if (!stretch) continue;
      const float top = std::max(run.line_top + text_y, title);
      const float bottom = std::min(run.line_top + text_y + lh, text_bottom);
      if (bottom > top) {
        // The selection is at least 2 pixels wide, so a selection whose stretch has no width on a
        // run is still visible.
        push(q, text_x + stretch->first, top, std::max(stretch->second, 2.0f), bottom - top,
             srgb_to_linear(theme.sel, 0.45f));
      }
    }
  }
  // Quads pushed before this point and quads pushed after it are kept apart by this count.
  frame.split = q.size();

  // Chrome text is centred vertically in the title bar: (title height minus scaled chrome line
  // height) divided by two.
  const float chrome_top = (title - kEditorMetrics.chrome_line_height * s) / 2.0f;
  const std::uint32_t fg = pack_argb(theme.fg);
  auto& areas = frame.base_areas;
  areas.push_back({&text.title_buffer, kEditorMetrics.chrome_text_inset * s, chrome_top, 1,
                   bounds(0, 0, width, title), fg});
  constexpr std::array<CaptionButton, 3> kGlyphButtons = {
      CaptionButton::Minimize, CaptionButton::Maximize, CaptionButton::Close};
  for (std::size_t i = 0; i < kGlyphButtons.size(); ++i) {
    const float left = caption_button_rect(bar, kGlyphButtons[i]).x + kCaptionGlyphInset * s;
    // A hovered Close glyph takes the background colour, so it stands out on the close-hover fill.
    const std::uint32_t color =
        (kGlyphButtons[i] == CaptionButton::Close && hover == CaptionButton::Close)
            ? pack_argb(theme.bg)
            : fg;
    areas.push_back(
        {&text.caption_glyphs[i], left, chrome_top, 1, bounds(0, 0, width, title), color});
  }
  areas.push_back({&text.gutter_buffer, kEditorMetrics.gutter_padding / 2 * s, first_top + text_y,
                   1, bounds(0, title, gutter, text_bottom), pack_argb(theme.dim)});
  areas.push_back({&doc, text_x, text_y, 1, bounds(gutter, title, width, text_bottom), fg});
  areas.push_back(
      {&text.status_buffer, kEditorMetrics.chrome_text_inset * s,
       text_bottom + (height - text_bottom - kEditorMetrics.chrome_line_height * s) / 2.0f, 1,
       bounds(0, text_bottom, width, height),
       pack_argb(e.status_is_error ? theme.conflict : theme.dim)});

  // The caret shows only when the window has focus, no prompt is open and the blink phase is on.
  if (cursor && e.focused && !e.save_prompt && context.caret_visible) {
    const float top = std::max(cursor->second + text_y, title);
    const float bottom = std::min(cursor->second + text_y + lh, text_bottom);
    if (bottom > top) {
      push(q, text_x + cursor->first, top, kEditorMetrics.caret_width * s, bottom - top,
           srgb_to_linear(theme.fg, 1.0f));
    }
  }
  if (l.thumb) {
    // While dragging or hovered, the thumb is wider and more opaque.
    const bool hot = e.scrollbar_drag || editor_thumb_hit(e, e.pointer_x, e.pointer_y);
    const float thumb_w = (hot ? kThumbHotWidth : kThumbWidth) * s;
    push(q, width - thumb_w, l.thumb->start, thumb_w, l.thumb->length,
         srgb_to_linear(theme.dim, hot ? 0.7f : 0.4f));
  }
  // The prompt dims the whole window, then draws its box, outline, question and the buttons that
  // apply.
  if (e.save_prompt) {
    text.prompt_buffer.set_text(prompt_question(e.prompt_kind, e.outside_change), plain);
    text.prompt_buffer.shape_until_scroll(fonts);
    const LayoutRect& box = l.prompt_box;
    push(q, 0, 0, width, height, srgb_to_linear(theme.fg, 0.2f));
    push(q, box.x, box.y, box.w, box.h, srgb_to_linear(theme.bg, 1.0f));
    push_rect_outline(q, box.x, box.y, box.w, box.h, std::max(s, 1.0f),
                      srgb_to_linear(theme.dim, 0.9f));
    frame.prompt_areas.push_back({&text.prompt_buffer, l.prompt_text.x, l.prompt_text.y, 1,
                                  bounds(box.x, box.y, box.x + box.w, box.y + box.h), fg});
    for (std::size_t i = 0; i < 3; ++i) {
      if (!prompt_button_shown(e, static_cast<PromptButton>(i))) continue;
      const LayoutRect& b = l.prompt_buttons[i];
      const bool hovered =
          b.contains(static_cast<float>(e.pointer_x), static_cast<float>(e.pointer_y));
      // The first button is filled more strongly than the others, in both the hovered and the
      // resting state.
      const float alpha = i == 0 ? (hovered ? 0.7f : 0.5f) : (hovered ? 0.3f : 0.15f);
      push(q, b.x, b.y, b.w, b.h, srgb_to_linear(theme.sel, alpha));
      const float label_w = text.button_labels[i].first_line_width();
      // Labels are centred horizontally by their first-line width and vertically by the chrome
      // line height.
      frame.prompt_areas.push_back({&text.button_labels[i], b.x + (b.w - label_w) / 2.0f,
                                    b.y + (b.h - kEditorMetrics.chrome_line_height * s) / 2.0f, 1,
                                    bounds(b.x, b.y, b.x + b.w, b.y + b.h), fg});
    }
  }
  // The border width is scaled, kept non-negative and rounded to whole pixels; it is pushed last
  // so it lies over everything else.
  push_window_border(q, width, height, std::round(std::max(theme.border_width * s, 0.0f)),
                     srgb_to_linear(theme.border, 1.0f));
  return frame;
}

}  // namespace tolvan
