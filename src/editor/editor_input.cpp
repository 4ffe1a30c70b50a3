/*
 * Turns window events into changes of the editor state. handle_editor_event sends each event kind
 * to a helper and then requests a redraw for every event it acts on. Key presses go first to the
 * save prompt while it shows, then to the key chords when alt, control or super is held, then to
 * typed text or named keys. Pointer presses use the layout to reach the prompt buttons, the
 * caption buttons, the thumb or the text. The selecting and scrollbar_drag flags set on a press
 * steer later pointer moves until the left button is released.
 */
#include "editor/editor_input.h"

#include <chrono>
#include <cmath>
#include <cstdint>
#include <optional>
#include <variant>

#include "editor/editor_actions.h"
#include "editor/editor_layout.h"
#include "platform/numeric.h"
#include "platform/shell/key_char.h"
#include "platform/shell/window.h"
#include "text/helpers.h"
#include "ui/key_motion.h"
#include "ui/wheel_notch.h"
#include "ui/window_border.h"

namespace tolvan {
namespace {

// Converts a pointer offset in px to the int32 the document's actions take.
std::int32_t px(double v) { return saturating_cast<std::int32_t>(v); }

// Copy and Cut do nothing when copy_selection gives no text. Without a clipboard, Cut still
// deletes the selection. Paste replaces the selection with the clipboard text after turning \r\n
// into \n. Save returns its outcome, and every other chord returns Nothing.
EditorOutcome run_chord(EditorState& e, const EditorContext& context, KeyAction action) {
  FontSystem& fonts = context.font_system;
  Document& document = e.document;
  switch (action) {
    case KeyAction::SelectAll:
      document.select_all();
      break;
    case KeyAction::Copy:
    case KeyAction::Cut: {
      const auto text = document.edit_cursor().copy_selection();
      if (!text) break;
      if (context.clipboard) context.clipboard->set_text(*text);
      if (action == KeyAction::Cut) document.delete_selection(fonts);
      break;
    }
    case KeyAction::Paste: {
      if (!context.clipboard) break;
      const auto text = context.clipboard->get_text();
      if (!text) break;
      document.delete_selection(fonts);
      document.insert_text(fonts, normalize_newlines(*text));
      break;
    }
    case KeyAction::Save:
      return save_editor_document(e, EditorOutcome::Saved);
    case KeyAction::Undo:
      document.undo(fonts);
      break;
    case KeyAction::Redo:
      document.redo(fonts);
      break;
    case KeyAction::OpenFolder:
    case KeyAction::CloseTab:
    case KeyAction::None:
      break;
  }
  return EditorOutcome::Nothing;
}

void named_key(EditorState& e, FontSystem& fonts, NamedKey key) {
  Document& document = e.document;
  const Modifiers mods{e.modifiers};
  const bool ctrlish = mods.control() || mods.super();
  const bool shift = mods.shift();
  // Keys that key_motion maps to a motion move the caret, extending the selection while shift is
  // held; other keys fall to the switch below.
  if (const std::optional<Motion> motion = key_motion(key, ctrlish)) {
    document.motion(fonts, *motion, shift);
    return;
  }
  switch (key) {
    case NamedKey::Enter:
      // Enter and Space replace any selection first, while Tab indents or, with shift, unindents
      // without deleting it.
      document.delete_selection(fonts);
      document.apply_action(fonts, Action::enter());
      break;
    case NamedKey::Tab:
      document.apply_action(fonts, shift ? Action::unindent() : Action::indent());
      break;
    case NamedKey::Space:
      document.delete_selection(fonts);
      document.insert_text(fonts, " ");
      break;
    // Only the document has pages; the Git window's inputs do not.
    case NamedKey::PageUp:
      document.motion(fonts, Motion::PageUp, shift);
      break;
    case NamedKey::PageDown:
      document.motion(fonts, Motion::PageDown, shift);
      break;
    case NamedKey::Backspace:
      // Backspace and Delete remove only the selection when there is one; the character action
      // runs only when delete_selection reports that nothing was deleted.
      if (!document.delete_selection(fonts)) document.apply_action(fonts, Action::backspace());
      break;
    case NamedKey::Delete:
      if (!document.delete_selection(fonts)) document.apply_action(fonts, Action::del());
      break;
    case NamedKey::Escape:
      document.apply_action(fonts, Action::escape());
      break;
    default:
      break;
  }
}

EditorOutcome key_pressed(EditorState& e, const EditorContext& context, const KeyEvent& key) {
  FontSystem& fonts = context.font_system;
  // While the prompt shows, only Escape (Cancel) and Enter (Save) act. Every other key is
  // swallowed, so the document cannot change under the prompt.
  if (e.save_prompt) {
    if (key.logical_key.is(NamedKey::Escape)) return answer_save_prompt(e, PromptButton::Cancel);
    if (key.logical_key.is(NamedKey::Enter)) return answer_save_prompt(e, PromptButton::Save);
    return EditorOutcome::Nothing;
  }
  const Modifiers mods{e.modifiers};
  const bool ctrlish = mods.control() || mods.super();
  // Chords are looked up only with alt, control or super held. A chord that maps to None falls
  // through, so the key may still be typed or act as a named key.
  if (mods.alt() || ctrlish) {
    if (const auto c = key_char(key)) {
      const KeyAction action =
          lookup_key_chord(context.key_chords, *c, ctrlish, mods.shift(), mods.alt());
      if (action != KeyAction::None) return run_chord(e, context, action);
    }
  }
  if (key.logical_key.kind != Key::Kind::Named) {
    // Character keys insert their text unless control or super is held without alt. Control
    // characters are stripped, and if none of the text remains nothing is inserted.
    if (!key.text || (ctrlish && !mods.alt())) return EditorOutcome::Nothing;
    const std::string text = strip_control_chars(*key.text);
    if (text.empty()) return EditorOutcome::Nothing;
    e.document.delete_selection(fonts);
    e.document.insert_text(fonts, text);
    return EditorOutcome::Nothing;
  }
  named_key(e, fonts, key.logical_key.named);
  return EditorOutcome::Nothing;
}

void pointer_moved(EditorState& e, EditorText& text, const EditorContext& context, double x,
                   double y) {
  FontSystem& fonts = context.font_system;
  e.pointer_x = x;
  e.pointer_y = y;
  // While the thumb is dragged, the scroll follows the pointer minus the grab offset recorded on
  // press, so the thumb keeps its place under the pointer. A zero gutter suffices because the
  // thumb's place does not depend on it. The buffer is then reshaped up to the new scroll.
  if (e.scrollbar_drag) {
    const EditorLayout l = editor_layout(e, 0);
    if (l.thumb) {
      set_scroll_px(e.document.edit_cursor(),
                    scroll_at_thumb(l.title_height, l.track, l.content_height, l.thumb->length,
                                    static_cast<float>(y) - e.scrollbar_grab));
      e.document.edit_cursor().buffer().shape_until_scroll(fonts);
    }
    return;
  }
  // A drag that began with a press in the text extends the selection. The real gutter width is
  // needed because text_x depends on it, and the pointer is passed relative to the text's origin.
  if (e.selecting) {
    const EditorLayout l = editor_layout(e, gutter_width(e, text, fonts, context.ui_font));
    e.document.apply_action(fonts, Action::drag(px(x - l.text_x), px(y - l.text_y)));
    return;
  }
  // Otherwise only the pointer's shape changes, and without a window nothing is set.
  if (e.window) e.window->set_cursor(editor_cursor_at(e, x, y));
}

// The wheel is ignored under the prompt. dy is negated and scaled to px: at scale 2 one notch of
// dy 1 gives -(kLinesPerWheelNotch × 22 × 2), that is, kLinesPerWheelNotch lines of 44 px.
void wheel(EditorState& e, FontSystem& fonts, float dy) {
  if (e.save_prompt) return;
  e.document.apply_action(
      fonts, Action::scroll(-dy * kLinesPerWheelNotch * kEditorMetrics.line_height * e.scale));
}

EditorOutcome mouse_press(EditorState& e, EditorText& text, const EditorContext& context) {
  FontSystem& fonts = context.font_system;
  const double x = e.pointer_x;
  const double y = e.pointer_y;
  // The double-press test compares against the previous press before this one replaces it. Every
  // press becomes the new previous press, even one that ends on the prompt or the title bar.
  const bool double_press =
      e.last_press && is_double_press(context.now, x, y, e.scale, *e.last_press);
  e.last_press = PreviousPress{context.now, x, y};

  // Under the prompt a press only answers a shown button, and each rectangle's index is its
  // PromptButton value. A hidden Don't save is skipped; its rectangle, which Save then shares,
  // answers Save at i = 0.
  if (e.save_prompt) {
    const EditorLayout l = editor_layout(e, 0);
    for (std::size_t i = 0; i < l.prompt_buttons.size(); ++i) {
      const auto button = static_cast<PromptButton>(i);
      if (prompt_button_shown(e, button) &&
          l.prompt_buttons[i].contains(static_cast<float>(x), static_cast<float>(y))) {
        return answer_save_prompt(e, button);
      }
    }
    return EditorOutcome::Nothing;
  }

  // A zero gutter suffices for the border, the title bar and the thumb.
  const EditorLayout bare = editor_layout(e, 0);
  // The border and the free title bar belong to the system: the window's hit
  // test hands such presses to it, so one reaching here starts nothing else.
  if (hit_resize_border(e.maximized, static_cast<float>(x), static_cast<float>(y), bare.scale,
                        e.surface_width, e.surface_height) &&
      !editor_thumb_hit(e, x, y)) {
    return EditorOutcome::Nothing;
  }
  // Maximize flips the stored flag at once as well as asking the window; a later Resized event
  // reads the window's own state back.
  if (y < bare.title_height) {
    switch (editor_caption_at(e, x, y)) {
      case CaptionButton::Close:
        return request_editor_close(e, EditorOutcome::Close);
      case CaptionButton::Maximize:
        if (e.window) e.window->set_maximized(!e.maximized);
        e.maximized = !e.maximized;
        break;
      case CaptionButton::Minimize:
        if (e.window) e.window->set_minimized(true);
        break;
      case CaptionButton::Config:  // the editor has none
      case CaptionButton::None:
        break;
    }
    return EditorOutcome::Nothing;
  }
  // The grab keeps the pointer's offset from the thumb's start so the drag in pointer_moved moves
  // the thumb without a jump. thumb is set whenever editor_thumb_hit passes.
  if (editor_thumb_hit(e, x, y)) {
    e.scrollbar_drag = true;
    e.scrollbar_grab = static_cast<float>(y) - bare.thumb->start;
    return EditorOutcome::Nothing;
  }
  // Only presses strictly between the title bar and the status bar reach the text, and they start
  // a selection drag.
  if (y > bare.title_height && y < bare.text_bottom) {
    const EditorLayout l = editor_layout(e, gutter_width(e, text, fonts, context.ui_font));
    e.document.close_group();
    const std::int32_t cx = px(x - l.text_x);
    const std::int32_t cy = px(y - l.text_y);
    e.document.apply_action(fonts,
                            double_press ? Action::double_click(cx, cy) : Action::click(cx, cy));
    e.selecting = true;
  }
  return EditorOutcome::Nothing;
}

}  // namespace

// A \r is dropped only when a \n follows, so "a\r\nb" becomes "a\nb" while "a\rb" stays. The
// output never grows, so the input's size is reserved.
std::string normalize_newlines(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    out.push_back(text[i]);
  }
  return out;
}

EditorOutcome handle_editor_event(EditorState& e, EditorText& text, const EditorContext& context,
                                  const WindowEvent& event) {
  FontSystem& fonts = context.font_system;
  EditorOutcome outcome = EditorOutcome::Nothing;
  if (const auto* r = std::get_if<Resized>(&event)) {
    if (e.window) e.maximized = e.window->is_maximized();
    // Sizes are held at least 1, so the layout never sees a zero surface.
    e.surface_width = std::max<std::uint32_t>(r->width, 1);
    e.surface_height = std::max<std::uint32_t>(r->height, 1);
    // The GL surface takes its size from each frame; nothing to reconfigure.
  } else if (std::holds_alternative<CloseRequested>(event)) {
    outcome = request_editor_close(e, EditorOutcome::Close);
  } else if (const auto* f = std::get_if<Focused>(&event)) {
    e.focused = f->gained;
    // Only regaining focus runs check_editor_disk.
    if (f->gained) check_editor_disk(e, fonts);
  } else if (const auto* k = std::get_if<KeyboardInput>(&event)) {
    // Key releases return before the redraw request.
    if (!k->event.pressed) return EditorOutcome::Nothing;
    outcome = key_pressed(e, context, k->event);
  } else if (const auto* m = std::get_if<ModifiersChanged>(&event)) {
    e.modifiers = m->modifiers.bits;
  } else if (const auto* c = std::get_if<CursorMoved>(&event)) {
    pointer_moved(e, text, context, c->x, c->y);
  } else if (const auto* w = std::get_if<MouseWheel>(&event)) {
    wheel(e, fonts, w->dy);
  } else if (const auto* b = std::get_if<MouseInput>(&event)) {
    // Only the left button counts; releasing it ends both the text drag and the thumb drag.
    if (b->button != MouseButton::Left) return EditorOutcome::Nothing;
    if (b->pressed) {
      outcome = mouse_press(e, text, context);
    } else {
      e.selecting = false;
      e.scrollbar_drag = false;
    }
  } else if (const auto* h = std::get_if<HitTestPress>(&event)) {
    // The system took this press for a move or resize; it still becomes the
    // previous press of the double-press test.
    e.pointer_x = h->x;
    e.pointer_y = h->y;
    e.last_press = PreviousPress{context.now, h->x, h->y};
  } else if (const auto* s = std::get_if<ScaleFactorChanged>(&event)) {
    set_editor_scale(e, text, fonts, static_cast<float>(s->scale));
  } else {
    // Unlisted events return without a redraw.
    return EditorOutcome::Nothing;
  }
  // Asks the window at most once until the pending mark is cleared.
  request_redraw(e);
  return outcome;
}

}  // namespace tolvan
