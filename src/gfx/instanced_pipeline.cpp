#include "gfx/instanced_pipeline.h"

#include <array>
#include <bit>
#include <string_view>
#include <type_traits>

#include "embedded/line_glsl.h"
#include "embedded/mask_glsl.h"
#include "embedded/quad_glsl.h"
#include "embedded/text_glsl.h"
#include "gfx/gl_debug.h"
#include "gfx/gl_program.h"

namespace tolvan {
namespace {

// What a record type is drawn with.
struct Recipe {
  std::string_view name;  // label prefix of its GL objects
  std::span<const unsigned char> (*shader)();
  const std::array<std::array<float, 2>, 6>* unit;
  VertexLayout layout;
  std::uint64_t initial_capacity;
  // The sampler uniform that reads texture unit 0, for the shaders that sample.
  const char* texture = nullptr;
};

// One recipe per record type; a type without one does not compile.
constexpr Recipe recipe_for(std::type_identity<QuadInstance>) {
  return {"quad", embedded::quad_glsl, &kQuadUnit, kQuadInstanceLayout, 256};
}
constexpr Recipe recipe_for(std::type_identity<LineInstance>) {
  return {"line", embedded::line_glsl, &kLineUnit, kLineInstanceLayout, 256};
}
constexpr Recipe recipe_for(std::type_identity<MaskInstance>) {
  return {"mask", embedded::mask_glsl, &kQuadUnit, kMaskInstanceLayout, 8, "tex"};
}
constexpr Recipe recipe_for(std::type_identity<TextInstance>) {
  return {"text", embedded::text_glsl, &kQuadUnit, kTextInstanceLayout, 256, "atlas"};
}

template <typename Instance>
constexpr Recipe kRecipe = recipe_for(std::type_identity<Instance>{});

GlBuffer make_buffer(GLenum target, GLsizeiptr bytes, const void* data, GLenum usage,
                     const std::string& label) {
  GlBuffer buffer = GlBuffer::generate();
  glBindBuffer(target, buffer.get());
  glBufferData(target, bytes, data, usage);
  gl_label(GL_BUFFER, buffer.get(), label);
  return buffer;
}

// An instance buffer with room for `capacity` records, its contents undefined.
template <typename Instance>
GlBuffer make_instance_buffer(std::uint64_t capacity) {
  return make_buffer(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity * sizeof(Instance)), nullptr,
                     GL_DYNAMIC_DRAW, std::string(kRecipe<Instance>.name) + ".instances");
}

}  // namespace

template <typename Instance>
std::expected<InstancedPipeline<Instance>, std::string> InstancedPipeline<Instance>::create() {
  constexpr const Recipe& kThisRecipe = kRecipe<Instance>;
  static_assert(kThisRecipe.layout.stride == sizeof(Instance));
  const std::string name(kThisRecipe.name);
  InstancedPipeline p;
  std::expected<GlProgram, std::string> program =
      build_program(kThisRecipe.shader(), kThisRecipe.name);
  if (!program) return std::unexpected(std::move(program.error()));
  p.program_ = std::move(*program);
  if (kThisRecipe.texture) {
    glUseProgram(p.program_.get());
    glUniform1i(glGetUniformLocation(p.program_.get(), kThisRecipe.texture), 0);
    glUseProgram(0);
  }

  p.globals_ =
      make_buffer(GL_UNIFORM_BUFFER, sizeof(Globals), nullptr, GL_DYNAMIC_DRAW, name + ".globals");
  glBindBuffer(GL_UNIFORM_BUFFER, 0);
  p.unit_ = make_buffer(GL_ARRAY_BUFFER, sizeof(*kThisRecipe.unit), kThisRecipe.unit->data(),
                        GL_STATIC_DRAW, name + ".unit");
  p.capacity_ = kThisRecipe.initial_capacity;
  p.instances_ = make_instance_buffer<Instance>(p.capacity_);

  // The vertex array holds what a render pipeline's vertex state holds: slot 0
  // is the unit mesh stepped per vertex, slot 1 the instances stepped per
  // instance. The instance pointers are set again at each draw for its start.
  p.vertex_array_ = GlVertexArray::generate();
  glBindVertexArray(p.vertex_array_.get());
  gl_label(GL_VERTEX_ARRAY, p.vertex_array_.get(), name + ".pipeline");
  glBindBuffer(GL_ARRAY_BUFFER, p.unit_.get());
  for (int i = 0; i < kUnitLayout.attribute_count; ++i) {
    const VertexAttribute& a = kUnitLayout.attributes[static_cast<std::size_t>(i)];
    glEnableVertexAttribArray(a.location);
    glVertexAttribPointer(a.location, a.floats, GL_FLOAT, GL_FALSE,
                          static_cast<GLsizei>(kUnitLayout.stride),
                          reinterpret_cast<const void*>(a.offset));
    glVertexAttribDivisor(a.location, 0);
  }
  for (int i = 0; i < kThisRecipe.layout.attribute_count; ++i) {
    const VertexAttribute& a = kThisRecipe.layout.attributes[static_cast<std::size_t>(i)];
    glEnableVertexAttribArray(a.location);
    glVertexAttribDivisor(a.location, 1);
  }
  p.point_instance_attributes(0);
  glBindVertexArray(0);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  return p;
}

template <typename Instance>
void InstancedPipeline<Instance>::upload(std::uint32_t width, std::uint32_t height,
                                         std::span<const Instance> instances) {
  const Globals globals{{static_cast<float>(width), static_cast<float>(height)}, {0, 0}};
  glBindBuffer(GL_UNIFORM_BUFFER, globals_.get());
  glBufferSubData(GL_UNIFORM_BUFFER, 0, sizeof(Globals), &globals);
  glBindBuffer(GL_UNIFORM_BUFFER, 0);

  const std::size_t n = instances.size();
  if (n > capacity_) {
    // A new buffer replaces the old one without copying it: every upload
    // rewrites the whole list, so the old records are never needed.
    capacity_ = std::bit_ceil(static_cast<std::uint64_t>(n));
    instances_ = make_instance_buffer<Instance>(capacity_);
  }
  if (n > 0) {
    glBindBuffer(GL_ARRAY_BUFFER, instances_.get());
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(instances.size_bytes()),
                    instances.data());
  }
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  count_ = static_cast<std::uint32_t>(n);
}

template <typename Instance>
void InstancedPipeline<Instance>::point_instance_attributes(std::uint32_t start) const {
  // OpenGL 3.3 has no base instance, so a range starting at `start` is drawn by
  // pointing the per-instance attributes start × stride bytes into the buffer.
  constexpr const VertexLayout& kLayout = kRecipe<Instance>.layout;
  glBindBuffer(GL_ARRAY_BUFFER, instances_.get());
  const std::size_t base = static_cast<std::size_t>(start) * kLayout.stride;
  for (int i = 0; i < kLayout.attribute_count; ++i) {
    const VertexAttribute& a = kLayout.attributes[static_cast<std::size_t>(i)];
    glVertexAttribPointer(a.location, a.floats, GL_FLOAT, GL_FALSE,
                          static_cast<GLsizei>(kLayout.stride),
                          reinterpret_cast<const void*>(base + a.offset));
  }
}

template <typename Instance>
void InstancedPipeline<Instance>::draw(const RenderPass&, std::uint32_t start,
                                       std::uint32_t end) const {
  if (start >= end || end > count_) return;
  glUseProgram(program_.get());
  apply_pipeline_state();
  glBindBufferBase(GL_UNIFORM_BUFFER, 0, globals_.get());
  glBindVertexArray(vertex_array_.get());
  point_instance_attributes(start);
  glDrawArraysInstanced(GL_TRIANGLES, 0, 6, static_cast<GLsizei>(end - start));
  glBindVertexArray(0);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glUseProgram(0);
}

template <typename Instance>
std::int64_t InstancedPipeline<Instance>::instance_buffer_bytes() const {
  GLint64 size = 0;
  glBindBuffer(GL_ARRAY_BUFFER, instances_.get());
  glGetBufferParameteri64v(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &size);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  return size;
}

template class InstancedPipeline<QuadInstance>;
template class InstancedPipeline<LineInstance>;
template class InstancedPipeline<MaskInstance>;
template class InstancedPipeline<TextInstance>;

}  // namespace tolvan
