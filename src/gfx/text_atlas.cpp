#include "gfx/text_atlas.h"

#include <algorithm>
#include <utility>

#include "gfx/gl_debug.h"

namespace tolvan {
namespace {

// Empty texels around each glyph, so a sample at a glyph's edge never picks up
// its neighbour.
constexpr int kPadding = 1;

}  // namespace

std::optional<AtlasSlot> TextAtlas::Packer::place(int width, int height) {
  const int w = width + kPadding, h = height + kPadding;
  if (w > side || h > side) return std::nullopt;
  // The lowest shelf that is tall enough without wasting more than half its
  // height; glyphs of one size fill the same shelves.
  Shelf* best = nullptr;
  for (Shelf& s : shelves)
    if (s.height >= h && s.height <= h * 2 && s.x + w <= side && (!best || s.height < best->height))
      best = &s;
  if (!best) {
    if (next_y + h > side) return std::nullopt;
    shelves.push_back({next_y, h, 0});
    next_y += h;
    best = &shelves.back();
  }
  AtlasSlot slot{best->x, best->y, width, height};
  best->x += w;
  return slot;
}

std::expected<TextAtlas, std::string> TextAtlas::create(int initial_side, int max_side) {
  GLint gl_max = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &gl_max);
  TextAtlas atlas;
  atlas.max_side_ = std::min({max_side, kMaxSide, static_cast<int>(gl_max)});
  if (atlas.max_side_ <= 0 || initial_side <= 0) {
    return std::unexpected("no texture size available for the glyph atlas");
  }
  atlas.texture_ = GlTexture::generate();
  atlas.allocate_texture(std::min(initial_side, atlas.max_side_));
  atlas.packer_.side = atlas.side_;
  return atlas;
}

void TextAtlas::allocate_texture(int side) {
  side_ = side;
  glBindTexture(GL_TEXTURE_2D, texture_.get());
  gl_label(GL_TEXTURE, texture_.get(), "text.atlas");
  // One level: GL_TEXTURE_MAX_LEVEL 0 keeps the texture complete. Glyphs are
  // drawn texel for pixel, so nearest sampling reads each texel exactly.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, side, side, 0, GL_RED, GL_UNSIGNED_BYTE, nullptr);
  glBindTexture(GL_TEXTURE_2D, 0);
}

void TextAtlas::upload(const Entry& entry) {
  if (entry.slot.width == 0 || entry.slot.height == 0) return;
  glBindTexture(GL_TEXTURE_2D, texture_.get());
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
  glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
  glTexSubImage2D(GL_TEXTURE_2D, 0, entry.slot.x, entry.slot.y, entry.slot.width, entry.slot.height,
                  GL_RED, GL_UNSIGNED_BYTE, entry.image->coverage.data());
  glBindTexture(GL_TEXTURE_2D, 0);
}

bool TextAtlas::repack(int side) {
  // Tallest first packs shelves tightly.
  std::vector<std::pair<const GlyphKey*, Entry*>> order;
  for (auto& [key, entry] : entries_) order.emplace_back(&key, &entry);
  // Equal heights in the keys' order, so a repack places the same glyphs alike.
  std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) {
    if (a.second->slot.height != b.second->slot.height)
      return a.second->slot.height > b.second->slot.height;
    return std::less<GlyphKey>{}(*a.first, *b.first);
  });
  Packer packer;
  packer.side = side;
  std::vector<AtlasSlot> placed;
  placed.reserve(order.size());
  for (const auto& [key, entry] : order) {
    auto slot = packer.place(entry->slot.width, entry->slot.height);
    if (!slot) return false;
    placed.push_back(*slot);
  }
  if (side != side_) allocate_texture(side);
  packer_ = std::move(packer);
  for (std::size_t i = 0; i < order.size(); ++i) {
    order[i].second->slot = placed[i];
    upload(*order[i].second);
  }
  return true;
}

bool TextAtlas::insert(const GlyphKey& key, const GlyphImage& image) {
  if (auto it = entries_.find(key); it != entries_.end()) {
    it->second.used = epoch_;
    return true;
  }
  if (image.width + kPadding > max_side_ || image.height + kPadding > max_side_) return false;
  Entry entry{&image, {0, 0, image.width, image.height}, epoch_};
  if (auto slot = packer_.place(image.width, image.height)) {
    entry.slot = *slot;
    upload(entry);
    entries_.emplace(key, entry);
    return true;
  }

  // Full. Glyphs not used since the last trim make room first; the atlas
  // grows when what stays would fill more than half of it.
  std::erase_if(entries_, [&](const auto& kv) { return kv.second.used < epoch_; });
  auto it = entries_.emplace(key, entry).first;
  std::uint64_t area = 0;
  for (const auto& [k, e] : entries_)
    area += static_cast<std::uint64_t>(e.slot.width + kPadding) *
            static_cast<std::uint64_t>(e.slot.height + kPadding);
  int side = side_;
  while (side < max_side_ && area * 2 > static_cast<std::uint64_t>(side) * side)
    side = std::min(side * 2, max_side_);
  for (;;) {
    if (repack(side)) return true;
    if (side >= max_side_) break;
    side = std::min(side * 2, max_side_);
  }
  // Cannot fit: the new glyph goes, the glyphs already placed stay where they are.
  entries_.erase(it);
  return false;
}

std::optional<AtlasSlot> TextAtlas::slot(const GlyphKey& key) const {
  auto it = entries_.find(key);
  if (it == entries_.end()) return std::nullopt;
  return it->second.slot;
}

void TextAtlas::trim() { ++epoch_; }

}  // namespace tolvan
