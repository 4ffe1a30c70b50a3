#pragma once
// Rectangles tinted with one colour through the alpha channel of one mask image:
// a drawn icon (the title bar's configuration button) that takes any theme colour.
#include <epoxy/gl.h>

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <utility>

#include "gfx/gl_object.h"
#include "gfx/instanced_pipeline.h"
#include "gfx/instances.h"
#include "gfx/render_pass.h"

namespace tolvan {

// Holds no window state: each window creates its own. Needs the GL context
// current for every call, destruction included.
class MaskPipeline {
 public:
  static std::expected<MaskPipeline, std::string> create();

  // Makes an RGBA8 image (rows top to bottom, 4 × width bytes each) the mask,
  // replacing any earlier one. An image whose byte count is not
  // 4 × width × height, or with a side of 0 or above the GL limit, is refused
  // (false) and the previous mask stays: GL would read past the bytes.
  bool set_texture(std::span<const std::uint8_t> rgba, std::uint32_t width, std::uint32_t height);

  void upload(std::uint32_t width, std::uint32_t height, std::span<const MaskInstance> instances) {
    core_.upload(width, height, instances);
  }

  // Draws every instance of the last upload; nothing until a mask is set.
  void draw(const RenderPass& pass) const;

  bool has_texture() const { return static_cast<bool>(texture_); }
  std::uint64_t capacity() const { return core_.capacity(); }
  std::uint32_t count() const { return core_.count(); }
  std::int64_t instance_buffer_bytes() const { return core_.instance_buffer_bytes(); }

 private:
  MaskPipeline(InstancedPipeline<MaskInstance> core, GlSampler sampler)
      : core_(std::move(core)), sampler_(std::move(sampler)) {}

  InstancedPipeline<MaskInstance> core_;
  GlSampler sampler_;
  GlTexture texture_;
};

}  // namespace tolvan
