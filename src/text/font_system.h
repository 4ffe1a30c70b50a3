#pragma once
// The font system: the two embedded JetBrains Mono faces, system fonts found by
// family name through fontconfig, per-character fallback for characters a face
// lacks, and HarfBuzz shaping. A second, fixed-advance mode gives every character
// the same width and no font at all, so layout and editing logic can be tested
// without font files.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "text/attrs.h"

struct FT_FaceRec_;  // FreeType's face record; FT_Face is a pointer to it

namespace tolvan {

// One loaded face. Lives as long as its FontSystem.
struct FontFace {
  std::uint32_t id = 0;            // unique within its FontSystem (glyph cache keys)
  FT_FaceRec_* ft_face = nullptr;  // usable as an FT_Face; its size is the caller's to set
  std::string family;
  std::uint16_t weight = 400;
  FontStyle style = FontStyle::Normal;
};

// One shaped glyph. `start`/`end` are the bytes of its cluster in the line's text.
// `x` is the pen position from the start of the laid-out line, `w` the advance;
// the glyph is drawn at x + x_offset, baseline + y_offset (pixels, y down).
struct LayoutGlyph {
  std::size_t start = 0;
  std::size_t end = 0;
  float x = 0;
  float w = 0;
  float x_offset = 0;
  float y_offset = 0;
  float font_size = 0;                 // physical pixels
  std::uint32_t glyph_id = 0;          // in `face`; the character itself without a face
  const FontFace* face = nullptr;      // none in the fixed-advance mode
  std::optional<std::uint32_t> color;  // 0xAARRGGBB from the attributes
};

// Vertical metrics of a face at a size, in pixels (both positive).
struct FontMetrics {
  float ascent = 0;
  float descent = 0;
};

// Test mode: every character is `advance` × font size wide, with the given
// ascent and descent (also × font size).
struct FixedAdvance {
  float advance = 0.6f;
  float ascent = 0.8f;
  float descent = 0.2f;
};

class FontSystem {
 public:
  // Embedded JetBrains Mono (regular and bold) plus the system's fonts.
  FontSystem();
  explicit FontSystem(FixedAdvance fixed);
  ~FontSystem();
  FontSystem(FontSystem&&) noexcept;
  FontSystem& operator=(FontSystem&&) noexcept;
  FontSystem(const FontSystem&) = delete;
  FontSystem& operator=(const FontSystem&) = delete;

  bool is_fixed_advance() const;

  // The face that draws text with these attributes: the embedded faces for
  // JetBrains Mono (bold from weight 600 up), else fontconfig's match for the
  // family, else (an unknown family) the embedded faces. None in fixed mode.
  const FontFace* face_for(const Attrs& attrs);
  FontMetrics metrics(const Attrs& attrs, float font_size);

  // Shapes one line of text (no line end) with its attributes at `font_size`
  // pixels. Tabs advance to the next multiple of `tab_width` space advances.
  // Glyphs come in visual order with `x` along the unwrapped line.
  std::vector<LayoutGlyph> shape_line(std::string_view text, const AttrsList& attrs,
                                      float font_size, std::uint16_t tab_width);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace tolvan
