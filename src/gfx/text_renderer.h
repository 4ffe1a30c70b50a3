#pragma once
// Drawing laid-out text: a list of text areas becomes glyph quads that sample
// the window's atlas, drawn in one draw inside the frame's render pass.
// The glyphs go to GL as plain indexed triangles (four vertices a glyph, each
// carrying the glyph's record), not as instances: a software renderer (Mesa's
// llvmpipe) runs its vertex stage on the drawing thread once per instance, so
// a screen of text drawn by instance cost the UI thread several times more.
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

#include "gfx/gl_object.h"
#include "gfx/glyph_cache.h"
#include "gfx/instances.h"
#include "gfx/render_pass.h"
#include "gfx/text_atlas.h"
#include "text/buffer.h"

namespace tolvan {

// The surface size the text is drawn for, set every frame.
class TextViewport {
 public:
  void update(std::uint32_t width, std::uint32_t height) {
    width_ = width;
    height_ = height;
  }
  std::uint32_t width() const { return width_; }
  std::uint32_t height() const { return height_; }

 private:
  std::uint32_t width_ = 0;
  std::uint32_t height_ = 0;
};

// Pixels outside [left, right) × [top, bottom) are not drawn.
struct TextBounds {
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::int32_t right = 0;
  std::int32_t bottom = 0;
};

// One buffer to draw: its first line box's top-left corner at (left, top), its
// layout multiplied by scale, clipped to bounds, in default_color (0xAARRGGBB,
// sRGB) where its spans set no colour of their own.
struct TextArea {
  const Buffer* buffer = nullptr;
  float left = 0;
  float top = 0;
  float scale = 1;
  TextBounds bounds;
  std::uint32_t default_color = 0xFF000000;
};

class TextRenderer {
 public:
  static std::expected<TextRenderer, std::string> create();

  // Turns the areas into glyph quads (areas in list order, glyphs in layout
  // order, so later ones cover earlier ones) and puts their glyphs in the
  // atlas. Each buffer must be laid out (Buffer::shape_until_scroll) first. An
  // error when the glyphs cannot fit the largest atlas.
  std::expected<void, std::string> prepare(TextAtlas& atlas, GlyphCache& cache,
                                           std::span<const TextArea> areas);

  // Draws what the last prepare made, in one draw. The atlas must not have been
  // trimmed and refilled since (an error: a glyph is gone).
  std::expected<void, std::string> render(const TextAtlas& atlas, const TextViewport& viewport,
                                          const RenderPass& pass);

  std::size_t glyph_count() const { return glyphs_.size(); }

 private:
  struct PreparedGlyph {
    GlyphKey key;
    std::int32_t x = 0;  // destination pixels
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t src_x = 0;  // texels from the glyph bitmap's top-left corner
    std::int32_t src_y = 0;
    std::array<float, 4> color;
  };

  // One corner of a glyph quad: the corner of the unit square, then the glyph's
  // record, so the text shader reads the attributes it reads per instance.
  struct GlyphVertex {
    std::array<float, 2> unit;
    TextInstance glyph;
  };

  TextRenderer() = default;
  // Room for `glyphs` quads in the vertex and index buffers.
  void reserve_quads(std::size_t glyphs);

  GlProgram program_;
  GlBuffer globals_;
  GlBuffer vertices_;
  GlBuffer indices_;
  GlVertexArray vertex_array_;
  std::size_t capacity_ = 0;  // quads the two buffers hold
  std::vector<PreparedGlyph> glyphs_;
  std::vector<GlyphVertex> vertices_data_;
};

// 0xAARRGGBB (sRGB) as linear RGBA with straight alpha.
std::array<float, 4> argb_to_linear(std::uint32_t argb);

}  // namespace tolvan
