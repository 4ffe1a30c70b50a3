#include "gfx/text_renderer.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>

#include "embedded/text_glsl.h"
#include "gfx/gl_debug.h"
#include "gfx/gl_program.h"

namespace tolvan {
namespace {

float srgb_channel_to_linear(std::uint32_t byte) {
  const float c = static_cast<float>(byte) / 255.0f;
  return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}

// Pixel coordinates far off the surface are held to a range that integer
// arithmetic on them cannot overflow; NaN counts as 0.
std::int32_t to_pixel(double v) {
  if (std::isnan(v)) return 0;
  return static_cast<std::int32_t>(std::clamp(v, -1.0e9, 1.0e9));
}

}  // namespace

std::array<float, 4> argb_to_linear(std::uint32_t argb) {
  return {srgb_channel_to_linear((argb >> 16) & 0xFF), srgb_channel_to_linear((argb >> 8) & 0xFF),
          srgb_channel_to_linear(argb & 0xFF), static_cast<float>(argb >> 24) / 255.0f};
}

std::expected<TextRenderer, std::string> TextRenderer::create() {
  std::expected<GlProgram, std::string> program = build_program(embedded::text_glsl(), "text");
  if (!program) return std::unexpected(std::move(program.error()));
  TextRenderer r;
  r.program_ = std::move(*program);
  glUseProgram(r.program_.get());
  glUniform1i(glGetUniformLocation(r.program_.get(), "atlas"), 0);
  glUseProgram(0);

  r.globals_ = GlBuffer::generate();
  glBindBuffer(GL_UNIFORM_BUFFER, r.globals_.get());
  glBufferData(GL_UNIFORM_BUFFER, sizeof(Globals), nullptr, GL_DYNAMIC_DRAW);
  gl_label(GL_BUFFER, r.globals_.get(), "text.globals");
  glBindBuffer(GL_UNIFORM_BUFFER, 0);

  r.vertex_array_ = GlVertexArray::generate();
  glBindVertexArray(r.vertex_array_.get());
  gl_label(GL_VERTEX_ARRAY, r.vertex_array_.get(), "text.pipeline");
  glBindVertexArray(0);
  r.reserve_quads(256);
  return r;
}

void TextRenderer::reserve_quads(std::size_t glyphs) {
  if (glyphs <= capacity_ && vertices_) return;
  const std::size_t capacity = std::bit_ceil(std::max<std::size_t>(glyphs, 1));
  // The vertex buffer is rewritten whole by every draw, so a new one starts
  // empty. The index buffer is the same pattern for every frame: quad i is the
  // two triangles of its corners (0, 0), (1, 0), (0, 1) and (0, 1), (1, 0),
  // (1, 1), as the other pipelines' unit square draws them.
  vertices_ = GlBuffer::generate();
  glBindBuffer(GL_ARRAY_BUFFER, vertices_.get());
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity * 4 * sizeof(GlyphVertex)),
               nullptr, GL_STREAM_DRAW);
  gl_label(GL_BUFFER, vertices_.get(), "text.vertices");
  std::vector<std::uint32_t> indices(capacity * 6);
  for (std::size_t i = 0; i < capacity; ++i) {
    const auto v = static_cast<std::uint32_t>(i * 4);
    const std::array<std::uint32_t, 6> quad = {v, v + 1, v + 2, v + 2, v + 1, v + 3};
    std::copy(quad.begin(), quad.end(), indices.begin() + static_cast<std::ptrdiff_t>(i * 6));
  }
  indices_ = GlBuffer::generate();
  // The element binding belongs to the vertex array, which is bound here.
  glBindVertexArray(vertex_array_.get());
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices_.get());
  glBufferData(GL_ELEMENT_ARRAY_BUFFER,
               static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)), indices.data(),
               GL_STATIC_DRAW);
  gl_label(GL_BUFFER, indices_.get(), "text.indices");
  // The text shader's locations: the unit corner at 0, the glyph's rectangle,
  // atlas texels and colour at 1 to 3, all stepped per vertex, in the new buffer.
  glBindBuffer(GL_ARRAY_BUFFER, vertices_.get());
  const auto attribute = [](GLuint location, GLint floats, std::size_t offset) {
    glEnableVertexAttribArray(location);
    glVertexAttribPointer(location, floats, GL_FLOAT, GL_FALSE, sizeof(GlyphVertex),
                          reinterpret_cast<const void*>(offset));
  };
  attribute(0, 2, offsetof(GlyphVertex, unit));
  attribute(1, 4, offsetof(GlyphVertex, glyph) + offsetof(TextInstance, rect));
  attribute(2, 4, offsetof(GlyphVertex, glyph) + offsetof(TextInstance, uv));
  attribute(3, 4, offsetof(GlyphVertex, glyph) + offsetof(TextInstance, color));
  glBindVertexArray(0);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  capacity_ = capacity;
}

std::expected<void, std::string> TextRenderer::prepare(TextAtlas& atlas, GlyphCache& cache,
                                                       std::span<const TextArea> areas) {
  glyphs_.clear();
  // Runs of glyphs share a colour: convert each colour once, not once a glyph.
  std::uint32_t last_argb = 0;
  std::array<float, 4> last_linear = argb_to_linear(last_argb);
  for (const TextArea& area : areas) {
    if (!area.buffer) continue;
    const double scale = area.scale;
    if (!(scale > 0)) continue;
    for (const LayoutRun& run : area.buffer->layout_runs()) {
      for (const LayoutGlyph& g : run.glyphs) {
        if (!g.face) continue;
        // The pen: whole pixels plus the nearest sub-pixel step, which the
        // bitmap is rasterised at; the baseline snaps to a whole pixel.
        const double pen_x = area.left + (static_cast<double>(g.x) + g.x_offset) * scale;
        const double pen_y = area.top + (static_cast<double>(run.baseline) + g.y_offset) * scale;
        double whole = std::floor(pen_x);
        int step = static_cast<int>(std::lround((pen_x - whole) * kSubpixelSteps));
        if (step == kSubpixelSteps) {
          whole += 1;
          step = 0;
        }
        const float size = static_cast<float>(g.font_size * scale);
        const GlyphImage* image = cache.get(*g.face, g.glyph_id, size, step);
        if (!image || image->width == 0 || image->height == 0) continue;

        const std::int32_t x0 = to_pixel(whole) + image->left;
        const std::int32_t y0 = to_pixel(std::round(pen_y)) - image->top;
        const std::int32_t cx0 = std::max(x0, area.bounds.left);
        const std::int32_t cy0 = std::max(y0, area.bounds.top);
        const std::int32_t cx1 = std::min(x0 + image->width, area.bounds.right);
        const std::int32_t cy1 = std::min(y0 + image->height, area.bounds.bottom);
        if (cx0 >= cx1 || cy0 >= cy1) continue;

        const GlyphKey key = GlyphCache::key_for(*g.face, g.glyph_id, size, step);
        if (!atlas.insert(key, *image)) {
          glyphs_.clear();
          return std::unexpected("the glyphs of this frame do not fit the largest text atlas (" +
                                 std::to_string(atlas.max_side()) + " pixels a side)");
        }
        if (const std::uint32_t argb = g.color.value_or(area.default_color); argb != last_argb) {
          last_argb = argb;
          last_linear = argb_to_linear(argb);
        }
        glyphs_.push_back({key, cx0, cy0, cx1 - cx0, cy1 - cy0, cx0 - x0, cy0 - y0, last_linear});
      }
    }
  }
  return {};
}

std::expected<void, std::string> TextRenderer::render(const TextAtlas& atlas,
                                                      const TextViewport& viewport,
                                                      const RenderPass& pass) {
  vertices_data_.clear();
  vertices_data_.reserve(glyphs_.size() * 4);
  for (const PreparedGlyph& g : glyphs_) {
    // Looked up now rather than at prepare: another renderer preparing on the
    // same atlas may have repacked it since.
    const std::optional<AtlasSlot> slot = atlas.slot(g.key);
    if (!slot) return std::unexpected("a prepared glyph is no longer in the text atlas");
    const TextInstance glyph{
        {static_cast<float>(g.x), static_cast<float>(g.y), static_cast<float>(g.width),
         static_cast<float>(g.height)},
        {static_cast<float>(slot->x + g.src_x), static_cast<float>(slot->y + g.src_y),
         static_cast<float>(g.width), static_cast<float>(g.height)},
        g.color};
    for (const std::array<float, 2> corner : {std::array<float, 2>{0, 0}, {1, 0}, {0, 1}, {1, 1}}) {
      vertices_data_.push_back({corner, glyph});
    }
  }
  const Globals globals{
      {static_cast<float>(viewport.width()), static_cast<float>(viewport.height())}, {0, 0}};
  glBindBuffer(GL_UNIFORM_BUFFER, globals_.get());
  glBufferSubData(GL_UNIFORM_BUFFER, 0, sizeof(Globals), &globals);
  glBindBuffer(GL_UNIFORM_BUFFER, 0);
  if (glyphs_.empty()) return {};
  reserve_quads(glyphs_.size());
  glBindBuffer(GL_ARRAY_BUFFER, vertices_.get());
  glBufferSubData(GL_ARRAY_BUFFER, 0,
                  static_cast<GLsizeiptr>(vertices_data_.size() * sizeof(GlyphVertex)),
                  vertices_data_.data());
  glBindBuffer(GL_ARRAY_BUFFER, 0);

  static_cast<void>(pass);
  glUseProgram(program_.get());
  apply_pipeline_state();
  glBindBufferBase(GL_UNIFORM_BUFFER, 0, globals_.get());
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, atlas.texture());
  glBindSampler(0, 0);
  glBindVertexArray(vertex_array_.get());
  glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(glyphs_.size() * 6), GL_UNSIGNED_INT, nullptr);
  glBindVertexArray(0);
  glBindTexture(GL_TEXTURE_2D, 0);
  glUseProgram(0);
  return {};
}

}  // namespace tolvan
