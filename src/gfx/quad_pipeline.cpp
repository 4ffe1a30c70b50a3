/*
 * Quad pipeline methods forwarding to an InstancedPipeline core: create builds it from the quad
 * shader, unit square, instance layout and a first capacity of 256; upload and draw pass their
 * arguments on.
 */
#include "gfx/quad_pipeline.h"

#include "embedded/quad_glsl.h"

namespace tolvan {

std::optional<QuadPipeline> QuadPipeline::create(std::string& error) {
  auto core = InstancedPipeline::create(
      {"quad", embedded::quad_glsl(), &QUAD_UNIT, QUAD_INSTANCE_LAYOUT, 256}, error);
  if (!core) return std::nullopt;
  return QuadPipeline(std::move(*core));
}

void QuadPipeline::upload(std::uint32_t width, std::uint32_t height,
                          std::span<const QuadInstance> instances) {
  core_.upload(width, height, instances.data(), instances.size());
}

void QuadPipeline::draw(const RenderPass&, std::uint32_t start, std::uint32_t end) const {
  core_.draw(start, end);
}

}  // namespace tolvan
