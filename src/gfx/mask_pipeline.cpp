#include "gfx/mask_pipeline.h"

#include "embedded/mask_glsl.h"
#include "gfx/gl_debug.h"

namespace tolvan {

std::optional<MaskPipeline> MaskPipeline::create(std::string& error) {
  auto core = InstancedPipeline::create(
      {"mask", embedded::mask_glsl(), &QUAD_UNIT, MASK_INSTANCE_LAYOUT, 8}, error);
  if (!core) return std::nullopt;
  glUseProgram(core->program());
  glUniform1i(glGetUniformLocation(core->program(), "tex"), 0);
  glUseProgram(0);

  // Clamped, linear within a level, nearest between levels; the texture has
  // one level, so only the first two matter.
  GLuint sampler = 0;
  glGenSamplers(1, &sampler);
  glBindSampler(0, sampler);
  glBindSampler(0, 0);
  glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glSamplerParameteri(sampler, GL_TEXTURE_WRAP_R, GL_CLAMP_TO_EDGE);
  glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
  glSamplerParameterf(sampler, GL_TEXTURE_MIN_LOD, 0.0f);
  glSamplerParameterf(sampler, GL_TEXTURE_MAX_LOD, 32.0f);
  glSamplerParameteri(sampler, GL_TEXTURE_COMPARE_MODE, GL_NONE);
  gl_label(GL_SAMPLER, sampler, "mask.sampler");
  return MaskPipeline(std::move(*core), sampler);
}

MaskPipeline::MaskPipeline(MaskPipeline&& other) noexcept
    : core_(std::move(other.core_)),
      sampler_(std::exchange(other.sampler_, 0)),
      texture_(std::exchange(other.texture_, 0)) {}

MaskPipeline& MaskPipeline::operator=(MaskPipeline&& other) noexcept {
  if (this != &other) {
    release();
    core_ = std::move(other.core_);
    sampler_ = std::exchange(other.sampler_, 0);
    texture_ = std::exchange(other.texture_, 0);
  }
  return *this;
}

MaskPipeline::~MaskPipeline() { release(); }

void MaskPipeline::release() {
  if (texture_) glDeleteTextures(1, &texture_);
  if (sampler_) glDeleteSamplers(1, &sampler_);
  texture_ = sampler_ = 0;
}

bool MaskPipeline::set_texture(std::span<const std::uint8_t> rgba, std::uint32_t width,
                               std::uint32_t height) {
  GLint max_size = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &max_size);
  if (width == 0 || height == 0 || width > static_cast<std::uint32_t>(max_size) ||
      height > static_cast<std::uint32_t>(max_size))
    return false;
  // Both sides are at most the GL limit (well under 2^16), so this cannot wrap.
  if (rgba.size() != std::uint64_t{4} * width * height) return false;

  GLuint texture = 0;
  glGenTextures(1, &texture);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, texture);
  gl_label(GL_TEXTURE, texture, "mask.tex");
  // One level only: without a max level of 0 the texture is incomplete for a
  // mipmapped minification filter and samples as black.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
  glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, static_cast<GLsizei>(width),
               static_cast<GLsizei>(height), 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  glBindTexture(GL_TEXTURE_2D, 0);
  if (texture_) glDeleteTextures(1, &texture_);
  texture_ = texture;
  return true;
}

void MaskPipeline::upload(std::uint32_t width, std::uint32_t height,
                          std::span<const MaskInstance> instances) {
  core_.upload(width, height, instances.data(), instances.size());
}

void MaskPipeline::draw(const RenderPass&) const {
  if (texture_ == 0 || core_.count() == 0) return;
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, texture_);
  glBindSampler(0, sampler_);
  core_.draw(0, core_.count());
  glBindSampler(0, 0);
  glBindTexture(GL_TEXTURE_2D, 0);
}

}  // namespace tolvan
