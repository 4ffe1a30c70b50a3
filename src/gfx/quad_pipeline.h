#pragma once
// Solid axis-aligned rectangles, drawn instanced from one unit square.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include "gfx/instanced_pipeline.h"
#include "gfx/instances.h"
#include "gfx/render_pass.h"

namespace tolvan {

// A window fills a QuadInstance list each frame, uploads it once and draws a
// base range before its text and an overlay range after it. Holds no window
// state: each window creates its own. Needs the GL context current for every
// call, destruction included.
class QuadPipeline {
 public:
  // Gives none with an error text when the shader does not build.
  static std::optional<QuadPipeline> create(std::string& error);

  // Writes the surface size into Globals and the instances into the instance
  // buffer (growing it to the next power of two when they do not fit).
  void upload(std::uint32_t width, std::uint32_t height, std::span<const QuadInstance> instances);

  // Draws the uploaded instances [start, end); nothing when start >= end or
  // end is past the last upload's count.
  void draw(const RenderPass& pass, std::uint32_t start, std::uint32_t end) const;

  std::uint64_t capacity() const { return core_.capacity(); }
  std::uint32_t count() const { return core_.count(); }
  std::int64_t instance_buffer_bytes() const { return core_.instance_buffer_bytes(); }

 private:
  explicit QuadPipeline(InstancedPipeline core) : core_(std::move(core)) {}
  InstancedPipeline core_;
};

}  // namespace tolvan
