/*
 * Carries out the FontSystem: it owns the loaded faces and finds the face for a set of attributes,
 * a fallback face for a character the attributes' face lacks, and the glyphs for one line of text.
 * Faces live in `faces` and are reached through caches. `by_attrs` is keyed by family, weight and
 * style, `by_file` by path and index, and `fallback` by character. Each cache also stores
 * failures, so fontconfig is asked at most once per key. shape_line splits a line into runs drawn
 * by one face, shapes each run with the one shared HarfBuzz buffer, and scales font units to
 * pixels. Fixed mode loads nothing, and face_for, metrics and shape_line each check it before
 * touching any face.
 */
#include "text/font_system.h"

#include <hb-ot.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>
#include <unordered_map>

#include "embedded/jetbrains_mono_bold.h"
#include "embedded/jetbrains_mono_regular.h"
#include "platform/unicode.h"
#include "text/font_owners.h"

namespace tolvan {
namespace {

bool is_default_family(std::string_view family) {
  return ascii_lower(family) == ascii_lower(kDefaultFontFamily);
}

struct FaceData {
  FontFace face;  // face.ft_face is ft_face below
  FtFacePtr ft_face;
  HbBlobPtr blob;
  HbFacePtr hb_face;
  HbFontPtr hb_font;
  float upem = 1000;
  float ascent = 0;   // font units
  float descent = 0;  // font units, positive
  float space = 0;    // advance of U+0020, font units

  bool has_char(char32_t c) const { return FT_Get_Char_Index(face.ft_face, c) != 0; }
  // Bitmap-only faces (colour emoji strikes) cannot be drawn at any size.
  bool scalable() const { return FT_IS_SCALABLE(face.ft_face); }
};

}  // namespace

// Members end in reverse order: the faces before the FreeType library that made
// them, and all of it before the claim on fontconfig's state.
struct FontSystem::Impl {
  bool fixed = false;
  FixedAdvance fixed_advance;
  std::optional<FontconfigClaim> fontconfig;  // none in fixed mode
  FtLibraryPtr ft;
  HbBufferPtr hb_buffer;
  std::vector<std::unique_ptr<FaceData>> faces;  // [0] regular, [1] bold
  std::map<std::tuple<std::string, std::uint16_t, FontStyle>, FaceData*> by_attrs;
  std::map<std::pair<std::string, int>, FaceData*> by_file;
  std::unordered_map<char32_t, FaceData*> fallback;  // nullptr: no font has it

  // Loads a face from memory (`data` outlives the system) or a file.
  FaceData* load(const unsigned char* data, std::size_t size, const std::string& path, int index,
                 std::uint16_t weight, FontStyle style) {
    // The FaceData is discarded if FreeType fails, so a failed load adds nothing to `faces`.
    auto fd = std::make_unique<FaceData>();
    FT_Face ftf = nullptr;
    FT_Error err = data
                       ? FT_New_Memory_Face(ft.get(), data, static_cast<FT_Long>(size), index, &ftf)
                       : FT_New_Face(ft.get(), path.c_str(), index, &ftf);
    if (err != 0 || ftf == nullptr) return nullptr;
    fd->ft_face.reset(ftf);
    fd->face.ft_face = ftf;
    fd->blob.reset(data ? hb_blob_create(reinterpret_cast<const char*>(data),
                                         static_cast<unsigned>(size), HB_MEMORY_MODE_READONLY,
                                         nullptr, nullptr)
                        : hb_blob_create_from_file(path.c_str()));
    fd->hb_face.reset(hb_face_create(fd->blob.get(), static_cast<unsigned>(index)));
    fd->hb_font.reset(hb_font_create(fd->hb_face.get()));
    hb_font_t* font = fd->hb_font.get();
    // A face that reports zero units per em counts as 1, so the later divisions by `upem` never
    // divide by zero.
    fd->upem = static_cast<float>(std::max(1u, hb_face_get_upem(fd->hb_face.get())));
    const int upem = static_cast<int>(fd->upem);
    // With the scale equal to upem, HarfBuzz reports extents and advances in font units; callers
    // scale them by font_size / upem.
    hb_font_set_scale(font, upem, upem);
    hb_font_extents_t ext{};
    hb_font_get_h_extents(font, &ext);
    fd->ascent = static_cast<float>(ext.ascender);
    // HarfBuzz gives the descender as a negative value below the baseline; it is negated to store
    // it as a positive number.
    fd->descent = static_cast<float>(-ext.descender);
    hb_codepoint_t space_glyph = 0;
    if (hb_font_get_nominal_glyph(font, ' ', &space_glyph)) {
      fd->space = static_cast<float>(hb_font_get_glyph_h_advance(font, space_glyph));
    } else {
      // A face with no space glyph gets half an em, e.g. 500 for upem 1000; tab widths are built
      // from this value.
      fd->space = fd->upem / 2;
    }
    // Ids start at 1 and grow with `faces`, which never shrinks, so each loaded face gets a
    // different id: embedded regular 1, bold 2.
    fd->face.id = static_cast<std::uint32_t>(faces.size() + 1);
    fd->face.family = ftf->family_name ? ftf->family_name : "";
    fd->face.weight = weight;
    fd->face.style = style;
    faces.push_back(std::move(fd));
    return faces.back().get();
  }

  FaceData* embedded(std::uint16_t weight) const {
    // Needs the two embedded faces, which only the default constructor loads. Weight 500 gives
    // regular; 600 and 700 give bold.
    return weight >= 600 ? faces[1].get() : faces[0].get();
  }

  FaceData* load_file(const std::string& path, int index, std::uint16_t weight, FontStyle style) {
    auto key = std::make_pair(path, index);
    // A path and index loaded before comes back as is, including a stored nullptr for a file that
    // failed, so a broken file is not retried.
    if (auto it = by_file.find(key); it != by_file.end()) return it->second;
    FaceData* fd = load(nullptr, 0, path, index, weight, style);
    by_file.emplace(key, fd);
    return fd;
  }

  // fontconfig's face for a family; none when the family is not installed.
  FaceData* system_face(const Attrs& attrs) {
    const FcPatternPtr pat(FcPatternCreate());
    FcPatternAddString(pat.get(), FC_FAMILY,
                       reinterpret_cast<const FcChar8*>(attrs.family.c_str()));
    FcPatternAddInteger(pat.get(), FC_WEIGHT, FcWeightFromOpenType(attrs.weight));
    FcPatternAddInteger(pat.get(), FC_SLANT,
                        attrs.style == FontStyle::Italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    // The configuration and default substitutions fill in the pattern before matching.
    FcConfigSubstitute(nullptr, pat.get(), FcMatchPattern);
    FcDefaultSubstitute(pat.get());
    FcResult result = FcResultNoMatch;
    const FcPatternPtr match(FcFontMatch(nullptr, pat.get(), &result));
    if (match == nullptr) return nullptr;
    FaceData* out = nullptr;
    // fontconfig always answers with some font; only an exact family counts.
    const std::string wanted = ascii_lower(attrs.family);
    bool family_ok = false;
    FcChar8* fam = nullptr;
    // A matched font can list several family names; any one equal to the request (ignoring ASCII
    // case) accepts it.
    for (int i = 0; FcPatternGetString(match.get(), FC_FAMILY, i, &fam) == FcResultMatch; ++i) {
      if (ascii_lower(reinterpret_cast<const char*>(fam)) == wanted) family_ok = true;
    }
    FcChar8* file = nullptr;
    int index = 0;
    if (family_ok && FcPatternGetString(match.get(), FC_FILE, 0, &file) == FcResultMatch) {
      // Without an FC_INDEX entry the face index stays 0.
      FcPatternGetInteger(match.get(), FC_INDEX, 0, &index);
      out = load_file(reinterpret_cast<const char*>(file), index, attrs.weight, attrs.style);
      // A bitmap-only face is refused here but stays in `by_file`, so it is not loaded again.
      if (out != nullptr && !out->scalable()) out = nullptr;
    }
    return out;
  }

  FaceData* primary(const Attrs& attrs) {
    auto key = std::make_tuple(attrs.family, attrs.weight, attrs.style);
    // The final answer is cached, the embedded fallback included, so fontconfig is queried once
    // per family, weight and style.
    if (auto it = by_attrs.find(key); it != by_attrs.end()) return it->second;
    FaceData* fd = nullptr;
    // The default family skips fontconfig and goes straight to the embedded faces.
    if (!is_default_family(attrs.family)) fd = system_face(attrs);
    if (fd == nullptr) fd = embedded(attrs.weight);
    by_attrs.emplace(key, fd);
    return fd;
  }

  // A face that has `c`, for characters the attributes' face lacks.
  FaceData* fallback_for(char32_t c) {
    // Holds per character, including nullptr for a character no font has, so later lookups of that
    // character skip the search.
    if (auto it = fallback.find(c); it != fallback.end()) return it->second;
    FaceData* found = nullptr;
    // Faces already loaded are tried first, in load order, so the embedded regular face wins
    // whenever it has the character.
    for (const auto& fd : faces) {
      if (fd->has_char(c)) {
        found = fd.get();
        break;
      }
    }
    if (found == nullptr) {
      const FcPatternPtr pat(FcPatternCreate());
      const FcCharSetPtr cs(FcCharSetCreate());
      FcCharSetAddChar(cs.get(), c);
      FcPatternAddCharSet(pat.get(), FC_CHARSET, cs.get());
      FcConfigSubstitute(nullptr, pat.get(), FcMatchPattern);
      FcDefaultSubstitute(pat.get());
      FcResult result = FcResultNoMatch;
      // With trim off, FcFontSort returns every font it knows, sorted by closeness to the pattern;
      // the loop takes the first that qualifies.
      const FcFontSetPtr set(FcFontSort(nullptr, pat.get(), FcFalse, nullptr, &result));
      if (set != nullptr) {
        for (int i = 0; i < set->nfont && found == nullptr; ++i) {
          FcCharSet* fcs = nullptr;
          FcChar8* file = nullptr;
          int index = 0;
          if (FcPatternGetCharSet(set->fonts[i], FC_CHARSET, 0, &fcs) != FcResultMatch ||
              !FcCharSetHasChar(fcs, c) ||
              FcPatternGetString(set->fonts[i], FC_FILE, 0, &file) != FcResultMatch) {
            continue;
          }
          FcPatternGetInteger(set->fonts[i], FC_INDEX, 0, &index);
          FaceData* fd =
              load_file(reinterpret_cast<const char*>(file), index, 400, FontStyle::Normal);
          // Besides fontconfig's charset, FreeType must also map the character, and the face must
          // be scalable.
          if (fd != nullptr && fd->scalable() && fd->has_char(c)) found = fd;
        }
      }
    }
    fallback.emplace(c, found);
    return found;
  }
};

FontSystem::FontSystem() : impl_(std::make_unique<Impl>()) {
  // The claim is made before any fontconfig use. Impl's member order makes it end last.
  impl_->fontconfig.emplace();
  FT_Library ft = nullptr;
  FT_Init_FreeType(&ft);
  impl_->ft.reset(ft);
  impl_->hb_buffer.reset(hb_buffer_create());
  auto regular = embedded::jetbrains_mono_regular();
  auto bold = embedded::jetbrains_mono_bold();
  // Regular is loaded before bold so that faces[0] and faces[1] are what embedded() expects.
  impl_->load(regular.data(), regular.size(), {}, 0, 400, FontStyle::Normal);
  impl_->load(bold.data(), bold.size(), {}, 0, 700, FontStyle::Normal);
}

// Fixed mode makes no FreeType library, no HarfBuzz buffer and no fontconfig claim, so no
// fontconfig or FreeType object is created.
FontSystem::FontSystem(FixedAdvance fixed) : impl_(std::make_unique<Impl>()) {
  impl_->fixed = true;
  impl_->fixed_advance = fixed;
}

FontSystem::~FontSystem() = default;
FontSystem::FontSystem(FontSystem&&) noexcept = default;
FontSystem& FontSystem::operator=(FontSystem&&) noexcept = default;

bool FontSystem::is_fixed_advance() const { return impl_->fixed; }

const FontFace* FontSystem::face_for(const Attrs& attrs) {
  if (impl_->fixed) return nullptr;
  return &impl_->primary(attrs)->face;
}

FontMetrics FontSystem::metrics(const Attrs& attrs, float font_size) {
  if (impl_->fixed) {
    // Example: with the defaults at font size 20, ascent is 0.8 × 20 = 16 and descent is 0.2 × 20
    // = 4.
    return {impl_->fixed_advance.ascent * font_size, impl_->fixed_advance.descent * font_size};
  }
  const FaceData* fd = impl_->primary(attrs);
  // Font units are turned into pixels: ascent 800 at upem 1000 and size 20 gives 16.
  return {fd->ascent * font_size / fd->upem, fd->descent * font_size / fd->upem};
}

namespace {

// The next multiple of `tab` strictly after `pen`. For tab 24, pen 25 gives 48, and pen 24 also
// gives 48, so a tab standing on a stop still moves a full stop. The 1e-4 makes pen 23.9999 count
// as 24 instead of giving 24.
float next_tab_stop(float pen, float tab) {
  // A zero, negative or NaN tab width returns `pen` itself, giving the tab zero width.
  if (!(tab > 0)) return pen;
  return (std::floor(pen / tab + 1e-4f) + 1) * tab;
}

}  // namespace

std::vector<LayoutGlyph> FontSystem::shape_line(std::string_view text, const AttrsList& attrs,
                                                float font_size, std::uint16_t tab_width) {
  std::vector<LayoutGlyph> out;
  // A tab width of 0 is treated as 1.
  const float tabs = static_cast<float>(std::max<std::uint16_t>(tab_width, 1));
  float pen = 0;
  if (impl_->fixed) {
    const float adv = impl_->fixed_advance.advance * font_size;
    for (std::size_t pos = 0; pos < text.size();) {
      const std::size_t start = pos;
      const char32_t c = next_char(text, pos);
      LayoutGlyph g;
      g.start = start;
      g.end = pos;
      g.x = pen;
      // Example: advance 0.6 at size 10 gives 6 pixels per character and a tab stop every 24; a
      // tab at pen 6 is 18 wide.
      g.w = c == U'\t' ? next_tab_stop(pen, adv * tabs) - pen : adv;
      g.font_size = font_size;
      g.glyph_id = static_cast<std::uint32_t>(c);
      g.color = attrs.get(start).color;
      pen += g.w;
      out.push_back(g);
    }
    return out;
  }

  // Split the line into stretches drawn by one face each: the attributes' face
  // where it has the character, a fallback face where it does not.
  struct Segment {
    std::size_t start, end;
    FaceData* face;
  };
  std::vector<Segment> segments;
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t start = pos;
    const char32_t c = next_char(text, pos);
    // The primary face is looked up for each character, because attributes may change at any byte.
    FaceData* primary = impl_->primary(attrs.get(start));
    FaceData* face = primary;
    // A character for which joins_previous_char holds keeps the previous run's face, so it is
    // shaped with the text before it.
    if (!segments.empty() && joins_previous_char(c)) {
      face = segments.back().face;
    } else if (c >= 0x20 && !is_white_space(c) && !primary->has_char(c)) {
      if (FaceData* fb = impl_->fallback_for(c)) face = fb;
    }
    // Consecutive characters with the same face extend the current run instead of starting a new
    // one.
    if (!segments.empty() && segments.back().face == face && segments.back().end == start) {
      segments.back().end = pos;
    } else {
      segments.push_back({start, pos, face});
    }
  }

  // Tabs are shaped as spaces (fonts rarely map U+0009) and widened afterwards.
  std::string shaped(text);
  // The swap is byte for byte, so offsets into `shaped` still match `text`.
  std::replace(shaped.begin(), shaped.end(), '\t', ' ');
  hb_buffer_t* buf = impl_->hb_buffer.get();
  for (const Segment& seg : segments) {
    hb_buffer_clear_contents(buf);
    // The whole line is given as context, with the run as the item, so cluster values come back as
    // byte offsets into the full line.
    hb_buffer_add_utf8(buf, shaped.data(), static_cast<int>(shaped.size()),
                       static_cast<unsigned>(seg.start), static_cast<int>(seg.end - seg.start));
    hb_buffer_guess_segment_properties(buf);
    // Rows are laid out left to right; a right-to-left script keeps its logical
    // order rather than being mirrored.
    hb_buffer_set_direction(buf, HB_DIRECTION_LTR);
    hb_shape(seg.face->hb_font.get(), buf, nullptr, 0);
    unsigned n = 0;
    hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf, &n);
    hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf, &n);
    // Example: upem 1000 at size 20 gives 0.02, so an advance of 600 units becomes 12 pixels.
    const float scale = font_size / seg.face->upem;
    // A tab spans tab_width space advances of this run's face.
    const float tab_px = seg.face->space * scale * tabs;
    // A glyph's cluster ends where the next higher cluster of the segment begins.
    std::vector<std::size_t> starts;
    starts.reserve(n);
    // The sorted, deduplicated cluster starts let each glyph's cluster end be found with a binary
    // search.
    for (unsigned i = 0; i < n; ++i) starts.push_back(info[i].cluster);
    std::sort(starts.begin(), starts.end());
    starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
    for (unsigned i = 0; i < n; ++i) {
      LayoutGlyph g;
      g.start = info[i].cluster;
      auto next = std::upper_bound(starts.begin(), starts.end(), g.start);
      // Example: clusters 0, 0, 3 in a run ending at byte 5. Both glyphs at 0 end at 3, and the
      // glyph at 3 ends at the run's end, 5.
      g.end = next == starts.end() ? seg.end : *next;
      g.x = pen;
      g.w = static_cast<float>(pos[i].x_advance) * scale;
      // Tabs are found in the original text, because `shaped` holds spaces there.
      if (text[g.start] == '\t') g.w = next_tab_stop(pen, tab_px) - pen;
      g.x_offset = static_cast<float>(pos[i].x_offset) * scale;
      // HarfBuzz offsets point up; LayoutGlyph's y points down, hence the negation.
      g.y_offset = -static_cast<float>(pos[i].y_offset) * scale;
      g.font_size = font_size;
      g.glyph_id = info[i].codepoint;
      g.face = &seg.face->face;
      g.color = attrs.get(g.start).color;
      // `pen` carries over from run to run, so `x` keeps counting along the whole line.
      pen += g.w;
      out.push_back(g);
    }
  }
  return out;
}

}  // namespace tolvan
