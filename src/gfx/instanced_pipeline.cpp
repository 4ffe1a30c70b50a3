#include "gfx/instanced_pipeline.h"

#include <bit>
#include <utility>

#include "gfx/gl_debug.h"
#include "gfx/gl_program.h"

namespace tolvan {
namespace {

GLuint make_buffer(GLenum target, GLsizeiptr bytes, const void* data, GLenum usage,
                   const std::string& label) {
  GLuint buffer = 0;
  glGenBuffers(1, &buffer);
  glBindBuffer(target, buffer);
  glBufferData(target, bytes, data, usage);
  gl_label(GL_BUFFER, buffer, label);
  return buffer;
}

}  // namespace

std::optional<InstancedPipeline> InstancedPipeline::create(const Desc& desc, std::string& error) {
  GLuint program = build_program(desc.shader, desc.name, error);
  if (program == 0) return std::nullopt;

  InstancedPipeline p;
  p.name_ = std::string(desc.name);
  p.layout_ = desc.instance_layout;
  p.program_ = program;
  p.globals_ = make_buffer(GL_UNIFORM_BUFFER, sizeof(Globals), nullptr, GL_DYNAMIC_DRAW,
                           p.name_ + ".globals");
  glBindBuffer(GL_UNIFORM_BUFFER, 0);
  p.unit_ = make_buffer(GL_ARRAY_BUFFER, sizeof(*desc.unit), desc.unit->data(), GL_STATIC_DRAW,
                        p.name_ + ".unit");
  p.capacity_ = desc.initial_capacity;
  p.instances_ =
      make_buffer(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(p.capacity_ * p.layout_.stride), nullptr,
                  GL_DYNAMIC_DRAW, p.name_ + ".instances");

  // The vertex array holds what a render pipeline's vertex state holds: slot 0
  // is the unit mesh stepped per vertex, slot 1 the instances stepped per
  // instance. The instance pointers are set again at each draw for its start.
  glGenVertexArrays(1, &p.vertex_array_);
  glBindVertexArray(p.vertex_array_);
  gl_label(GL_VERTEX_ARRAY, p.vertex_array_, p.name_ + ".pipeline");
  glBindBuffer(GL_ARRAY_BUFFER, p.unit_);
  for (int i = 0; i < UNIT_LAYOUT.attribute_count; ++i) {
    const VertexAttribute& a = UNIT_LAYOUT.attributes[static_cast<std::size_t>(i)];
    glEnableVertexAttribArray(a.location);
    glVertexAttribPointer(a.location, a.floats, GL_FLOAT, GL_FALSE,
                          static_cast<GLsizei>(UNIT_LAYOUT.stride),
                          reinterpret_cast<const void*>(a.offset));
    glVertexAttribDivisor(a.location, 0);
  }
  for (int i = 0; i < p.layout_.attribute_count; ++i) {
    const VertexAttribute& a = p.layout_.attributes[static_cast<std::size_t>(i)];
    glEnableVertexAttribArray(a.location);
    glVertexAttribDivisor(a.location, 1);
  }
  p.point_instance_attributes(0);
  glBindVertexArray(0);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  return p;
}

InstancedPipeline::InstancedPipeline(InstancedPipeline&& other) noexcept {
  *this = std::move(other);
}

InstancedPipeline& InstancedPipeline::operator=(InstancedPipeline&& other) noexcept {
  if (this != &other) {
    release();
    name_ = std::move(other.name_);
    layout_ = other.layout_;
    program_ = std::exchange(other.program_, 0);
    globals_ = std::exchange(other.globals_, 0);
    unit_ = std::exchange(other.unit_, 0);
    instances_ = std::exchange(other.instances_, 0);
    vertex_array_ = std::exchange(other.vertex_array_, 0);
    capacity_ = other.capacity_;
    count_ = other.count_;
  }
  return *this;
}

InstancedPipeline::~InstancedPipeline() { release(); }

void InstancedPipeline::release() {
  if (vertex_array_) glDeleteVertexArrays(1, &vertex_array_);
  if (instances_) glDeleteBuffers(1, &instances_);
  if (unit_) glDeleteBuffers(1, &unit_);
  if (globals_) glDeleteBuffers(1, &globals_);
  if (program_) glDeleteProgram(program_);
  vertex_array_ = instances_ = unit_ = globals_ = program_ = 0;
}

void InstancedPipeline::upload(std::uint32_t width, std::uint32_t height, const void* records,
                               std::size_t n) {
  const Globals globals{{static_cast<float>(width), static_cast<float>(height)}, {0, 0}};
  glBindBuffer(GL_UNIFORM_BUFFER, globals_);
  glBufferSubData(GL_UNIFORM_BUFFER, 0, sizeof(Globals), &globals);
  glBindBuffer(GL_UNIFORM_BUFFER, 0);

  if (n > capacity_) {
    // A new buffer replaces the old one without copying it: every upload
    // rewrites the whole list, so the old records are never needed.
    capacity_ = std::bit_ceil(static_cast<std::uint64_t>(n));
    GLuint grown = make_buffer(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity_ * layout_.stride),
                               nullptr, GL_DYNAMIC_DRAW, name_ + ".instances");
    glDeleteBuffers(1, &instances_);
    instances_ = grown;
  }
  if (n > 0) {
    glBindBuffer(GL_ARRAY_BUFFER, instances_);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(n * layout_.stride), records);
  }
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  count_ = static_cast<std::uint32_t>(n);
}

void InstancedPipeline::point_instance_attributes(std::uint32_t start) const {
  // OpenGL 3.3 has no base instance, so a range starting at `start` is drawn by
  // pointing the per-instance attributes start × stride bytes into the buffer.
  glBindBuffer(GL_ARRAY_BUFFER, instances_);
  const std::size_t base = static_cast<std::size_t>(start) * layout_.stride;
  for (int i = 0; i < layout_.attribute_count; ++i) {
    const VertexAttribute& a = layout_.attributes[static_cast<std::size_t>(i)];
    glVertexAttribPointer(a.location, a.floats, GL_FLOAT, GL_FALSE,
                          static_cast<GLsizei>(layout_.stride),
                          reinterpret_cast<const void*>(base + a.offset));
  }
}

void InstancedPipeline::draw(std::uint32_t start, std::uint32_t end) const {
  if (start >= end || end > count_) return;
  glUseProgram(program_);
  apply_pipeline_state();
  glBindBufferBase(GL_UNIFORM_BUFFER, 0, globals_);
  glBindVertexArray(vertex_array_);
  point_instance_attributes(start);
  glDrawArraysInstanced(GL_TRIANGLES, 0, 6, static_cast<GLsizei>(end - start));
  glBindVertexArray(0);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glUseProgram(0);
}

std::int64_t InstancedPipeline::instance_buffer_bytes() const {
  GLint64 size = 0;
  glBindBuffer(GL_ARRAY_BUFFER, instances_);
  glGetBufferParameteri64v(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &size);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  return size;
}

}  // namespace tolvan
