#include "editor/editor_frame.h"

#include "editor/editor_gpu.h"
#include "gfx/render_pass.h"

namespace tolvan {

std::unique_ptr<EditorGpu> create_editor_gpu(std::string& error) {
  auto atlas = TextAtlas::create(error);
  if (!atlas) return nullptr;
  auto base = TextRenderer::create(error);
  if (!base) return nullptr;
  auto prompt = TextRenderer::create(error);
  if (!prompt) return nullptr;
  auto quads = QuadPipeline::create(error);
  if (!quads) return nullptr;
  return std::unique_ptr<EditorGpu>(new EditorGpu{std::move(*atlas), TextViewport{},
                                                  std::move(*base), std::move(*prompt),
                                                  std::move(*quads), std::nullopt});
}

TextResult prepare_editor_frame(EditorGpu& gpu, GlyphCache& cache, const EditorFrame& frame) {
  gpu.viewport.update(frame.width, frame.height);
  gpu.quad_pipeline.upload(frame.width, frame.height, frame.quads);
  TextResult r = gpu.text_renderer.prepare(gpu.text_atlas, cache, frame.base_areas);
  if (!r) return r;
  return gpu.prompt_text_renderer.prepare(gpu.text_atlas, cache, frame.prompt_areas);
}

TextResult render_editor_frame(EditorGpu& gpu, const EditorFrame& frame, const RenderPass& pass) {
  const auto split = static_cast<std::uint32_t>(frame.split);
  const auto count = static_cast<std::uint32_t>(frame.quads.size());
  gpu.quad_pipeline.draw(pass, 0, split);
  TextResult r = gpu.text_renderer.render(gpu.text_atlas, gpu.viewport, pass);
  if (!r) return r;
  gpu.quad_pipeline.draw(pass, split, count);
  return gpu.prompt_text_renderer.render(gpu.text_atlas, gpu.viewport, pass);
}

void trim_editor_atlas(EditorGpu& gpu) { gpu.text_atlas.trim(); }

}  // namespace tolvan
