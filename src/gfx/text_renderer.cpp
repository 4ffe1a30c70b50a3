#include "gfx/text_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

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
  auto core = InstancedPipeline<TextInstance>::create();
  if (!core) return std::unexpected(std::move(core.error()));
  return TextRenderer(std::move(*core));
}

std::expected<void, std::string> TextRenderer::prepare(TextAtlas& atlas, GlyphCache& cache,
                                                       std::span<const TextArea> areas) {
  glyphs_.clear();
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
        glyphs_.push_back({key, cx0, cy0, cx1 - cx0, cy1 - cy0, cx0 - x0, cy0 - y0,
                           argb_to_linear(g.color.value_or(area.default_color))});
      }
    }
  }
  return {};
}

std::expected<void, std::string> TextRenderer::render(const TextAtlas& atlas,
                                                      const TextViewport& viewport,
                                                      const RenderPass& pass) {
  instances_.clear();
  instances_.reserve(glyphs_.size());
  for (const PreparedGlyph& g : glyphs_) {
    // Looked up now rather than at prepare: another renderer preparing on the
    // same atlas may have repacked it since.
    const std::optional<AtlasSlot> slot = atlas.slot(g.key);
    if (!slot) return std::unexpected("a prepared glyph is no longer in the text atlas");
    instances_.push_back(
        {{static_cast<float>(g.x), static_cast<float>(g.y), static_cast<float>(g.width),
          static_cast<float>(g.height)},
         {static_cast<float>(slot->x + g.src_x), static_cast<float>(slot->y + g.src_y),
          static_cast<float>(g.width), static_cast<float>(g.height)},
         g.color});
  }
  core_.upload(viewport.width(), viewport.height(), instances_);
  if (instances_.empty()) return {};
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, atlas.texture());
  glBindSampler(0, 0);
  core_.draw(pass, 0, static_cast<std::uint32_t>(instances_.size()));
  glBindTexture(GL_TEXTURE_2D, 0);
  return {};
}

}  // namespace tolvan
