#pragma once
// One frame of the Git window, assembled into lists before anything touches the
// GPU: quads and lines of the base layer (before the split) and of the overlay
// layer (after it), the configuration button's mask, and the text areas of both
// layers. build_git_frame calls the chrome's drawing (frame_chrome.h: title band,
// tab strip, toolbar, empty state) and the views' (frame_views.h) at their places
// in the frame's order, and draws the window's border last.
#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "app/draw/git_window_text.h"
#include "app/layout/main_layout.h"
#include "app/model/git_window_state.h"
#include "gfx/instances.h"
#include "gfx/text_renderer.h"

namespace tolvan {

struct GitWindowGpu;
class RenderPass;

struct GitFrame {
  std::uint32_t width = 1;  // the surface, physical px
  std::uint32_t height = 1;
  std::array<float, 4> clear{};  // theme bg, linear, alpha 1
  std::vector<QuadInstance> quads;
  std::vector<LineInstance> lines;
  std::vector<MaskInstance> masks;
  std::vector<TextArea> base_areas;
  std::vector<TextArea> overlay_areas;
  // Where the overlay layer starts: quads [0, quad_split) and lines [0,
  // line_split) lie under the base text, the rest over it.
  std::size_t quad_split = 0;
  std::size_t line_split = 0;
};

// The numbers every part of a frame starts from, physical px.
struct FrameGeometry {
  LayoutMetrics window;      // scale, surface, title band, content top, side panel
  float line_thickness = 1;  // dividers and outlines: max(1, scale)
  LayoutPoint pointer;
  MainLayout layout;
};

// Appends a quad of `colour` (linear RGBA) to the frame's quads.
void add_quad(GitFrame& f, float x, float y, float w, float h, const std::array<float, 4>& colour);
void add_quad(GitFrame& f, const LayoutRect& r, const std::array<float, 4>& colour);

// The message that stands in for the main area (git missing, no tab open, a
// folder that is not a repository), or none.
std::optional<std::string> empty_state(const GitWindowState& w);

// Packs a float text bound as the text renderer's integer: truncated toward zero,
// saturating, NaN giving 0.
TextBounds text_bounds(float left, float top, float right, float bottom);

// Assembles the frame from the window's state. Writes back only what a frame
// owns: the redraw mark (cleared), the tab positions (snapped when their count
// differs from the tab count), the clamped tab-strip scroll, the tab title
// buffers (one per tab), the texts of the buffers it uses and the text fields'
// sizes. `now` turns the busy spinners.
GitFrame build_git_frame(GitWindowState& w, GitWindowText& text, Instant now);

// Uploads the lists and prepares both text layers (base, then overlay); an error
// when the text cannot be prepared.
std::expected<void, std::string> prepare_git_frame(GitWindowGpu& gpu, const GitFrame& frame);

// Draws a prepared frame into `pass`: base quads, base lines, the mask, the base
// text, overlay quads, overlay lines, the overlay text.
std::expected<void, std::string> draw_git_frame(GitWindowGpu& gpu, const GitFrame& frame,
                                                const RenderPass& pass);

// Draws one frame onto the window and presents it, then trims the atlas. A
// minimised window skips the frame (nothing to draw into). The error of text that
// could not be prepared or drawn: the window cannot show anything then, and the
// caller ends the program with it.
std::expected<void, std::string> render_git_window(GitWindowState& w, GitWindowText& text,
                                                   GitWindowGpu& gpu, Instant now);

}  // namespace tolvan
