/*
 * Line pipeline methods forwarding to an InstancedPipeline core: create builds it from the line
 * shader, unit strip, instance layout and a first capacity of 256; upload and draw pass their
 * arguments on.
 */
#include "gfx/line_pipeline.h"

#include "embedded/line_glsl.h"

namespace tolvan {

std::optional<LinePipeline> LinePipeline::create(std::string& error) {
  auto core = InstancedPipeline::create(
      {"line", embedded::line_glsl(), &LINE_UNIT, LINE_INSTANCE_LAYOUT, 256}, error);
  if (!core) return std::nullopt;
  return LinePipeline(std::move(*core));
}

void LinePipeline::upload(std::uint32_t width, std::uint32_t height,
                          std::span<const LineInstance> instances) {
  core_.upload(width, height, instances.data(), instances.size());
}

void LinePipeline::draw(const RenderPass&, std::uint32_t start, std::uint32_t end) const {
  core_.draw(start, end);
}

}  // namespace tolvan
