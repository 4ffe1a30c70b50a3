#include "app/draw/git_frame.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "app/draw/frame_chrome.h"
#include "app/draw/frame_views.h"
#include "app/draw/git_window_gpu.h"
#include "gfx/render_pass.h"
#include "gfx/window_chrome.h"
#include "platform/numeric.h"
#include "platform/shell/window.h"
#include "platform/trace.h"

namespace tolvan {

void add_quad(GitFrame& f, float x, float y, float w, float h, const std::array<float, 4>& colour) {
  f.quads.push_back(QuadInstance{{x, y, w, h}, colour});
}

void add_quad(GitFrame& f, const LayoutRect& r, const std::array<float, 4>& colour) {
  add_quad(f, r.x, r.y, r.w, r.h, colour);
}

std::optional<std::string> empty_state(const GitWindowState& w) {
  if (w.git_missing)
    return std::string("git wasn't found on your PATH - install it, then restart tolvan");
  if (!w.active_tab) return std::string("No repo open - click here, or + above, to open a folder");
  if (w.view.refreshing) return std::nullopt;
  if (w.view.not_a_repository)
    return std::string("Not a git repository - close this tab, or open another folder with +");
  // git could not read the repository and nothing of it is shown yet.
  if (w.view.load_error && w.view.first_load) return *w.view.load_error;
  // A history that could not be read is not an empty one.
  if (w.view.history_error && w.view.commits.empty() && w.view.view_mode == ViewMode::History)
    return *w.view.history_error;
  return std::nullopt;
}

TextBounds text_bounds(float left, float top, float right, float bottom) {
  return {saturating_cast<std::int32_t>(left), saturating_cast<std::int32_t>(top),
          saturating_cast<std::int32_t>(right), saturating_cast<std::int32_t>(bottom)};
}

GitFrame build_git_frame(GitWindowState& w, GitWindowText& text, Instant now) {
  w.redraw_pending = false;
  settle_tab_strip(w);

  FrameGeometry g;
  g.window = layout_metrics(w);
  g.line_thickness = std::max(1.0f, g.window.scale);
  g.pointer = {static_cast<float>(w.pointer_x), static_cast<float>(w.pointer_y)};
  g.layout = main_layout_rects(w);

  GitFrame f;
  f.width = w.surface_width;
  f.height = w.surface_height;
  f.clear = srgb_to_linear(w.theme.bg, 1.0f);
  FrameContext ctx{w, text, g, f, now, std::nullopt};

  // Preparation: every text the frame draws is set before anything is placed.
  prepare_view_texts(ctx);
  const ChromeFrame chrome = prepare_chrome(ctx);

  // Base layer.
  draw_chrome(ctx, chrome);
  draw_view_content(ctx);
  draw_left_column(ctx);

  // Base text.
  push_caption_texts(ctx, chrome);
  push_left_column_texts(ctx);
  push_tab_and_toolbar_texts(ctx, chrome);
  push_view_texts(ctx);
  push_empty_state(ctx, chrome);

  // Overlay layer.
  f.quad_split = f.quads.size();
  f.line_split = f.lines.size();
  draw_view_overlay(ctx);
  draw_loading_spinner(ctx);
  draw_floating_layers(ctx);
  push_window_border(f.quads, g.window.width, g.window.height,
                     std::round(std::max(0.0f, w.theme.border_width * g.window.scale)),
                     srgb_to_linear(w.theme.border, 1));
  return f;
}

std::expected<void, std::string> prepare_git_frame(GitWindowGpu& gpu, const GitFrame& frame) {
  gpu.quad_pipeline.upload(frame.width, frame.height, frame.quads);
  gpu.line_pipeline.upload(frame.width, frame.height, frame.lines);
  gpu.mask_pipeline.upload(frame.width, frame.height, frame.masks);
  gpu.viewport.update(frame.width, frame.height);
  std::expected<void, std::string> r =
      gpu.text_renderer.prepare(gpu.text_atlas, gpu.glyph_cache, frame.base_areas);
  if (!r) return r;
  return gpu.overlay_text_renderer.prepare(gpu.text_atlas, gpu.glyph_cache, frame.overlay_areas);
}

std::expected<void, std::string> draw_git_frame(GitWindowGpu& gpu, const GitFrame& frame,
                                                const RenderPass& pass) {
  const auto k = static_cast<std::uint32_t>(frame.quad_split);
  const auto m = static_cast<std::uint32_t>(frame.line_split);
  gpu.quad_pipeline.draw(pass, 0, k);
  gpu.line_pipeline.draw(pass, 0, m);
  gpu.mask_pipeline.draw(pass);
  std::expected<void, std::string> r = gpu.text_renderer.render(gpu.text_atlas, gpu.viewport, pass);
  if (!r) return r;
  gpu.quad_pipeline.draw(pass, k, static_cast<std::uint32_t>(frame.quads.size()));
  gpu.line_pipeline.draw(pass, m, static_cast<std::uint32_t>(frame.lines.size()));
  return gpu.overlay_text_renderer.render(gpu.text_atlas, gpu.viewport, pass);
}

namespace {

// For the benchmark that times a changed file's way to the screen: marks the
// first presented frame of File Status whose lists differ from the last one
// marked. Only with tracing on; the UI thread is the only caller.
void mark_status_frame(const GitWindowState& w) {
  static std::optional<std::vector<StatusEntry>> marked;
  if (w.view.view_mode != ViewMode::FileStatus || marked == w.view.status) return;
  const bool first = !marked.has_value();
  marked = w.view.status;
  if (!first) trace_mark("status_frame");
}

}  // namespace

std::expected<void, std::string> render_git_window(GitWindowState& w, GitWindowText& text,
                                                   GitWindowGpu& gpu, Instant now) {
  trace_mark("frame_begin");
  const GitFrame frame = build_git_frame(w, text, now);
  Window* window = w.ports.window;
  if (window == nullptr) return {};
  // A minimised window has nothing to draw into; the frame after restoring draws.
  if (!gpu.surface.begin_drawing()) return {};
  if (std::expected<void, std::string> r = prepare_git_frame(gpu, frame); !r) {
    return std::unexpected("Git window text could not be prepared: " + r.error());
  }
  {
    RenderPass pass = gpu.surface.begin_frame(kGitWindowPassLabel, static_cast<int>(frame.width),
                                              static_cast<int>(frame.height), frame.clear);
    if (std::expected<void, std::string> r = draw_git_frame(gpu, frame, pass); !r) {
      return std::unexpected("Git window text could not be drawn: " + r.error());
    }
  }
  gpu.surface.present();
  gpu.text_atlas.trim();
  trace_mark_once("first_frame");
  if (w.view.view_mode == ViewMode::History && !w.view.commits.empty()) {
    // Rows on screen, a preview's or a refresh's; then the first frame that
    // shows a finished refresh, when File Status and the side panel hold it too.
    trace_mark_once("history_rows_frame");
    if (!w.view.refreshing) trace_mark_once("history_frame");
  }
  if (trace_enabled()) mark_status_frame(w);
  return {};
}

}  // namespace tolvan
