#pragma once
// Rasterised glyphs: grayscale coverage bitmaps made by FreeType, kept for the
// program's life and shared by every window's text atlas. UI thread only (a
// FreeType face is not safe to use from two threads).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "text/font_system.h"

namespace tolvan {

// Horizontal pen positions a glyph is rasterised at, per pixel: text placed at
// fractional x keeps its spacing without blurring the bitmap.
inline constexpr int kSubpixelSteps = 4;

struct GlyphKey {
  std::uint32_t face_id = 0;
  std::uint32_t glyph_id = 0;
  std::uint32_t size_64 = 0;  // pixel size in 1/64 pixel
  std::uint8_t subpixel = 0;  // pen offset in 1/kSubpixelSteps pixel
  friend auto operator<=>(const GlyphKey&, const GlyphKey&) = default;
};

// A frame looks up every glyph it draws, several times: hashed, not ordered.
struct GlyphKeyHash {
  std::size_t operator()(const GlyphKey& k) const noexcept {
    std::uint64_t h = (static_cast<std::uint64_t>(k.face_id) << 32) ^ k.glyph_id;
    h = h * 0x9E3779B97F4A7C15ull ^ ((static_cast<std::uint64_t>(k.size_64) << 8) | k.subpixel);
    h ^= h >> 29;
    h *= 0xBF58476D1CE4E5B9ull;
    return static_cast<std::size_t>(h ^ (h >> 32));
  }
};

// One coverage bitmap: `left` is the bitmap's left edge from the pen, `top` its
// top edge above the baseline (pixels, y up), rows top to bottom.
struct GlyphImage {
  int width = 0;
  int height = 0;
  int left = 0;
  int top = 0;
  std::vector<std::uint8_t> coverage;
};

class GlyphCache {
 public:
  // The glyph of `face` at `size_px` pixels with the pen `subpixel` steps right
  // of a whole pixel, rasterised on first use. None when FreeType cannot load or
  // render it; an empty image (a space) has zero width or height. The pointer
  // stays valid for the cache's life. Faces are told apart by their id, so one
  // cache serves the faces of one FontSystem.
  const GlyphImage* get(const FontFace& face, std::uint32_t glyph_id, float size_px, int subpixel);

  static GlyphKey key_for(const FontFace& face, std::uint32_t glyph_id, float size_px,
                          int subpixel);
  std::size_t size() const { return glyphs_.size(); }

 private:
  std::unordered_map<GlyphKey, std::unique_ptr<GlyphImage>, GlyphKeyHash> glyphs_;
};

}  // namespace tolvan
