#pragma once
// A window's glyph atlas: one R8 coverage texture holding the glyphs its text
// renderers draw. It grows (doubling) up to the GL limit, at most 8,192 pixels a
// side, and is trimmed after each frame: glyphs not used since the last trim may
// then be evicted to make room.
#include <epoxy/gl.h>

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "gfx/gl_object.h"
#include "gfx/glyph_cache.h"

namespace tolvan {

// Where a glyph's bitmap sits in the atlas, in texels.
struct AtlasSlot {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

class TextAtlas {
 public:
  static constexpr int kMaxSide = 8192;

  // Needs a current GL context. `initial_side` and `max_side` are for tests; the
  // largest side is also held to GL_MAX_TEXTURE_SIZE.
  static std::expected<TextAtlas, std::string> create(int initial_side = 256,
                                                      int max_side = kMaxSide);

  // Puts the glyph in the atlas (when it is not there yet) and marks it used
  // since the last trim. False when it cannot fit even after evicting every
  // glyph unused since the last trim and growing to the largest side. `image`
  // must outlive the atlas: it is uploaded again whenever the atlas is repacked
  // (the glyph cache keeps its images for its whole life).
  bool insert(const GlyphKey& key, const GlyphImage& image);

  // The glyph's place; none when it is not in the atlas.
  std::optional<AtlasSlot> slot(const GlyphKey& key) const;

  // Ends a frame: every glyph not used after this call may be evicted.
  void trim();

  GLuint texture() const { return texture_.get(); }
  int side() const { return side_; }
  int max_side() const { return max_side_; }
  std::size_t glyph_count() const { return entries_.size(); }

 private:
  struct Entry {
    const GlyphImage* image = nullptr;
    AtlasSlot slot;
    std::uint64_t used = 0;  // the trim epoch of its last use
  };
  struct Shelf {
    int y = 0;
    int height = 0;
    int x = 0;  // next free column
  };
  struct Packer {
    int side = 0;
    int next_y = 0;
    std::vector<Shelf> shelves;
    std::optional<AtlasSlot> place(int width, int height);
  };

  TextAtlas() = default;
  void allocate_texture(int side);
  void upload(const Entry& entry);
  // Packs every entry afresh into a side × side texture; false (and nothing
  // changed) when they do not fit.
  bool repack(int side);

  GlTexture texture_;
  int side_ = 0;
  int max_side_ = 0;
  Packer packer_;
  std::unordered_map<GlyphKey, Entry, GlyphKeyHash> entries_;
  std::uint64_t epoch_ = 1;
};

}  // namespace tolvan
