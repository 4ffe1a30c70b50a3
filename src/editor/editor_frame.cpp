/*
 * Creates the editor's GPU objects and drives each frame through them in two steps.
 * prepare_editor_frame sets the viewport, uploads the quads and lays out both text layers.
 * render_editor_frame then draws them into a pass, splitting the quads at frame.split so some lie
 * under the base text and the rest over it, with the prompt's text on top of everything.
 * trim_editor_atlas belongs after a drawn frame.
 */
#include "editor/editor_frame.h"

#include "editor/editor_gpu.h"
#include "gfx/render_pass.h"

namespace tolvan {

// Each object is created in turn, and the first failure returns its message with nothing built.
// The viewport starts default and the surface empty.
std::expected<std::unique_ptr<EditorGpu>, std::string> create_editor_gpu() {
  auto atlas = TextAtlas::create();
  if (!atlas) return std::unexpected(std::move(atlas.error()));
  auto base = TextRenderer::create();
  if (!base) return std::unexpected(std::move(base.error()));
  auto prompt = TextRenderer::create();
  if (!prompt) return std::unexpected(std::move(prompt.error()));
  auto quads = QuadPipeline::create();
  if (!quads) return std::unexpected(std::move(quads.error()));
  return std::unique_ptr<EditorGpu>(new EditorGpu{std::move(*atlas), TextViewport{},
                                                  std::move(*base), std::move(*prompt),
                                                  std::move(*quads), std::nullopt});
}

// The viewport and quads are set before the text is prepared. A failure in the base layer returns
// before the prompt layer is touched.
std::expected<void, std::string> prepare_editor_frame(EditorGpu& gpu, GlyphCache& cache,
                                                      const EditorFrame& frame) {
  gpu.viewport.update(frame.width, frame.height);
  gpu.quad_pipeline.upload(frame.width, frame.height, frame.quads);
  std::expected<void, std::string> r =
      gpu.text_renderer.prepare(gpu.text_atlas, cache, frame.base_areas);
  if (!r) return r;
  return gpu.prompt_text_renderer.prepare(gpu.text_atlas, cache, frame.prompt_areas);
}

std::expected<void, std::string> render_editor_frame(EditorGpu& gpu, const EditorFrame& frame,
                                                     const RenderPass& pass) {
  // Quads before split are drawn, then the base text, then the rest of the quads, then the prompt
  // text. Two quad draws around the base text give that layering.
  const auto split = static_cast<std::uint32_t>(frame.split);
  const auto count = static_cast<std::uint32_t>(frame.quads.size());
  gpu.quad_pipeline.draw(pass, 0, split);
  std::expected<void, std::string> r = gpu.text_renderer.render(gpu.text_atlas, gpu.viewport, pass);
  if (!r) return r;
  gpu.quad_pipeline.draw(pass, split, count);
  return gpu.prompt_text_renderer.render(gpu.text_atlas, gpu.viewport, pass);
}

void trim_editor_atlas(EditorGpu& gpu) { gpu.text_atlas.trim(); }

}  // namespace tolvan
