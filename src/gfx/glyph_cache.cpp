#include "gfx/glyph_cache.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace tolvan {
namespace {

std::unique_ptr<GlyphImage> rasterise(FT_Face face, const GlyphKey& key) {
  if (FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(key.size_64), 72, 72) != 0) return {};
  // The sub-pixel offset is applied as a translation of the outline.
  FT_Vector delta{static_cast<FT_Pos>(key.subpixel * 64 / kSubpixelSteps), 0};
  FT_Set_Transform(face, nullptr, &delta);
  // Light hinting only snaps vertically, so the horizontal sub-pixel offset
  // survives; embedded bitmaps would ignore it.
  const FT_Error loaded =
      FT_Load_Glyph(face, key.glyph_id, FT_LOAD_TARGET_LIGHT | FT_LOAD_NO_BITMAP);
  FT_Set_Transform(face, nullptr, nullptr);
  if (loaded != 0) return {};
  FT_GlyphSlot slot = face->glyph;
  if (slot->format != FT_GLYPH_FORMAT_BITMAP && FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0)
    return {};
  const FT_Bitmap& bitmap = slot->bitmap;
  if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY && bitmap.width > 0 && bitmap.rows > 0) return {};

  auto image = std::make_unique<GlyphImage>();
  image->width = static_cast<int>(bitmap.width);
  image->height = static_cast<int>(bitmap.rows);
  image->left = slot->bitmap_left;
  image->top = slot->bitmap_top;
  image->coverage.resize(static_cast<std::size_t>(image->width) *
                         static_cast<std::size_t>(image->height));
  // The pitch is negative for bitmaps stored bottom row first.
  for (int y = 0; y < image->height; ++y) {
    const unsigned char* row =
        bitmap.pitch >= 0 ? bitmap.buffer + static_cast<std::ptrdiff_t>(y) * bitmap.pitch
                          : bitmap.buffer + static_cast<std::ptrdiff_t>(image->height - 1 - y) *
                                                std::abs(bitmap.pitch);
    std::copy(row, row + image->width,
              image->coverage.begin() + static_cast<std::ptrdiff_t>(y) * image->width);
  }
  return image;
}

}  // namespace

GlyphKey GlyphCache::key_for(const FontFace& face, std::uint32_t glyph_id, float size_px,
                             int subpixel) {
  GlyphKey key;
  key.face_id = face.id;
  key.glyph_id = glyph_id;
  const float size_64 = std::round(std::clamp(size_px, 0.0f, 16384.0f) * 64.0f);
  key.size_64 = static_cast<std::uint32_t>(size_64);
  key.subpixel = static_cast<std::uint8_t>(std::clamp(subpixel, 0, kSubpixelSteps - 1));
  return key;
}

const GlyphImage* GlyphCache::get(const FontFace& face, std::uint32_t glyph_id, float size_px,
                                  int subpixel) {
  const GlyphKey key = key_for(face, glyph_id, size_px, subpixel);
  auto it = glyphs_.find(key);
  if (it != glyphs_.end()) return it->second.get();
  // A glyph FreeType cannot render is remembered as none, so it is not tried
  // again every frame.
  std::unique_ptr<GlyphImage> image;
  if (face.ft_face != nullptr && key.size_64 != 0) image = rasterise(face.ft_face, key);
  const GlyphImage* result = image.get();
  glyphs_.emplace(key, std::move(image));
  return result;
}

}  // namespace tolvan
