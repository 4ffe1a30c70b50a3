#pragma once
// The one pipeline every GPU record type is drawn with: a program built from the
// type's shader, the Globals uniform buffer, the unit mesh, and a growing
// instance buffer drawn by instance range. QuadPipeline and LinePipeline are
// its instantiations for QuadInstance and LineInstance, and the mask pipeline
// holds one (text is drawn as indexed triangles, text_renderer.h). What each
// record type is drawn with (shader,
// unit mesh, layout, first capacity, texture) is listed in one table in
// instanced_pipeline.cpp, which instantiates the template for exactly those
// types.
#include <epoxy/gl.h>

#include <cstdint>
#include <expected>
#include <span>
#include <string>

#include "gfx/gl_object.h"
#include "gfx/instances.h"
#include "gfx/render_pass.h"

namespace tolvan {

// A window fills an Instance list each frame, uploads it once and draws ranges
// of it (the quads and lines: a base range before the text, an overlay range
// after it). Holds no window state: each window creates its own. Needs the GL
// context current for every call, destruction included.
template <typename Instance>
class InstancedPipeline {
 public:
  // An error text when the shader does not build.
  static std::expected<InstancedPipeline, std::string> create();

  // Writes the surface size into Globals (always) and the instances into the
  // instance buffer in one write, growing the buffer to the next power of two
  // when they do not fit (never shrinking it); their number becomes the count.
  void upload(std::uint32_t width, std::uint32_t height, std::span<const Instance> instances);

  // Draws six vertices for each uploaded instance of [start, end); nothing when
  // start >= end or end is past the last upload's count.
  void draw(const RenderPass& pass, std::uint32_t start, std::uint32_t end) const;

  std::uint64_t capacity() const { return capacity_; }
  std::uint32_t count() const { return count_; }
  // The instance buffer's size as GL reports it, in bytes.
  std::int64_t instance_buffer_bytes() const;

 private:
  InstancedPipeline() = default;
  void point_instance_attributes(std::uint32_t start) const;

  GlProgram program_;
  GlBuffer globals_;
  GlBuffer unit_;
  GlBuffer instances_;
  GlVertexArray vertex_array_;
  std::uint64_t capacity_ = 0;
  std::uint32_t count_ = 0;
};

}  // namespace tolvan
