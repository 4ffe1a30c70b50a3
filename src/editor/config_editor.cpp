#include "editor/config_editor.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <utility>

#include "editor/editor_gpu.h"
#include "gfx/render_pass.h"
#include "gfx/window_chrome.h"
#include "gfx/window_icon.h"
#include "platform/chrome_text.h"
#include "platform/numeric.h"
#include "platform/shell/window_placement.h"
#include "text/helpers.h"
#include "theme/theme.h"
#include "ui/key_motion.h"

namespace tolvan {

namespace {

constexpr std::array<const char*, 3> kCaptionGlyphs = {"–", "□", "✕"};
constexpr std::array<const char*, 3> kButtonLabels = {"Save", "Don't save", "Cancel"};
constexpr const char* kPromptText = "Save your changes to init.lua?";
constexpr const char* kReadyStatus = "Ctrl+S saves and applies";

// The document's text and its line numbers; the chrome's texts are smaller.
Metrics document_metrics(float s) { return {15.0f * s, 22.0f * s}; }
Metrics chrome_metrics(float s) { return {13.0f * s, 19.0f * s}; }

Attrs family_attrs(std::string_view family) {
  Attrs a;
  a.family = std::string(family);
  return a;
}

void set_shaped(FontSystem& fonts, Buffer& buffer, std::string_view text, const Attrs& attrs) {
  buffer.set_text(text, attrs);
  buffer.shape_until_scroll(fonts);
}

[[noreturn]] void fatal(const std::string& what) {
  std::fprintf(stderr, "tolvan: %s\n", what.c_str());
  std::fflush(stderr);
  std::exit(1);
}

std::int32_t px(double v) { return saturating_cast<std::int32_t>(v); }

}  // namespace

std::string_view outside_change_notice(DiskChange change) {
  switch (change) {
    case DiskChange::None:
      break;
    case DiskChange::Changed:
      return "init.lua changed on disk; saving will overwrite it";
    case DiskChange::Deleted:
      return "init.lua deleted on disk; saving will write it again";
  }
  return {};
}

std::string_view prompt_question(PromptKind kind, DiskChange change) {
  if (kind == PromptKind::UnsavedChanges) return kPromptText;
  return change == DiskChange::Deleted ? "init.lua deleted on disk. Save it again?"
                                       : "init.lua changed on disk. Overwrite it?";
}

WindowAttributes config_editor_window_attributes(WindowAttributes base,
                                                 const std::optional<WindowState>& stored) {
  base.title = "tolvan - init.lua";
  base.decorations = false;
  base.resizable = true;
  if (stored) {
    base.inner_size = std::pair<double, double>{std::max<double>(stored->w, 320),
                                                std::max<double>(stored->h, 200)};
    base.position = PhysicalPosition{stored->x, stored->y};
  } else {
    base.inner_size = std::pair<double, double>{640, 720};
    base.position.reset();
  }
  return base;
}

std::string normalize_newlines(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    out.push_back(text[i]);
  }
  return out;
}

std::unique_ptr<ConfigEditor> ConfigEditor::open(ActiveEventLoop& loop,
                                                 const EditorContext& context,
                                                 const std::filesystem::path& path,
                                                 const std::optional<WindowState>& stored) {
  CreatedWindow created = loop.create_window(fit_to_displays(
      config_editor_window_attributes(window_attributes_with_icons(WindowAttributes{}), stored),
      loop.scale_factor(), loop.usable_display_areas()));
  if (!created.window) fatal("failed to create the configuration editor window: " + created.error);
  std::unique_ptr<EditorGpu> gpu;
  auto* sdl_window = static_cast<SDL_Window*>(created.window->native_handle());
  if (sdl_window && context.gl) {
    if (!context.gl->make_current(sdl_window)) {
      fatal(std::string("failed to create the configuration editor's surface: ") + SDL_GetError());
    }
    std::string error;
    gpu = create_editor_gpu(error);
    if (!gpu) fatal("failed to create the configuration editor's renderer: " + error);
    gpu->surface.emplace(sdl_window);
  }
  auto editor = std::make_unique<ConfigEditor>(context, std::move(created.window), path);
  editor->gpu_ = std::move(gpu);
  return editor;
}

ConfigEditor::ConfigEditor(const EditorContext& context, std::unique_ptr<Window> window,
                           const std::filesystem::path& path)
    : document(context.font_system, 15.0f * static_cast<float>(window->scale_factor()),
               22.0f * static_cast<float>(window->scale_factor()), path,
               std::string(context.ui_font)),
      window_(std::move(window)) {
  FontSystem& fonts = context.font_system;
  const PhysicalSize size = window_->inner_size();
  surface_width = std::max<std::uint32_t>(size.width, 1);
  surface_height = std::max<std::uint32_t>(size.height, 1);
  title_bar_height = context.title_bar_height;
  set_scale(fonts, static_cast<float>(window_->scale_factor()));
  note_read_only();
  set_static_texts(fonts, context.ui_font);
  install_hit_test();
}

ConfigEditor::~ConfigEditor() {
  // The callback points at this editor: the shell must never call into a
  // destroyed one.
  if (window_) window_->set_hit_test(nullptr);
}

void ConfigEditor::install_hit_test() {
  window_->set_hit_test([this](double x, double y) { return hit_test(x, y); });
}

void ConfigEditor::note_read_only() {
  const std::string notice = "init.lua " + document.read_only_reason();
  if (document.read_only()) {
    status_text = notice;
    status_is_error = true;
    read_only_notice_ = notice;
  } else if (read_only_notice_ && status_text == *read_only_notice_) {
    // The file has become editable again: a notice saying otherwise would mislead.
    status_text = kReadyStatus;
    status_is_error = false;
    read_only_notice_.reset();
  }
}

void ConfigEditor::reload(FontSystem& fonts) {
  document.load(fonts);
  // The text is the file's now: there is no outside change left to overwrite.
  note_outside_change(DiskChange::None);
  if (save_prompt && prompt_kind == PromptKind::OutsideChange) {
    save_prompt.reset();
    prompt_kind = PromptKind::UnsavedChanges;
  }
  note_read_only();
  request_redraw();
}

void ConfigEditor::check_disk(FontSystem& fonts) {
  if (document.should_reload()) {
    reload(fonts);
  } else if (document.dirty) {
    note_outside_change(document.disk_change());
  }
}

void ConfigEditor::note_outside_change(DiskChange change) {
  const std::string_view shown = outside_change_notice(outside_change);
  const bool showing = !shown.empty() && status_text == shown;
  outside_change = change;
  if (change == DiskChange::None) {
    if (showing) {
      status_text = kReadyStatus;
      status_is_error = false;
      request_redraw();
    }
    return;
  }
  // A failed save's message stays until a save succeeds; the next save still
  // asks before it replaces the changed file.
  if (save_failed) return;
  status_text = std::string(outside_change_notice(change));
  status_is_error = true;
  request_redraw();
}

void ConfigEditor::set_scale(FontSystem& fonts, float s) {
  scale = s;
  Buffer& doc = document.editor().buffer();
  doc.set_metrics(document_metrics(s));
  doc.set_tab_width(2);
  doc.shape_until_scroll(fonts);
  gutter_buffer.set_metrics(document_metrics(s));
  for (Buffer* b : {&title_buffer, &status_buffer, &prompt_buffer})
    b->set_metrics(chrome_metrics(s));
  for (Buffer& b : caption_glyphs) b.set_metrics(chrome_metrics(s));
  for (Buffer& b : button_labels) b.set_metrics(chrome_metrics(s));
}

void ConfigEditor::set_static_texts(FontSystem& fonts, std::string_view family) {
  const Attrs attrs = family_attrs(family);
  for (std::size_t i = 0; i < caption_glyphs.size(); ++i) {
    set_shaped(fonts, caption_glyphs[i], kCaptionGlyphs[i], attrs);
  }
  set_shaped(fonts, prompt_buffer, kPromptText, attrs);
  for (std::size_t i = 0; i < button_labels.size(); ++i) {
    set_shaped(fonts, button_labels[i], kButtonLabels[i], attrs);
  }
}

void ConfigEditor::request_redraw() {
  if (redraw_pending) return;
  window_->request_redraw();
  redraw_pending = true;
}

EditorOutcome ConfigEditor::request_close(EditorOutcome outcome) {
  if (!document.dirty) return outcome;
  ask(outcome, PromptKind::UnsavedChanges);
  return EditorOutcome::Nothing;
}

void ConfigEditor::ask(EditorOutcome outcome, PromptKind kind) {
  save_prompt = outcome;
  prompt_kind = kind;
  window_->set_minimized(false);
  if (!window_->has_focus() && !window_->is_minimized() && window_->is_visible()) {
    window_->focus_window();
  }
  request_redraw();
}

EditorOutcome ConfigEditor::answer_prompt(PromptButton button) {
  const EditorOutcome held = *save_prompt;
  const PromptKind kind = prompt_kind;
  save_prompt.reset();
  prompt_kind = PromptKind::UnsavedChanges;
  switch (button) {
    case PromptButton::Save:
      // Save in the outside-change prompt is the user's go-ahead to replace it.
      return save(held, kind == PromptKind::OutsideChange ? OutsideChange::Overwrite
                                                          : OutsideChange::Refuse);
    case PromptButton::DontSave:
      return held;
    case PromptButton::Cancel:
      // The edits and the notice stay, so the next save asks again.
      break;
  }
  return EditorOutcome::Nothing;
}

bool ConfigEditor::prompt_button_shown(PromptButton button) const {
  return prompt_kind == PromptKind::UnsavedChanges || button != PromptButton::DontSave;
}

std::optional<WindowState> ConfigEditor::window_state() const {
  if (maximized || window_->is_minimized() || surface_width <= 1) return std::nullopt;
  const PhysicalPosition pos = window_->outer_position();
  const PhysicalSize size = window_->inner_size();
  const double s = scale > 0 ? scale : 1.0;
  auto logical = [s](std::uint32_t v) {
    return std::max<std::uint32_t>(
        saturating_cast<std::uint32_t>(std::round(static_cast<double>(v) / s)), 1);
  };
  return WindowState{pos.x, pos.y, logical(size.width), logical(size.height)};
}

EditorOutcome ConfigEditor::save(EditorOutcome on_success, OutsideChange outside) {
  const std::error_code ec = document.save(outside);
  if (ec == DocumentError::ChangedOnDisk || ec == DocumentError::DeletedOnDisk) {
    note_outside_change(ec == DocumentError::DeletedOnDisk ? DiskChange::Deleted
                                                           : DiskChange::Changed);
    ask(on_success, PromptKind::OutsideChange);
    return EditorOutcome::Nothing;
  }
  save_failed = static_cast<bool>(ec);
  if (!ec) {
    // The file holds the user's text now; the rest of the status line is the
    // application's to set once it has applied the file.
    note_outside_change(DiskChange::None);
    return on_success;
  }
  status_text = "couldn't save: " + ec.message();
  status_is_error = true;
  request_redraw();
  return EditorOutcome::Nothing;
}

bool ConfigEditor::save_with_status() { return save(EditorOutcome::Saved) == EditorOutcome::Saved; }

float ConfigEditor::gutter_width(FontSystem& fonts, std::string_view family) {
  const std::size_t n = std::max<std::size_t>(document.editor().buffer().line_count(), 1);
  const std::size_t digits = std::max<std::size_t>(std::to_string(n).size(), 2);
  set_shaped(fonts, gutter_buffer, std::string(digits, '0'), family_attrs(family));
  return std::round(16.0f * scale + gutter_buffer.first_line_width());
}

EditorLayout ConfigEditor::layout(float gutter) const {
  EditorLayout l;
  const float s = scale;
  l.s = s;
  l.W = static_cast<float>(surface_width);
  l.H = static_cast<float>(surface_height);
  l.T = std::round(title_bar_height * s);
  l.B = std::max(l.T, l.H - std::round(24.0f * s));
  l.G = gutter;
  l.ox = gutter + 12.0f * s;
  l.oy = l.T + 8.0f * s;
  l.line_height = 22.0f * s;
  l.track = std::max(l.B - l.T, 1.0f);
  l.content_height = static_cast<float>(document.editor().buffer().line_count()) * l.line_height;
  l.thumb = scrollbar_thumb(l.T, l.track, l.content_height, document.scroll_offset(), s);
  LayoutRect& box = l.prompt_box;
  box.w = std::min(380.0f * s, l.W);
  box.h = 116.0f * s;
  box.x = std::max((l.W - box.w) / 2.0f, 0.0f);
  box.y = std::max((l.H - box.h) / 2.0f, 0.0f);
  const float top = box.y + box.h - 16.0f * s - 28.0f * s;
  const float cancel = box.x + box.w - 16.0f * s - 100.0f * s;
  const float step = 8.0f * s + 100.0f * s;
  for (std::size_t i = 0; i < 3; ++i) {
    l.prompt_buttons[i] = {cancel - static_cast<float>(2 - i) * step, top, 100.0f * s, 28.0f * s};
  }
  // Without Don't save, Save stands next to Cancel.
  if (!prompt_button_shown(PromptButton::DontSave)) {
    const auto save = static_cast<std::size_t>(PromptButton::Save);
    const auto dont_save = static_cast<std::size_t>(PromptButton::DontSave);
    l.prompt_buttons[save] = l.prompt_buttons[dont_save];
  }
  return l;
}

bool ConfigEditor::scrollbar_thumb_hit(double x, double y) const {
  const EditorLayout l = layout(0);
  if (!l.thumb || x < l.W - kThumbHotWidth * l.s) return false;
  return y >= l.thumb->start && y <= l.thumb->start + l.thumb->length;
}

HitTestResult ConfigEditor::hit_test(double x, double y) const {
  // While the prompt shows, every press goes to the program, which ignores all
  // but the prompt's buttons.
  if (save_prompt) return HitTestResult::normal();
  const EditorLayout l = layout(0);
  const auto dir = hit_resize_border(maximized, static_cast<float>(x), static_cast<float>(y), l.s,
                                     surface_width, surface_height);
  if (dir && !scrollbar_thumb_hit(x, y)) return HitTestResult::resize(*dir);
  if (y < l.T && x < l.W - 132.0f * l.s) return HitTestResult::move();
  return HitTestResult::normal();
}

EditorOutcome ConfigEditor::window_event(const EditorContext& context, const WindowEvent& event) {
  FontSystem& fonts = context.font_system;
  EditorOutcome outcome = EditorOutcome::Nothing;
  if (std::holds_alternative<RedrawRequested>(event)) {
    draw(context);
    return EditorOutcome::Nothing;
  }
  if (const auto* e = std::get_if<Resized>(&event)) {
    maximized = window_->is_maximized();
    surface_width = std::max<std::uint32_t>(e->width, 1);
    surface_height = std::max<std::uint32_t>(e->height, 1);
    // The GL surface takes its size from each frame; nothing to reconfigure.
  } else if (std::holds_alternative<CloseRequested>(event)) {
    outcome = request_close(EditorOutcome::Close);
  } else if (const auto* e = std::get_if<Focused>(&event)) {
    focused = e->gained;
    if (e->gained) check_disk(fonts);
  } else if (const auto* e = std::get_if<KeyboardInput>(&event)) {
    if (!e->event.pressed) return EditorOutcome::Nothing;
    outcome = key_pressed(context, e->event);
  } else if (const auto* e = std::get_if<ModifiersChanged>(&event)) {
    modifiers = e->modifiers.bits;
  } else if (const auto* e = std::get_if<CursorMoved>(&event)) {
    pointer_moved(context, e->x, e->y);
  } else if (const auto* e = std::get_if<MouseWheel>(&event)) {
    wheel(fonts, e->dy);
  } else if (const auto* e = std::get_if<MouseInput>(&event)) {
    if (e->button != MouseButton::Left) return EditorOutcome::Nothing;
    if (e->pressed) {
      outcome = mouse_press(context);
    } else {
      selecting = false;
      scrollbar_drag = false;
    }
  } else if (const auto* e = std::get_if<HitTestPress>(&event)) {
    // The system took this press for a move or resize; it still becomes the
    // previous press of the double-press test.
    pointer_x = e->x;
    pointer_y = e->y;
    last_press = LastPress{context.now, e->x, e->y};
  } else if (const auto* e = std::get_if<ScaleFactorChanged>(&event)) {
    set_scale(fonts, static_cast<float>(e->scale));
  } else {
    return EditorOutcome::Nothing;
  }
  request_redraw();
  return outcome;
}

EditorOutcome ConfigEditor::key_pressed(const EditorContext& context, const KeyEvent& key) {
  FontSystem& fonts = context.font_system;
  if (save_prompt) {
    if (key.logical_key.is(NamedKey::Escape)) return answer_prompt(PromptButton::Cancel);
    if (key.logical_key.is(NamedKey::Enter)) return answer_prompt(PromptButton::Save);
    return EditorOutcome::Nothing;
  }
  const Modifiers mods{modifiers};
  const bool ctrlish = mods.control() || mods.super();
  if (mods.alt() || ctrlish) {
    if (const auto c = key_char(key)) {
      const KeyAction action =
          lookup_key_chord(context.key_chords, *c, ctrlish, mods.shift(), mods.alt());
      if (action != KeyAction::none) return run_chord(context, action);
    }
  }
  if (key.logical_key.kind != Key::Kind::Named) {
    if (!key.text || (ctrlish && !mods.alt())) return EditorOutcome::Nothing;
    const std::string text = strip_control_chars(*key.text);
    if (text.empty()) return EditorOutcome::Nothing;
    document.delete_selection(fonts);
    document.insert_text(fonts, text);
    return EditorOutcome::Nothing;
  }
  named_key(fonts, key.logical_key.named);
  return EditorOutcome::Nothing;
}

EditorOutcome ConfigEditor::run_chord(const EditorContext& context, KeyAction action) {
  FontSystem& fonts = context.font_system;
  switch (action) {
    case KeyAction::select_all:
      document.select_all();
      break;
    case KeyAction::copy:
    case KeyAction::cut: {
      const auto text = document.editor().copy_selection();
      if (!text) break;
      if (context.clipboard) context.clipboard->set_text(*text);
      if (action == KeyAction::cut) document.delete_selection(fonts);
      break;
    }
    case KeyAction::paste: {
      if (!context.clipboard) break;
      const auto text = context.clipboard->get_text();
      if (!text) break;
      document.delete_selection(fonts);
      document.insert_text(fonts, normalize_newlines(*text));
      break;
    }
    case KeyAction::save:
      return save(EditorOutcome::Saved);
    case KeyAction::undo:
      document.undo(fonts);
      break;
    case KeyAction::redo:
      document.redo(fonts);
      break;
    case KeyAction::open_folder:
    case KeyAction::close_tab:
    case KeyAction::none:
      break;
  }
  return EditorOutcome::Nothing;
}

void ConfigEditor::named_key(FontSystem& fonts, NamedKey key) {
  const Modifiers mods{modifiers};
  const bool ctrlish = mods.control() || mods.super();
  const bool shift = mods.shift();
  if (const std::optional<Motion> motion = key_motion(key, ctrlish)) {
    document.motion(fonts, *motion, shift);
    return;
  }
  switch (key) {
    case NamedKey::Enter:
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
    case NamedKey::PageUp:
      document.motion(fonts, Motion::PageUp, shift);
      break;
    case NamedKey::PageDown:
      document.motion(fonts, Motion::PageDown, shift);
      break;
    case NamedKey::Backspace:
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

void ConfigEditor::pointer_moved(const EditorContext& context, double x, double y) {
  FontSystem& fonts = context.font_system;
  pointer_x = x;
  pointer_y = y;
  if (scrollbar_drag) {
    const EditorLayout l = layout(0);
    if (l.thumb) {
      set_scroll_px(document.editor(),
                    scroll_at_thumb(l.T, l.track, l.content_height, l.thumb->length,
                                    static_cast<float>(y) - scrollbar_grab));
      document.editor().buffer().shape_until_scroll(fonts);
    }
    return;
  }
  if (selecting) {
    const EditorLayout l = layout(gutter_width(fonts, context.ui_font));
    document.apply_action(fonts, Action::drag(px(x - l.ox), px(y - l.oy)));
    return;
  }
  const EditorLayout l = layout(0);
  const auto dir = hit_resize_border(maximized, static_cast<float>(x), static_cast<float>(y), l.s,
                                     surface_width, surface_height);
  CursorIcon icon = CursorIcon::Default;
  if (dir) {
    icon = resize_cursor(*dir);
  } else if (y > l.T && y < l.B && !save_prompt) {
    icon = scrollbar_thumb_hit(x, y) ? CursorIcon::Default : CursorIcon::Text;
  }
  window_->set_cursor(icon);
}

void ConfigEditor::wheel(FontSystem& fonts, float dy) {
  if (save_prompt) return;
  document.apply_action(fonts, Action::scroll(-dy * 3.0f * 22.0f * scale));
}

EditorOutcome ConfigEditor::mouse_press(const EditorContext& context) {
  FontSystem& fonts = context.font_system;
  const double x = pointer_x;
  const double y = pointer_y;
  const double near = 6.0 * scale;
  const bool double_press =
      last_press && context.now - last_press->at < std::chrono::milliseconds(500) &&
      std::abs(x - last_press->x) < near && std::abs(y - last_press->y) < near;
  last_press = LastPress{context.now, x, y};

  if (save_prompt) {
    const EditorLayout l = layout(0);
    for (std::size_t i = 0; i < l.prompt_buttons.size(); ++i) {
      const auto button = static_cast<PromptButton>(i);
      if (prompt_button_shown(button) &&
          l.prompt_buttons[i].contains(static_cast<float>(x), static_cast<float>(y))) {
        return answer_prompt(button);
      }
    }
    return EditorOutcome::Nothing;
  }

  const EditorLayout bare = layout(0);
  const float s = bare.s;
  // The border and the free title bar belong to the system: the window's hit
  // test hands such presses to it, so one reaching here starts nothing else.
  if (hit_resize_border(maximized, static_cast<float>(x), static_cast<float>(y), s, surface_width,
                        surface_height) &&
      !scrollbar_thumb_hit(x, y)) {
    return EditorOutcome::Nothing;
  }
  if (y < bare.T) {
    if (x >= bare.W - 44.0f * s) return request_close(EditorOutcome::Close);
    if (x >= bare.W - 88.0f * s) {
      window_->set_maximized(!maximized);
      maximized = !maximized;
    } else if (x >= bare.W - 132.0f * s) {
      window_->set_minimized(true);
    }
    return EditorOutcome::Nothing;
  }
  if (scrollbar_thumb_hit(x, y)) {
    scrollbar_drag = true;
    scrollbar_grab = static_cast<float>(y) - bare.thumb->start;
    return EditorOutcome::Nothing;
  }
  if (y > bare.T && y < bare.B) {
    const EditorLayout l = layout(gutter_width(fonts, context.ui_font));
    document.close_group();
    const std::int32_t cx = px(x - l.ox);
    const std::int32_t cy = px(y - l.oy);
    document.apply_action(fonts,
                          double_press ? Action::double_click(cx, cy) : Action::click(cx, cy));
    selecting = true;
  }
  return EditorOutcome::Nothing;
}

void ConfigEditor::draw(const EditorContext& context) {
  EditorFrame frame = build_frame(context);
  if (!gpu_ || !gpu_->surface || !context.gl || !context.glyph_cache) return;
  // A minimised window has nothing to draw into; the frame after restoring draws.
  if (window_->is_minimized()) return;
  auto* sdl_window = static_cast<SDL_Window*>(window_->native_handle());
  if (!sdl_window || !context.gl->make_current(sdl_window)) return;
  if (TextResult r = prepare_editor_frame(*gpu_, *context.glyph_cache, frame); !r) {
    fatal("configuration editor text could not be prepared: " + r.error);
  }
  {
    RenderPass pass =
        gpu_->surface->begin_frame(kConfigEditorPassLabel, static_cast<int>(frame.width),
                                   static_cast<int>(frame.height), frame.clear);
    if (TextResult r = render_editor_frame(*gpu_, frame, pass); !r) {
      fatal("configuration editor text could not be drawn: " + r.error);
    }
  }
  gpu_->surface->present();
  trim_editor_atlas(*gpu_);
}

}  // namespace tolvan
