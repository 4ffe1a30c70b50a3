// Frame assembly: every rectangle and text area of one frame, recomputed from
// the editor's state, the lent context and the shared layout.
#include <algorithm>
#include <cmath>
#include <string>

#include "editor/config_editor.h"
#include "gfx/window_chrome.h"
#include "platform/chrome_text.h"
#include "platform/numeric.h"
#include "text/helpers.h"
#include "theme/theme.h"
#include "ui/char_advance.h"
#include "ui/scrollbar_thumb.h"

namespace tolvan {

namespace {

// The close button's hover fill: a warning red that is no theme's.
constexpr std::array<float, 4> kCloseHover = {0.78f, 0.16f, 0.16f, 1.0f};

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
  if (!line.empty() && line.back() == '\r' && line.size() < text.size()) line.remove_suffix(1);
  return line;
}

std::string right_aligned(std::size_t number, std::size_t width) {
  std::string digits = std::to_string(number);
  if (digits.size() < width) digits.insert(0, width - digits.size(), ' ');
  return digits;
}

}  // namespace

EditorFrame ConfigEditor::build_frame(const EditorContext& context) {
  FontSystem& fonts = context.font_system;
  const Theme& theme = context.theme;
  const std::string family(context.ui_font);
  redraw_pending = false;

  const EditorLayout l = layout(gutter_width(fonts, family));
  const float s = l.s;
  const float W = l.W, H = l.H, T = l.T, B = l.B, G = l.G, ox = l.ox, oy = l.oy;
  const float lh = l.line_height;

  // The document fills the text area; long lines wrap inside it.
  Buffer& doc = document.editor().buffer();
  doc.set_size(std::max(W - ox - 12.0f * s - kThumbHotWidth * s, 1.0f), std::max(B - oy, 1.0f));
  document.update_highlight(fonts, theme);
  document.editor().shape_as_needed(fonts);
  const std::vector<LayoutRun> runs = doc.layout_runs();

  // Line numbers: one per text line, none for its wrapped continuations; the
  // first visible row always gets one so the reader knows where they are.
  const std::size_t lines = std::max<std::size_t>(doc.line_count(), 1);
  const std::size_t digits = std::max<std::size_t>(std::to_string(lines).size(), 2);
  std::string numbers;
  for (std::size_t i = 0; i < runs.size(); ++i) {
    if (i > 0) numbers += '\n';
    if (i == 0 || runs[i].line_i != runs[i - 1].line_i) {
      numbers += right_aligned(runs[i].line_i + 1, digits);
    }
  }
  const float first_top = runs.empty() ? 0.0f : runs.front().line_top;
  Attrs plain;
  plain.family = family;
  gutter_buffer.set_text(numbers, plain.with_color(pack_argb(theme.dim)));
  gutter_buffer.shape_until_scroll(fonts);

  title_buffer.set_text(document.dirty ? "init.lua  ●" : "init.lua", plain);
  title_buffer.shape_until_scroll(fonts);

  const auto max_chars = static_cast<std::size_t>(
      std::max(8.0, std::trunc((static_cast<double>(W) - 24.0 * s) / (kCharAdvance * s))));
  status_buffer.set_text(truncate_with_ellipsis(first_line(status_text), max_chars), plain);
  status_buffer.shape_until_scroll(fonts);

  // Which caption button the pointer is over: 0 none, 1 minimise, 2 maximise, 3 close.
  int hover = 0;
  if (!save_prompt && pointer_y >= 0 && pointer_y < T) {
    if (pointer_x >= W - 44.0f * s) {
      hover = 3;
    } else if (pointer_x >= W - 88.0f * s) {
      hover = 2;
    } else if (pointer_x >= W - 132.0f * s) {
      hover = 1;
    }
  }

  EditorFrame frame;
  frame.width = surface_width;
  frame.height = surface_height;
  frame.clear = srgb_to_linear(theme.bg, 1.0f);
  auto& q = frame.quads;
  push(q, 0, 0, W, T, srgb_to_linear(theme.panel, 1.0f));
  push(q, 0, B, W, H - B, srgb_to_linear(theme.panel, 1.0f));
  if (hover != 0) {
    const float left = W - static_cast<float>(4 - hover) * 44.0f * s;
    push(q, left, 0, 44.0f * s, T, hover == 3 ? kCloseHover : srgb_to_linear(theme.sel, 0.3f));
  }
  const auto cursor = document.editor().cursor_position();
  if (cursor) {
    const float top = std::max(cursor->second + oy, T);
    const float bottom = std::min(cursor->second + oy + lh, B);
    if (bottom > top) push(q, G, top, W - G, bottom - top, srgb_to_linear(theme.cur_line, 1.0f));
  }
  if (const auto sel = document.editor().selection_bounds()) {
    for (const LayoutRun& run : runs) {
      const auto stretch = run.highlight(sel->first, sel->second);
      if (!stretch) continue;
      const float top = std::max(run.line_top + oy, T);
      const float bottom = std::min(run.line_top + oy + lh, B);
      if (bottom > top) {
        push(q, ox + stretch->first, top, std::max(stretch->second, 2.0f), bottom - top,
             srgb_to_linear(theme.sel, 0.45f));
      }
    }
  }
  frame.split = q.size();

  const float chrome_top = (T - 19.0f * s) / 2.0f;
  const std::uint32_t fg = pack_argb(theme.fg);
  auto& areas = frame.base_areas;
  areas.push_back({&title_buffer, 12.0f * s, chrome_top, 1, bounds(0, 0, W, T), fg});
  for (int i = 0; i < 3; ++i) {
    const float left = W - static_cast<float>(3 - i) * 44.0f * s + 17.0f * s;
    const std::uint32_t color = (i == 2 && hover == 3) ? pack_argb(theme.bg) : fg;
    areas.push_back({&caption_glyphs[static_cast<std::size_t>(i)], left, chrome_top, 1,
                     bounds(0, 0, W, T), color});
  }
  areas.push_back(
      {&gutter_buffer, 8.0f * s, first_top + oy, 1, bounds(0, T, G, B), pack_argb(theme.dim)});
  areas.push_back({&doc, ox, oy, 1, bounds(G, T, W, B), fg});
  areas.push_back({&status_buffer, 12.0f * s, B + (H - B - 19.0f * s) / 2.0f, 1, bounds(0, B, W, H),
                   pack_argb(status_is_error ? theme.conflict : theme.dim)});

  if (cursor && focused && !save_prompt && context.caret_visible) {
    const float top = std::max(cursor->second + oy, T);
    const float bottom = std::min(cursor->second + oy + lh, B);
    if (bottom > top) {
      push(q, ox + cursor->first, top, 2.0f * s, bottom - top, srgb_to_linear(theme.fg, 1.0f));
    }
  }
  if (l.thumb) {
    const bool hot = scrollbar_drag || scrollbar_thumb_hit(pointer_x, pointer_y);
    const float width = (hot ? kThumbHotWidth : kThumbWidth) * s;
    push(q, W - width, l.thumb->start, width, l.thumb->length,
         srgb_to_linear(theme.dim, hot ? 0.7f : 0.4f));
  }
  if (save_prompt) {
    prompt_buffer.set_text(prompt_question(prompt_kind, outside_change), plain);
    prompt_buffer.shape_until_scroll(fonts);
    const LayoutRect& box = l.prompt_box;
    push(q, 0, 0, W, H, srgb_to_linear(theme.fg, 0.2f));
    push(q, box.x, box.y, box.w, box.h, srgb_to_linear(theme.bg, 1.0f));
    push_rect_outline(q, box.x, box.y, box.w, box.h, std::max(s, 1.0f),
                      srgb_to_linear(theme.dim, 0.9f));
    frame.prompt_areas.push_back({&prompt_buffer, box.x + 16.0f * s, box.y + 18.0f * s, 1,
                                  bounds(box.x, box.y, box.x + box.w, box.y + box.h), fg});
    for (std::size_t i = 0; i < 3; ++i) {
      if (!prompt_button_shown(static_cast<PromptButton>(i))) continue;
      const LayoutRect& b = l.prompt_buttons[i];
      const bool hovered = b.contains(static_cast<float>(pointer_x), static_cast<float>(pointer_y));
      const float alpha = i == 0 ? (hovered ? 0.7f : 0.5f) : (hovered ? 0.3f : 0.15f);
      push(q, b.x, b.y, b.w, b.h, srgb_to_linear(theme.sel, alpha));
      const float label_w = button_labels[i].first_line_width();
      frame.prompt_areas.push_back({&button_labels[i], b.x + (b.w - label_w) / 2.0f,
                                    b.y + (28.0f * s - 19.0f * s) / 2.0f, 1,
                                    bounds(b.x, b.y, b.x + b.w, b.y + b.h), fg});
    }
  }
  push_window_border(q, W, H, std::round(std::max(theme.border_width * s, 0.0f)),
                     srgb_to_linear(theme.border, 1.0f));
  return frame;
}

}  // namespace tolvan
