/*
 * Creates and runs the configuration editor window. open builds the window, then, when GL is lent,
 * the surface and the renderers, and hands them to a ConfigEditor. Every other member forwards to
 * the free editor functions over the shared state and text. Only draw touches the GPU side, and it
 * does nothing when that side is absent. The constructor registers a hit-test callback that
 * captures this, and the destructor removes it. window_state converts the window's physical size
 * back to logical pixels for storage.
 */
#include "editor/config_editor.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "editor/editor_actions.h"
#include "editor/editor_draw.h"
#include "editor/editor_gpu.h"
#include "editor/editor_input.h"
#include "editor/editor_layout.h"
#include "gfx/render_pass.h"
#include "gfx/window_icon.h"
#include "platform/numeric.h"
#include "platform/shell/window_placement.h"

namespace tolvan {
namespace {

// The document over `path`, in the editor's type at the window's scale.
Document editor_document(const EditorContext& context, const Window& window,
                         const std::filesystem::path& path) {
  // Metrics are scaled to the window's scale factor at creation, so the document starts in the
  // right type size.
  const Metrics m = editor_document_metrics(static_cast<float>(window.scale_factor()));
  return Document(context.font_system, m.font_size, m.line_height, path,
                  std::string(context.ui_font));
}

}  // namespace

WindowAttributes config_editor_window_attributes(WindowAttributes base,
                                                 const std::optional<WindowState>& stored) {
  base.title = "tolvan - init.lua";
  base.decorations = false;
  base.resizable = true;
  if (stored) {
    // Stored sizes are clamped up, never down: a stored 100 by 900 opens as 320 by 900.
    base.inner_size = std::pair<double, double>{std::max<double>(stored->w, 320),
                                                std::max<double>(stored->h, 200)};
    base.position = PhysicalPosition{stored->x, stored->y};
  } else {
    base.inner_size = std::pair<double, double>{640, 720};
    base.position.reset();
  }
  return base;
}

std::expected<std::unique_ptr<ConfigEditor>, std::string> ConfigEditor::open(
    ActiveEventLoop& loop, const EditorContext& context, const std::filesystem::path& path,
    const std::optional<WindowState>& stored) {
  // The attributes start from the shell defaults with icons, take the editor's own settings, and
  // then pass through fit_to_displays with the loop's scale factor and usable display areas.
  CreatedWindow created = loop.create_window(fit_to_displays(
      config_editor_window_attributes(window_attributes_with_icons(WindowAttributes{}), stored),
      loop.scale_factor(), loop.usable_display_areas()));
  if (!created) {
    return std::unexpected("failed to create the configuration editor window: " + created.error());
  }
  std::unique_ptr<EditorGpu> gpu;
  // Without a system window or a lent GL context, gpu stays null and the editor only assembles
  // frames.
  if ((*created)->native_handle() && context.gl) {
    GlSurface surface(*context.gl, **created);
    // Each early return here drops the local surface; create_editor_gpu runs only once the context
    // is current on this window.
    if (!context.gl->make_current(**created)) {
      return std::unexpected(
          std::string("failed to create the configuration editor's surface: the context cannot "
                      "be made current on its window"));
    }
    std::expected<std::unique_ptr<EditorGpu>, std::string> created_gpu = create_editor_gpu();
    if (!created_gpu) {
      return std::unexpected("failed to create the configuration editor's renderer: " +
                             created_gpu.error());
    }
    gpu = std::move(*created_gpu);
    // The surface joins the GPU side only after the renderer exists, so a failed renderer leaves
    // nothing half built.
    gpu->surface.emplace(std::move(surface));
  }
  // The constructor never sets gpu_, so it is attached here, after the editor exists.
  auto editor = std::make_unique<ConfigEditor>(context, std::move(*created), path);
  editor->gpu_ = std::move(gpu);
  return editor;
}

ConfigEditor::ConfigEditor(const EditorContext& context, std::unique_ptr<Window> window,
                           const std::filesystem::path& path)
    : state(editor_document(context, *window, path)), window_(std::move(window)) {
  FontSystem& fonts = context.font_system;
  // The state keeps a non-owning pointer so the actions can raise and focus the window; window_
  // owns it.
  state.window = window_.get();
  const PhysicalSize size = window_->inner_size();
  // Zero-sized windows are kept at 1 by 1; window_state reads a width of 1 or less as nothing
  // worth storing.
  state.surface_width = std::max<std::uint32_t>(size.width, 1);
  state.surface_height = std::max<std::uint32_t>(size.height, 1);
  state.title_bar_height = context.title_bar_height;
  // The scale is set before the read-only notice and the static texts are shaped.
  set_editor_scale(state, text, fonts, static_cast<float>(window_->scale_factor()));
  note_read_only(state);
  set_static_texts(fonts, context.ui_font);
  // The callback points at this editor: the destructor takes it away again.
  window_->set_hit_test([this](double x, double y) { return hit_test(x, y); });
}

ConfigEditor::~ConfigEditor() {
  // The shell must never call into a destroyed editor.
  if (window_) window_->set_hit_test(nullptr);
}

std::expected<EditorOutcome, std::string> ConfigEditor::window_event(const EditorContext& context,
                                                                     const WindowEvent& event) {
  if (std::holds_alternative<RedrawRequested>(event)) {
    // A frame that cannot be prepared or drawn returns its error; a redraw itself never changes
    // the state.
    if (auto drawn = draw(context); !drawn) return std::unexpected(std::move(drawn.error()));
    return EditorOutcome::Nothing;
  }
  return handle_editor_event(state, text, context, event);
}

EditorOutcome ConfigEditor::request_close(EditorOutcome outcome) {
  return request_editor_close(state, outcome);
}

EditorOutcome ConfigEditor::save(EditorOutcome on_success, OutsideChange outside) {
  return save_editor_document(state, on_success, outside);
}

// Saved comes back only when the file was written, because a failed save and a raised prompt both
// answer Nothing.
bool ConfigEditor::save_with_status() { return save(EditorOutcome::Saved) == EditorOutcome::Saved; }

void ConfigEditor::reload(FontSystem& fonts) { reload_editor_document(state, fonts); }

void ConfigEditor::check_disk(FontSystem& fonts) { check_editor_disk(state, fonts); }

void ConfigEditor::set_static_texts(FontSystem& fonts, std::string_view family) {
  tolvan::set_static_texts(text, fonts, family);
}

void ConfigEditor::request_redraw() { tolvan::request_redraw(state); }

std::optional<WindowState> ConfigEditor::window_state() const {
  // Maximised, minimised or collapsed geometry is never stored, so the last normal placement
  // survives.
  if (state.maximized || window_->is_minimized() || state.surface_width <= 1) return std::nullopt;
  const PhysicalPosition pos = window_->outer_position();
  const PhysicalSize size = window_->inner_size();
  // A non-positive scale falls back to 1, which keeps the division below finite.
  const double s = state.scale > 0 ? state.scale : 1.0;
  // Physical to logical: divided by the scale, rounded, saturated to 32 bits and kept at least 1;
  // 1281 physical pixels at scale 1.5 give 854.
  auto logical = [s](std::uint32_t v) {
    return std::max<std::uint32_t>(
        saturating_cast<std::uint32_t>(std::round(static_cast<double>(v) / s)), 1);
  };
  // The position stays physical and the size becomes logical, matching what
  // config_editor_window_attributes expects back.
  return WindowState{pos.x, pos.y, logical(size.width), logical(size.height)};
}

HitTestResult ConfigEditor::hit_test(double x, double y) const {
  return editor_hit_test(state, x, y);
}

EditorFrame ConfigEditor::build_frame(const EditorContext& context) {
  return build_editor_frame(state, text, context);
}

std::expected<void, std::string> ConfigEditor::draw(const EditorContext& context) {
  // The frame is built even when nothing will be drawn, so the redraw mark is cleared in tests
  // too.
  EditorFrame frame = build_frame(context);
  // Without a surface, a GL context or a glyph cache, this counts as success with nothing drawn.
  if (!gpu_ || !gpu_->surface || !context.gl || !context.glyph_cache) return {};
  // A minimised window has nothing to draw into; the frame after restoring draws.
  if (!gpu_->surface->begin_drawing()) return {};
  if (std::expected<void, std::string> r = prepare_editor_frame(*gpu_, *context.glyph_cache, frame);
      !r) {
    return std::unexpected("configuration editor text could not be prepared: " + r.error());
  }
  {
    // The braces destroy the render pass before present is called.
    RenderPass pass =
        gpu_->surface->begin_frame(kConfigEditorPassLabel, static_cast<int>(frame.width),
                                   static_cast<int>(frame.height), frame.clear);
    if (std::expected<void, std::string> r = render_editor_frame(*gpu_, frame, pass); !r) {
      return std::unexpected("configuration editor text could not be drawn: " + r.error());
    }
  }
  gpu_->surface->present();
  // The atlas is trimmed only after a frame has been presented.
  trim_editor_atlas(*gpu_);
  return {};
}

}  // namespace tolvan
