/*
 * Builds the Git window's GPU record in one pass: the GL context first, then the surface and every
 * pipeline, atlas and text renderer on that context, returning the first error met with its text
 * unchanged.
 */
#include "app/draw/git_window_gpu.h"

#include "embedded/config_icon_png.h"
#include "gfx/image.h"
#include "platform/shell/window.h"

namespace tolvan {

std::expected<std::unique_ptr<GitWindowGpu>, std::string> create_git_window_gpu(
    Window& window, bool force_offscreen) {
  auto gl = create_gl_context(window);
  if (!gl) return std::unexpected("the Git window: " + gl.error());
  WindowSurface surface(GlSurface(*gl, window), force_offscreen);
  auto quads = QuadPipeline::create();
  if (!quads) return std::unexpected(std::move(quads.error()));
  auto lines = LinePipeline::create();
  if (!lines) return std::unexpected(std::move(lines.error()));
  auto masks = MaskPipeline::create();
  if (!masks) return std::unexpected(std::move(masks.error()));
  // A mask that does not decode leaves the button without its icon; nothing is
  // reported, the window works without it.
  if (auto icon = decode_png(embedded::config_icon_png())) {
    masks->set_texture(icon->pixels, icon->width, icon->height);
  }
  auto atlas = TextAtlas::create();
  if (!atlas) return std::unexpected(std::move(atlas.error()));
  auto base = TextRenderer::create();
  if (!base) return std::unexpected(std::move(base.error()));
  auto overlay = TextRenderer::create();
  if (!overlay) return std::unexpected(std::move(overlay.error()));
  // Arguments follow the member order of GitWindowGpu, so the context is destroyed last; the glyph
  // cache and viewport start empty, and each frame's preparation updates the viewport to the
  // frame's size.
  return std::unique_ptr<GitWindowGpu>(new GitWindowGpu{
      std::move(*gl), std::move(surface), std::move(*quads), std::move(*lines), std::move(*masks),
      GlyphCache{}, TextViewport{}, std::move(*atlas), std::move(*base), std::move(*overlay)});
}

}  // namespace tolvan
