/*
 * Works out the editor's rectangles in physical px from the state and a gutter width, then answers
 * point queries against them. The caption button, thumb, hit-test and cursor queries rebuild the
 * layout with a zero gutter, since none of their rectangles depend on it.
 */
#include "editor/editor_layout.h"

#include <algorithm>
#include <cmath>

#include "ui/window_border.h"

namespace tolvan {
// Every size is a logical metric times the scale, and the title bar is rounded to whole px.
// text_bottom never rises above the title bar, and track stays at least 1. For example, at scale
// 1.5 in a window 600 px tall, the title is 45, the status bar 36, text_bottom 564 and track 519.
EditorLayout editor_layout(const EditorState& e, float gutter_width) {
  EditorLayout l;
  const float s = e.scale;
  l.scale = s;
  l.width = static_cast<float>(e.surface_width);
  l.height = static_cast<float>(e.surface_height);
  l.title_height = std::round(e.title_bar_height * s);
  l.text_bottom =
      std::max(l.title_height, l.height - std::round(kEditorMetrics.status_bar_height * s));
  l.gutter_width = gutter_width;
  l.text_x = gutter_width + kEditorMetrics.text_inset * s;
  l.text_y = l.title_height + kEditorMetrics.text_top * s;
  l.line_height = kEditorMetrics.line_height * s;
  l.track = std::max(l.text_bottom - l.title_height, 1.0f);
  l.content_height =
      static_cast<float>(e.document.edit_cursor().buffer().line_count()) * l.line_height;
  l.thumb =
      scrollbar_thumb(l.title_height, l.track, l.content_height, e.document.scroll_offset(), s);
  const EditorMetrics& M = kEditorMetrics;
  LayoutRect& box = l.prompt_box;
  // The prompt box is at most the surface's width and is centred, never placed left of or above 0.
  box.w = std::min(M.prompt_width * s, l.width);
  box.h = M.prompt_height * s;
  box.x = std::max((l.width - box.w) / 2.0f, 0.0f);
  box.y = std::max((l.height - box.h) / 2.0f, 0.0f);
  l.prompt_text = {box.x + M.prompt_padding * s, box.y + M.prompt_text_top * s};
  const float button_w = M.prompt_button_width * s;
  const float button_h = M.prompt_button_height * s;
  // The buttons sit in one row at the box's bottom right. Cancel is rightmost, and each lower
  // index is one step (gap plus width) further left. For example, at scale 1 in an 800 px window,
  // box x is 210, Cancel is at 474, the step is 108, Save is at 258 and Don't save at 366.
  const float top = box.y + box.h - M.prompt_padding * s - button_h;
  const float cancel = box.x + box.w - M.prompt_padding * s - button_w;
  const float step = M.prompt_button_gap * s + button_w;
  for (std::size_t i = 0; i < 3; ++i)
    l.prompt_buttons[i] = {cancel - static_cast<float>(2 - i) * step, top, button_w, button_h};
  // Without Don't save, Save stands next to Cancel.
  if (!prompt_button_shown(e, PromptButton::DontSave)) {
    const auto save = static_cast<std::size_t>(PromptButton::Save);
    const auto dont_save = static_cast<std::size_t>(PromptButton::DontSave);
    l.prompt_buttons[save] = l.prompt_buttons[dont_save];
  }
  return l;
}

CaptionBar editor_caption_bar(const EditorState& e) {
  const EditorLayout l = editor_layout(e, 0);
  return {l.width, l.title_height, l.scale, false};
}

CaptionButton editor_caption_at(const EditorState& e, double x, double y) {
  return hit_caption_button(editor_caption_bar(e), static_cast<float>(x), static_cast<float>(y));
}

bool editor_thumb_hit(const EditorState& e, double x, double y) {
  const EditorLayout l = editor_layout(e, 0);
  // The hot band is measured from the surface's right edge, kThumbHotWidth wide when scaled. Both
  // ends of the thumb count as hits.
  if (!l.thumb || x < l.width - kThumbHotWidth * l.scale) return false;
  return y >= l.thumb->start && y <= l.thumb->start + l.thumb->length;
}

HitTestResult editor_hit_test(const EditorState& e, double x, double y) {
  // While the prompt shows, every press goes to the program, which ignores all
  // but the prompt's buttons.
  if (e.save_prompt) return HitTestResult::normal();
  const EditorLayout l = editor_layout(e, 0);
  const auto dir = hit_resize_border(e.maximized, static_cast<float>(x), static_cast<float>(y),
                                     l.scale, e.surface_width, e.surface_height);
  // The thumb wins over the resize border, so it can still be grabbed at the window's edge. The
  // move area stops where the caption buttons begin.
  if (dir && !editor_thumb_hit(e, x, y)) return HitTestResult::resize(*dir);
  if (y < l.title_height && x < caption_buttons_left(editor_caption_bar(e)))
    return HitTestResult::move();
  return HitTestResult::normal();
}

CursorIcon editor_cursor_at(const EditorState& e, double x, double y) {
  const EditorLayout l = editor_layout(e, 0);
  const auto dir = hit_resize_border(e.maximized, static_cast<float>(x), static_cast<float>(y),
                                     l.scale, e.surface_width, e.surface_height);
  if (dir) return resize_cursor(*dir);
  // The resize arrows are checked first, so they show on the border even under the prompt. The
  // text cursor shows only between the title and status bars.
  if (y > l.title_height && y < l.text_bottom && !e.save_prompt)
    return editor_thumb_hit(e, x, y) ? CursorIcon::Default : CursorIcon::Text;
  return CursorIcon::Default;
}

}  // namespace tolvan
