#include "gfx/mask_pipeline.h"

#include "gfx/gl_debug.h"

namespace tolvan {

std::expected<MaskPipeline, std::string> MaskPipeline::create() {
  auto core = InstancedPipeline<MaskInstance>::create();
  if (!core) return std::unexpected(std::move(core.error()));

  // Clamped, linear within a level, nearest between levels; the texture has
  // one level, so only the first two matter.
  GlSampler sampler = GlSampler::generate();
  glBindSampler(0, sampler.get());
  glBindSampler(0, 0);
  glSamplerParameteri(sampler.get(), GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glSamplerParameteri(sampler.get(), GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glSamplerParameteri(sampler.get(), GL_TEXTURE_WRAP_R, GL_CLAMP_TO_EDGE);
  glSamplerParameteri(sampler.get(), GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glSamplerParameteri(sampler.get(), GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
  glSamplerParameterf(sampler.get(), GL_TEXTURE_MIN_LOD, 0.0f);
  glSamplerParameterf(sampler.get(), GL_TEXTURE_MAX_LOD, 32.0f);
  glSamplerParameteri(sampler.get(), GL_TEXTURE_COMPARE_MODE, GL_NONE);
  gl_label(GL_SAMPLER, sampler.get(), "mask.sampler");
  return MaskPipeline(std::move(*core), std::move(sampler));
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

  GlTexture texture = GlTexture::generate();
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, texture.get());
  gl_label(GL_TEXTURE, texture.get(), "mask.tex");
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
  texture_ = std::move(texture);
  return true;
}

void MaskPipeline::draw(const RenderPass& pass) const {
  if (!texture_ || core_.count() == 0) return;
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, texture_.get());
  glBindSampler(0, sampler_.get());
  core_.draw(pass, 0, core_.count());
  glBindSampler(0, 0);
  glBindTexture(GL_TEXTURE_2D, 0);
}

}  // namespace tolvan
