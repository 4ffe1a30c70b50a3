#include "app/draw/git_frame.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "app/actions/repo_tabs.h"
#include "app/draw/drawing_helpers.h"
#include "app/draw/frame_views.h"
#include "app/draw/git_window_gpu.h"
#include "app/layout/dialog_layout.h"
#include "app/layout/file_status_layout.h"
#include "app/layout/git_window_metrics.h"
#include "app/layout/tab_strip.h"
#include "app/layout/toolbar_buttons.h"
#include "gfx/render_pass.h"
#include "gfx/window_chrome.h"
#include "platform/chrome_text.h"
#include "platform/numeric.h"
#include "platform/shell/window.h"
#include "platform/trace.h"
#include "platform/unicode.h"

namespace tolvan {
namespace {

// The close button's hover fill: a warning red that is no theme's.
constexpr std::array<float, 4> kCloseHover = {0.78f, 0.16f, 0.16f, 1.0f};
constexpr float kCaptionWidth = 44;  // logical px, each of the three system buttons
constexpr float kConfigWidth = 34;   // logical px, the configuration button

constexpr float kCharWidth = kGitMetrics.char_advance;

void quad(GitFrame& f, float x, float y, float w, float h, const std::array<float, 4>& colour) {
  f.quads.push_back(QuadInstance{{x, y, w, h}, colour});
}

std::array<float, 4> lin(Rgb c, float alpha) { return srgb_to_linear(c, alpha); }

// The tab strip as this frame draws it.
struct TabHover {
  std::optional<std::size_t> body;   // a tab's body or close box is under the pointer
  std::optional<std::size_t> close;  // a tab's close box is
  bool new_tab = false;
  bool thumb = false;
};

TabHover tab_hover(const GitWindowState& w, const FrameGeometry& g) {
  TabHover h;
  if (w.tab_scrollbar_drag || !(g.pointer.y >= 0 && g.pointer.y < g.window.title_height)) return h;
  if (w.tab_drag && w.tab_drag->state != TabDrag::State::Pending) return h;
  const auto [what, index] = hit_tab_strip(w, g.pointer.x, g.pointer.y);
  switch (what) {
    case TabStripHit::Tab:
      h.body = index;
      break;
    case TabStripHit::CloseBox:
      h.body = index;
      h.close = index;
      break;
    case TabStripHit::NewTab:
      h.new_tab = true;
      break;
    case TabStripHit::Thumb:
      h.thumb = true;
      break;
    case TabStripHit::Empty:
      break;
  }
  return h;
}

// The drawn icon of one toolbar button, centred at (cx, cy).
void push_toolbar_icon(GitFrame& f, ToolbarAction action, float cx, float cy, float s,
                       const std::array<float, 4>& colour) {
  const float r = 7 * s;
  const float w = std::max(1.0f, 1.6f * s);
  const float d = 1.8f * w;
  const float h = d / 2;
  auto line = [&](float ax, float ay, float bx, float by) {
    f.lines.push_back(LineInstance{{ax, ay}, {bx, by}, {w, 0, 0, 0}, colour});
  };
  auto dot = [&](float x, float y) { quad(f, x - h, y - h, d, d, colour); };
  switch (action) {
    case ToolbarAction::Commit:
      quad(f, cx - r, cy - w / 2, 2 * r, w, colour);
      quad(f, cx - w / 2, cy - r, w, 2 * r, colour);
      break;
    case ToolbarAction::Fetch:
      line(cx, cy - r, cx, cy + 0.35f * r);
      line(cx, cy + 0.5f * r, cx - 0.55f * r, cy - 0.1f * r);
      line(cx, cy + 0.5f * r, cx + 0.55f * r, cy - 0.1f * r);
      quad(f, cx - r, cy + 0.85f * r, 2 * r, w, colour);
      break;
    case ToolbarAction::Pull:
      line(cx, cy - r, cx, cy + r);
      line(cx, cy + r, cx - 0.6f * r, cy + 0.35f * r);
      line(cx, cy + r, cx + 0.6f * r, cy + 0.35f * r);
      break;
    case ToolbarAction::Push:
      line(cx, cy + r, cx, cy - r);
      line(cx, cy - r, cx - 0.6f * r, cy - 0.35f * r);
      line(cx, cy - r, cx + 0.6f * r, cy - 0.35f * r);
      break;
    case ToolbarAction::Branch: {
      const float a = cx - 0.5f * r, b = cx + 0.5f * r;
      line(a, cy - r, a, cy + r);
      line(a, cy - 0.1f * r, b, cy + 0.5f * r);
      line(b, cy + 0.5f * r, b, cy + r);
      dot(a, cy - r);
      dot(b, cy + r);
      break;
    }
    case ToolbarAction::Merge: {
      const float a = cx + 0.5f * r, b = cx - 0.5f * r;
      line(a, cy - r, a, cy + r);
      line(b, cy - r, b, cy - 0.1f * r);
      line(b, cy - 0.1f * r, a, cy + 0.5f * r);
      dot(b, cy - r);
      dot(a, cy + r);
      break;
    }
    case ToolbarAction::Stash:
      line(cx, cy - r, cx, cy - 0.05f * r);
      line(cx, cy - 0.05f * r, cx - 0.45f * r, cy - 0.45f * r);
      line(cx, cy - 0.05f * r, cx + 0.45f * r, cy - 0.45f * r);
      line(cx - r, cy + 0.2f * r, cx - r, cy + r);
      line(cx - r, cy + r, cx + r, cy + r);
      line(cx + r, cy + r, cx + r, cy + 0.2f * r);
      break;
    case ToolbarAction::Discard:
      line(cx - 0.8f * r, cy - 0.8f * r, cx + 0.8f * r, cy + 0.8f * r);
      line(cx + 0.8f * r, cy - 0.8f * r, cx - 0.8f * r, cy + 0.8f * r);
      break;
    case ToolbarAction::Tag: {
      const float p = cx - 0.3f * r, q = cx + r;
      line(p, cy - 0.75f * r, q, cy - 0.75f * r);
      line(q, cy - 0.75f * r, q, cy + 0.75f * r);
      line(q, cy + 0.75f * r, p, cy + 0.75f * r);
      line(p, cy + 0.75f * r, cx - r, cy);
      line(cx - r, cy, p, cy - 0.75f * r);
      dot(cx - 0.15f * r, cy);
      break;
    }
  }
}

// The status line's text: the running job, else the status message, else
// "Loading…" while a refresh runs.
std::optional<std::string> status_line_text(const GitWindowState& w) {
  if (w.view.busy_label) return *w.view.busy_label;
  if (w.status_message) return *w.status_message;
  if (w.view.refreshing) return std::string("Loading…");
  return std::nullopt;
}

}  // namespace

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
  FontSystem& fonts = text.font_system;
  const Theme& theme = w.theme;
  const std::string& family = w.ui_font;
  w.redraw_pending = false;

  FrameGeometry g;
  g.window = layout_metrics(w);
  g.line_thickness = std::max(1.0f, g.window.scale);
  g.pointer = {static_cast<float>(w.pointer_x), static_cast<float>(w.pointer_y)};
  g.layout = main_layout_rects(w);
  const float s = g.window.scale, W = g.window.width, H = g.window.height,
              T = g.window.title_height, t = g.line_thickness;

  GitFrame f;
  f.width = w.surface_width;
  f.height = w.surface_height;
  f.clear = lin(theme.bg, 1.0f);
  FrameContext ctx{w, text, g, f, now, std::nullopt};

  // Preparation. Toolbar labels first.
  for (std::size_t i = 0; i < TOOLBAR_BUTTONS.size(); ++i)
    set_label_text(text.toolbar_labels[i], fonts, TOOLBAR_BUTTONS[i].label, family);
  prepare_view_texts(ctx);

  // Tab strip: positions snap to their slots when the count changed, the scroll
  // stays inside the overflow.
  if (w.tab_positions.size() != w.tabs.size())
    w.tab_positions = tab_slot_positions(w.tab_width, 0, w.tabs.size());
  const TabStripMetrics tm = tab_strip_metrics(w);
  w.tab_scroll = std::min(tm.overflow, std::max(0.0f, w.tab_scroll));
  const float tw = tm.tab_width;
  const float E = tm.visible_width;
  std::vector<float> tab_x(w.tabs.size());
  for (std::size_t i = 0; i < w.tabs.size(); ++i)
    tab_x[i] = std::round(s * w.tab_positions[i]) - w.tab_scroll;
  const std::vector<float> widths(w.tabs.size(), tw);
  const std::vector<std::string> titles = collect_tab_titles(w.tabs, widths, s);
  if (text.tab_title_buffers.size() > w.tabs.size()) {
    text.tab_title_buffers.erase(
        text.tab_title_buffers.begin() + static_cast<std::ptrdiff_t>(w.tabs.size()),
        text.tab_title_buffers.end());
  }
  while (text.tab_title_buffers.size() < w.tabs.size())
    text.tab_title_buffers.emplace_back(git_text_metrics(kLabelLineHeight, s));
  for (std::size_t i = 0; i < titles.size(); ++i)
    set_label_text(text.tab_title_buffers[i], fonts, titles[i], family);
  const TabHover hover = tab_hover(w, g);

  // The text fields fill their rectangles less their padding.
  {
    const LayoutRect field = layout_file_status(w).commit_field;
    text.commit_field.buffer().set_size(std::max(1.0f, field.w - 12 * s),
                                        std::max(1.0f, field.h - 8 * s));
    if (const auto dialog = layout_dialog(w); dialog && dialog->input) {
      text.dialog_input.buffer().set_size(std::max(1.0f, dialog->input->w - 12 * s),
                                          std::max(1.0f, dialog->input->h - 8 * s));
    }
  }

  // File Status shows the message as its diff pane's one message, inside the pane
  // rather than across its lists and dividers.
  const bool file_status = w.active_tab && w.view.view_mode == ViewMode::FileStatus;
  const std::optional<std::string> empty_text = file_status ? std::nullopt : empty_state(w);
  if (empty_text) set_label_text(text.empty_state_text, fonts, *empty_text, family);

  const std::optional<std::string> status = status_line_text(w);
  float status_width = 0;
  if (status) {
    // The status line keeps 48 s clear of the last toolbar button.
    const float toolbar_end = toolbar_slot_rect(w, TOOLBAR_BUTTONS.size() - 1).right();
    const double room = (static_cast<double>(W) - toolbar_end - 48.0 * s) / (kCharWidth * s);
    const auto limit = saturating_cast<std::size_t>(std::max(8.0, room));
    set_label_text(text.status_text, fonts, truncate_with_ellipsis(*status, limit), family);
    status_width = text.status_text.first_line_width();
  }

  // Badges: changed files on Commit, behind on Pull, ahead on Push.
  struct Badge {
    std::size_t slot;
    std::size_t buffer;
    std::size_t count;
  };
  const std::array<Badge, 3> badges = {
      {{0, 2, w.view.status.size()}, {2, 0, w.view.behind}, {3, 1, w.view.ahead}}};
  for (const Badge& b : badges) {
    if (b.count != 0)
      set_label_text(text.badge_texts[b.buffer], fonts, std::to_string(b.count), family);
  }

  // Title bar.
  quad(f, 0, 0, W, T, lin(theme.panel, 1));
  const CaptionButton caption =
      hit_caption_button(w.tab_bar_height, s, w.surface_width, g.pointer.x, g.pointer.y);
  const float c = W - 3 * kCaptionWidth * s - kConfigWidth * s;
  switch (caption) {
    case CaptionButton::Minimize:
      quad(f, W - 3 * kCaptionWidth * s, 0, kCaptionWidth * s, T, lin(theme.sel, 0.3f));
      break;
    case CaptionButton::Maximize:
      quad(f, W - 2 * kCaptionWidth * s, 0, kCaptionWidth * s, T, lin(theme.sel, 0.3f));
      break;
    case CaptionButton::Config:
      quad(f, c, 0, kConfigWidth * s, T, lin(theme.sel, 0.3f));
      break;
    case CaptionButton::Close:
      quad(f, W - kCaptionWidth * s, 0, kCaptionWidth * s, T, kCloseHover);
      break;
    case CaptionButton::None:
      break;
  }

  // Tabs: every other tab in order, then the active one on top (it is also the
  // one being dragged).
  std::vector<std::size_t> order;
  for (std::size_t i = 0; i < w.tabs.size(); ++i)
    if (i != w.active_tab) order.push_back(i);
  if (w.active_tab && *w.active_tab < w.tabs.size()) order.push_back(*w.active_tab);
  for (const std::size_t i : order) {
    const float x = tab_x[i];
    const float x0 = std::max(0.0f, x);
    const float x1 = std::min(x + tw, E);
    const bool active = w.active_tab == i;
    if (active) {
      if (x1 > x0) quad(f, x0, 0, x1 - x0, T, lin(theme.bg, 1));
    } else {
      if (hover.body == i && x1 > x0) quad(f, x0, 0, x1 - x0, T, lin(theme.sel, 0.15f));
      // No separator beside the active tab, whose own fill marks its edge.
      const float xs = x + tw - t;
      const bool before_active = w.active_tab && i + 1 == *w.active_tab;
      if (xs < E && xs > 0 && !before_active)
        quad(f, xs, T * 0.25f, t, T * 0.5f, lin(theme.dim, 0.35f));
    }
    if (hover.close == i) {
      const float a = std::max(0.0f, x + tw - 21 * s);
      const float b = std::min(E, x + tw - 3 * s);
      if (a < b) quad(f, a, (T - 18 * s) / 2, b - a, 18 * s, lin(theme.sel, 0.35f));
    }
  }
  if (hover.new_tab) quad(f, E + 4 * s, (T - 22 * s) / 2, 24 * s, 22 * s, lin(theme.sel, 0.25f));
  if (const auto thumb = tab_scrollbar_thumb(w)) {
    const bool hot = w.tab_scrollbar_drag || hover.thumb;
    const float d = hot ? 5.1f * s : 3 * s;
    quad(f, thumb->first, T - d, thumb->second, d, lin(theme.dim, hot ? 0.75f : 0.5f));
  }

  // The configuration button's three dots, tinted through the mask.
  {
    const float q = std::round(14 * s);
    const bool hot = caption == CaptionButton::Config;
    f.masks.push_back(
        MaskInstance{{std::round(c + (kConfigWidth * s - q) / 2), std::round((T - q) / 2), q, q},
                     lin(hot ? theme.fg : theme.dim, 1)});
  }

  // Toolbar band and the left column under it.
  for (const LayoutRect& r : {g.layout.toolbar, g.layout.left_column})
    quad(f, r.x, r.y, r.w, r.h, lin(theme.panel, 1));

  // Toolbar buttons: hover wash, then the icon, button by button.
  const std::optional<std::size_t> hot_slot = toolbar_slot_at(w, g.pointer.x, g.pointer.y);
  for (std::size_t i = 0; i < TOOLBAR_BUTTONS.size(); ++i) {
    const LayoutRect slot = toolbar_slot_rect(w, i);
    const bool hot = hot_slot == i;
    if (hot) quad(f, slot.x, T + 3 * s, slot.w, 46 * s, lin(theme.sel, 0.15f));
    push_toolbar_icon(f, TOOLBAR_BUTTONS[i].action, slot.x + 31 * s, T + 15 * s, s,
                      lin(hot ? theme.fg : theme.dim, 1));
  }

  // The small spinner left of the status text while git works.
  if (status && (w.view.busy_label || w.view.refreshing)) {
    push_spinner(f.quads, W - 16 * s - status_width - 14 * s, T + 26 * s, 6 * s, w.spinner_epoch,
                 now, theme.fg);
  }

  draw_view_content(ctx);
  draw_left_column(ctx);

  // Base text.
  const std::uint32_t fg = pack_argb(theme.fg);
  const std::uint32_t dim = pack_argb(theme.dim);
  const float label_top = (T - 19 * s) / 2;
  for (std::size_t i = 0; i < 3; ++i) {
    const float left = W - static_cast<float>(3 - i) * kCaptionWidth * s + 17 * s;
    const bool close_hot = i == 2 && caption == CaptionButton::Close;
    f.base_areas.push_back({&text.caption_glyphs[i], left, label_top, 1, text_bounds(0, 0, W, T),
                            close_hot ? pack_argb(theme.bg) : fg});
  }
  push_left_column_texts(ctx);
  for (std::size_t i = 0; i < w.tabs.size(); ++i) {
    const float x = tab_x[i];
    const bool active = w.active_tab == i;
    const bool hovered = hover.body == i;
    const float right = std::min(x + tw - kTabCloseBoxWidth * s, E);
    if (std::max(0.0f, x) < right) {
      f.base_areas.push_back({&text.tab_title_buffers[i], x + 10 * s, label_top, 1,
                              text_bounds(std::max(0.0f, x), 0, right, T),
                              active || hovered ? fg : dim});
    }
    if (active || hovered) {
      const float a = std::max(0.0f, x + tw - kTabCloseBoxWidth * s);
      const float b = std::min(x + tw, E);
      if (a < b) {
        f.base_areas.push_back({&text.caption_glyphs[2], x + tw - 17 * s, label_top, 1,
                                text_bounds(a, 0, b, T), hover.close == i ? fg : dim});
      }
    }
  }
  f.base_areas.push_back({&text.new_tab_glyph, E + (tm.plus_width - kCharWidth * s) / 2, label_top,
                          1, text_bounds(0, 0, W, T), hover.new_tab ? fg : dim});
  for (std::size_t i = 0; i < TOOLBAR_BUTTONS.size(); ++i) {
    const LayoutRect slot = toolbar_slot_rect(w, i);
    const auto n = static_cast<float>(count_chars(TOOLBAR_BUTTONS[i].label));
    f.base_areas.push_back(
        {&text.toolbar_labels[i], slot.x + (slot.w - n * kCharWidth * s) / 2, T + 28 * s, 1,
         text_bounds(slot.x - 2 * s, T, slot.x + 64 * s, slot.bottom()), hot_slot == i ? fg : dim});
  }
  if (status) {
    f.base_areas.push_back({&text.status_text, W - 16 * s - status_width, T + 26 * s - 9.5f * s, 1,
                            text_bounds(0, T, W, g.layout.toolbar.bottom()), fg});
  }
  for (const Badge& b : badges) {
    if (b.count == 0) continue;
    const LayoutRect slot = toolbar_slot_rect(w, b.slot);
    f.base_areas.push_back({&text.badge_texts[b.buffer], slot.x + 31 * s + 4.9f * s,
                            T + 15 * s - 1.4f * s, 0.72f,
                            text_bounds(slot.x - 2 * s, T, slot.x + 64 * s, slot.bottom()),
                            pack_argb(theme.git_badge)});
  }
  push_view_texts(ctx);
  if (empty_text) {
    const LayoutRect& main = g.layout.main_area;
    const float m = text.empty_state_text.first_line_width();
    f.base_areas.push_back({&text.empty_state_text, main.x + std::max(8 * s, (main.w - m) / 2),
                            main.y + 0.4f * main.h, 1,
                            text_bounds(main.x, main.y, main.x + main.w, main.y + main.h), dim});
  }

  // Overlay layer.
  f.quad_split = f.quads.size();
  f.line_split = f.lines.size();
  draw_view_overlay(ctx);
  if (w.view.refreshing && w.view.commits.empty()) {
    const LayoutRect& main = g.layout.main_area;
    push_spinner(f.quads, main.x + main.w / 2, main.y + main.h / 2, 15 * s, w.spinner_epoch, now,
                 theme.fg);
  }
  draw_floating_layers(ctx);
  push_window_border(f.quads, W, H, std::round(std::max(0.0f, theme.border_width * s)),
                     lin(theme.border, 1));
  return f;
}

TextResult prepare_git_frame(GitWindowGpu& gpu, const GitFrame& frame) {
  gpu.quad_pipeline.upload(frame.width, frame.height, frame.quads);
  gpu.line_pipeline.upload(frame.width, frame.height, frame.lines);
  gpu.mask_pipeline.upload(frame.width, frame.height, frame.masks);
  gpu.viewport.update(frame.width, frame.height);
  TextResult r = gpu.text_renderer.prepare(gpu.text_atlas, gpu.glyph_cache, frame.base_areas);
  if (!r) return r;
  return gpu.overlay_text_renderer.prepare(gpu.text_atlas, gpu.glyph_cache, frame.overlay_areas);
}

TextResult draw_git_frame(GitWindowGpu& gpu, const GitFrame& frame, const RenderPass& pass) {
  const auto k = static_cast<std::uint32_t>(frame.quad_split);
  const auto m = static_cast<std::uint32_t>(frame.line_split);
  gpu.quad_pipeline.draw(pass, 0, k);
  gpu.line_pipeline.draw(pass, 0, m);
  gpu.mask_pipeline.draw(pass);
  TextResult r = gpu.text_renderer.render(gpu.text_atlas, gpu.viewport, pass);
  if (!r) return r;
  gpu.quad_pipeline.draw(pass, k, static_cast<std::uint32_t>(frame.quads.size()));
  gpu.line_pipeline.draw(pass, m, static_cast<std::uint32_t>(frame.lines.size()));
  return gpu.overlay_text_renderer.render(gpu.text_atlas, gpu.viewport, pass);
}

namespace {
[[noreturn]] void fatal(const std::string& what) {
  std::fprintf(stderr, "tolvan: %s\n", what.c_str());
  std::fflush(stderr);
  std::exit(1);
}
}  // namespace

void render_git_window(GitWindowState& w, GitWindowText& text, GitWindowGpu& gpu, Instant now) {
  trace_mark("frame_begin");
  const GitFrame frame = build_git_frame(w, text, now);
  Window* window = w.ports.window;
  if (window == nullptr) return;
  // A minimised window has nothing to draw into; the frame after restoring draws.
  if (window->is_minimized()) return;
  auto* sdl_window = static_cast<SDL_Window*>(window->native_handle());
  if (sdl_window == nullptr || !gpu.gl.make_current(sdl_window)) return;
  if (TextResult r = prepare_git_frame(gpu, frame); !r) {
    fatal("Git window text could not be prepared: " + r.error);
  }
  {
    RenderPass pass = gpu.surface.begin_frame(kGitWindowPassLabel, static_cast<int>(frame.width),
                                              static_cast<int>(frame.height), frame.clear);
    if (TextResult r = draw_git_frame(gpu, frame, pass); !r) {
      fatal("Git window text could not be drawn: " + r.error);
    }
  }
  gpu.surface.present();
  gpu.text_atlas.trim();
  trace_mark_once("first_frame");
  if (w.view.view_mode == ViewMode::History && !w.view.commits.empty())
    trace_mark_once("history_frame");
}

}  // namespace tolvan
