#pragma once
// What the quad, line and mask pipelines share: a program, the Globals uniform
// buffer, the unit mesh, and a growing instance buffer drawn by instance range.
#include <epoxy/gl.h>

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "gfx/instances.h"

namespace tolvan {

class InstancedPipeline {
 public:
  struct Desc {
    std::string_view name;  // label prefix: "quad", "line", "mask"
    std::span<const unsigned char> shader;
    const std::array<std::array<float, 2>, 6>* unit;
    VertexLayout instance_layout;
    std::uint64_t initial_capacity;
  };

  // Needs a current GL context; gives none and an error text when the shader
  // does not build.
  static std::optional<InstancedPipeline> create(const Desc& desc, std::string& error);

  InstancedPipeline(InstancedPipeline&& other) noexcept;
  InstancedPipeline& operator=(InstancedPipeline&& other) noexcept;
  InstancedPipeline(const InstancedPipeline&) = delete;
  InstancedPipeline& operator=(const InstancedPipeline&) = delete;
  ~InstancedPipeline();

  // Writes Globals (always), grows the instance buffer to the next power of two
  // when n exceeds its capacity (never shrinking), writes the n records in one
  // write when there are any, and makes n the count.
  void upload(std::uint32_t width, std::uint32_t height, const void* records, std::size_t n);

  // Binds program, state, uniform and vertex arrays with the instance attributes
  // pointing at record `start`, then draws six vertices per instance of
  // [start, end). Does nothing for an empty range or one past the count.
  void draw(std::uint32_t start, std::uint32_t end) const;

  GLuint program() const { return program_; }
  std::uint64_t capacity() const { return capacity_; }
  std::uint32_t count() const { return count_; }
  // The instance buffer's size as GL reports it, in bytes.
  std::int64_t instance_buffer_bytes() const;

 private:
  InstancedPipeline() = default;
  void release();
  void point_instance_attributes(std::uint32_t start) const;

  std::string name_;
  VertexLayout layout_{};
  GLuint program_ = 0;
  GLuint globals_ = 0;
  GLuint unit_ = 0;
  GLuint instances_ = 0;
  GLuint vertex_array_ = 0;
  std::uint64_t capacity_ = 0;
  std::uint32_t count_ = 0;
};

}  // namespace tolvan
