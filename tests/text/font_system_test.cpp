// Tests with the real embedded fonts and the system's fontconfig.
#include "text/font_system.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <gtest/gtest.h>

#include "text/buffer.h"

namespace tolvan {
namespace {

FontSystem& real_fonts() {
  static FontSystem fonts;
  return fonts;
}

TEST(FontSystem, JetBrainsMonoAdvancesSevenPointEightAtThirteenPixels) {
  AttrsList attrs;
  const auto glyphs = real_fonts().shape_line("abc->x", attrs, 13, 4);
  ASSERT_EQ(glyphs.size(), 6u);
  for (std::size_t i = 0; i < glyphs.size(); ++i) {
    EXPECT_NEAR(glyphs[i].w, 7.8, 0.01) << i;
    EXPECT_NEAR(glyphs[i].x, 7.8 * static_cast<double>(i), 0.05) << i;
    ASSERT_NE(glyphs[i].face, nullptr);
    EXPECT_EQ(glyphs[i].face->family, "JetBrains Mono");
    EXPECT_NE(glyphs[i].glyph_id, 0u);
    EXPECT_EQ(glyphs[i].font_size, 13.0f);
  }
  EXPECT_EQ(glyphs[3].start, 3u);
  EXPECT_EQ(glyphs[3].end, 4u);
}

TEST(FontSystem, FacesFollowFamilyAndWeight) {
  struct Case {
    const char* family;
    std::uint16_t weight;
    const char* want_family;
    std::uint16_t want_weight;
  };
  const Case cases[] = {
      {"JetBrains Mono", 400, "JetBrains Mono", 400},
      {"jetbrains mono", 700, "JetBrains Mono", 700},
      {"No Such Family 12345", 400, "JetBrains Mono", 400},
      {"No Such Family 12345", 700, "JetBrains Mono", 700},
  };
  for (const Case& c : cases) {
    Attrs a;
    a.family = c.family;
    a.weight = c.weight;
    const FontFace* face = real_fonts().face_for(a);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->family, c.want_family) << c.family;
    EXPECT_EQ(face->weight, c.want_weight) << c.family;
    ASSERT_NE(face->ft_face, nullptr);
    // The handle is a working FreeType face: it renders a glyph.
    FT_Face ft = face->ft_face;
    ASSERT_EQ(FT_Set_Pixel_Sizes(ft, 0, 13), 0);
    EXPECT_EQ(FT_Load_Char(ft, 'g', FT_LOAD_RENDER), 0);
    EXPECT_GT(ft->glyph->bitmap.rows, 0u);
  }
}

TEST(FontSystem, SystemFamiliesComeFromFontconfig) {
  Attrs a;
  a.family = "DejaVu Sans";
  const FontFace* face = real_fonts().face_for(a);
  ASSERT_NE(face, nullptr);
  if (face->family != "DejaVu Sans") GTEST_SKIP() << "DejaVu Sans is not installed";
  // A proportional face: "i" is narrower than "m".
  const auto glyphs = real_fonts().shape_line("im", AttrsList(a), 13, 4);
  ASSERT_EQ(glyphs.size(), 2u);
  EXPECT_LT(glyphs[0].w, glyphs[1].w);
}

TEST(FontSystem, CharactersTheFaceLacksComeFromAFallbackFace) {
  // Hebrew alef: not in JetBrains Mono, in most system sans faces.
  const auto glyphs = real_fonts().shape_line(
      "a\xD7\x90"
      "b",
      AttrsList{}, 13, 4);
  ASSERT_EQ(glyphs.size(), 3u);
  EXPECT_EQ(glyphs[0].face->family, "JetBrains Mono");
  EXPECT_EQ(glyphs[2].face->family, "JetBrains Mono");
  if (glyphs[1].face->family == "JetBrains Mono") GTEST_SKIP() << "no font has U+05D0";
  EXPECT_NE(FT_Get_Char_Index(glyphs[1].face->ft_face, 0x05D0), 0u);
  EXPECT_NE(glyphs[1].glyph_id, 0u);
  EXPECT_EQ(glyphs[1].start, 1u);
  EXPECT_EQ(glyphs[1].end, 3u);
  // The pen runs on past the fallback glyph.
  EXPECT_NEAR(glyphs[2].x, glyphs[1].x + glyphs[1].w, 0.001);
}

TEST(FontSystem, ThirteenPixelRowsPlaceTheBaselineInsideTheRow) {
  Buffer b(Metrics{13, 19});
  b.set_text("Ag", Attrs{});
  b.shape_until_scroll(real_fonts());
  const auto runs = b.layout_runs();
  ASSERT_EQ(runs.size(), 1u);
  const FontMetrics m = real_fonts().metrics(Attrs{}, 13);
  EXPECT_GT(m.ascent, 0);
  EXPECT_GT(m.descent, 0);
  EXPECT_FLOAT_EQ(runs[0].baseline, (19 - (m.ascent + m.descent)) / 2 + m.ascent);
  EXPECT_NEAR(b.first_line_width(), 2 * 7.8, 0.02);
}

TEST(FontSystem, HitsAgreeWithShapedGlyphsOfAProportionalFace) {
  Attrs sans;
  sans.family = "DejaVu Sans";  // the default face stands in when it is missing
  Buffer b(Metrics{13, 19});
  b.set_text("Wi\xC3\xA4 x\xE2\x86\x92\xC3\x9F", sans);
  b.shape_until_scroll(real_fonts());
  const auto runs = b.layout_runs();
  ASSERT_EQ(runs.size(), 1u);
  for (const LayoutGlyph& g : runs[0].glyphs) {
    EXPECT_EQ(b.hit(g.x + g.w * 0.25f, 9), (Cursor{0, g.start})) << g.start;
    EXPECT_EQ(b.hit(g.x + g.w * 0.75f, 9), (Cursor{0, g.end})) << g.start;
  }
}

// Marks with no precomposed form stay glyphs of their own, with no advance, in
// their base letter's cluster: the right half of the letter still ends the cluster.
TEST(FontSystem, HitsOnALetterWithCombiningMarksGiveTheWholeCluster) {
  struct Case {
    const char* text;
    std::size_t cluster_end;  // bytes of the first letter and its marks
  };
  const Case cases[] = {
      {"x\xCC\x81y", 3},          // x, combining acute
      {"q\xCC\xA3\xCC\x81z", 5},  // q, dot below, acute
  };
  for (const Case& c : cases) {
    Buffer b(Metrics{13, 19});
    b.set_text(c.text, Attrs{});
    b.shape_until_scroll(real_fonts());
    const auto runs = b.layout_runs();
    ASSERT_EQ(runs.size(), 1u);
    ASSERT_GT(runs[0].glyphs.size(), 2u) << c.text;  // the marks were not composed away
    const LayoutGlyph& base = runs[0].glyphs[0];
    EXPECT_EQ(b.hit(base.x + base.w * 0.25f, 9), (Cursor{0, 0})) << c.text;
    EXPECT_EQ(b.hit(base.x + base.w * 0.75f, 9), (Cursor{0, c.cluster_end})) << c.text;
  }
}

}  // namespace
}  // namespace tolvan
