// GPU text: text areas prepared into glyph quads on an atlas and drawn into an
// offscreen sRGB target. No golden images of whole texts (they change with the
// FreeType version): each test compares renders with each other or reads solid
// glyphs ("█" fills its whole cell).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "gfx/glyph_cache.h"
#include "gfx/readback.h"
#include "gfx/render_pass.h"
#include "gfx/render_target.h"
#include "gfx/text_atlas.h"
#include "gfx/text_renderer.h"
#include "gl_harness.h"
#include "text/buffer.h"
#include "text/font_system.h"

namespace tolvan {
namespace {

using test::pixel;

constexpr const char* kBlock = "\xE2\x96\x88";  // U+2588 FULL BLOCK

// The bounding box of the pixels whose green (or any) channel is lit.
struct Box {
  int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
  bool empty() const { return x1 < x0; }
  float cx() const { return (static_cast<float>(x0) + static_cast<float>(x1) + 1) / 2; }
  float cy() const { return (static_cast<float>(y0) + static_cast<float>(y1) + 1) / 2; }
  int width() const { return x1 - x0 + 1; }
  int height() const { return y1 - y0 + 1; }
};

Box lit_box(const RgbaImage& image) {
  Box b;
  for (int y = 0; y < static_cast<int>(image.height); ++y)
    for (int x = 0; x < static_cast<int>(image.width); ++x) {
      const auto p = pixel(image, x, y);
      if (p[0] || p[1] || p[2]) {
        b.x0 = std::min(b.x0, x);
        b.y0 = std::min(b.y0, y);
        b.x1 = std::max(b.x1, x);
        b.y1 = std::max(b.y1, y);
      }
    }
  return b;
}

class TextTest : public test::GlTest {
 protected:
  void SetUp() override {
    test::GlTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    target_ = RenderTarget::create(kW, kH, "test.text");
    ASSERT_TRUE(target_);
    auto renderer = TextRenderer::create();
    ASSERT_TRUE(renderer) << renderer.error();
    renderer_.emplace(std::move(*renderer));
    auto atlas = TextAtlas::create();
    ASSERT_TRUE(atlas) << atlas.error();
    atlas_.emplace(std::move(*atlas));
    viewport_.update(kW, kH);
  }
  void TearDown() override {
    renderer_.reset();
    atlas_.reset();
    target_.reset();
    test::GlTest::TearDown();
  }

  // A laid-out buffer, kept alive by the fixture.
  const Buffer* buffer(const std::string& text, float size = 40,
                       std::optional<std::uint32_t> span_color = std::nullopt) {
    auto b = std::make_unique<Buffer>(Metrics{size, size * 1.4f});
    if (span_color) {
      const RichSpan spans[] = {{text, Attrs{}.with_color(*span_color)}};
      b->set_rich_text(spans, Attrs{});
    } else {
      b->set_text(text, Attrs{});
    }
    b->set_size(std::nullopt, std::nullopt);
    b->shape_until_scroll(fonts_);
    buffers_.push_back(std::move(b));
    return buffers_.back().get();
  }

  static TextArea area(const Buffer* b, float left, float top, std::uint32_t color = 0xFFFFFFFF,
                       float scale = 1) {
    return {b, left, top, scale, {0, 0, kW, kH}, color};
  }

  // Prepares and renders the layers in order on one atlas, into a cleared target.
  RgbaImage draw(const std::vector<std::vector<TextArea>>& layers, TextAtlas* atlas = nullptr) {
    if (!atlas) atlas = &*atlas_;
    std::vector<TextRenderer> renderers;
    for (std::size_t i = 0; i < layers.size(); ++i) {
      auto r = TextRenderer::create();
      EXPECT_TRUE(r) << r.error();
      renderers.push_back(std::move(*r));
      const auto prepared = renderers.back().prepare(*atlas, cache_, layers[i]);
      EXPECT_TRUE(prepared) << prepared.error();
    }
    {
      RenderPass pass(target_->framebuffer(), kW, kH, "tolvan.frame", {{0, 0, 0, 1}});
      for (TextRenderer& r : renderers) {
        const auto rendered = r.render(*atlas, viewport_, pass);
        EXPECT_TRUE(rendered) << rendered.error();
      }
    }
    atlas->trim();
    return read_pixels(target_->framebuffer(), kW, kH);
  }

  static constexpr int kW = 640;
  static constexpr int kH = 160;
  FontSystem fonts_;
  GlyphCache cache_;
  std::optional<RenderTarget> target_;
  std::optional<TextRenderer> renderer_;
  std::optional<TextAtlas> atlas_;
  TextViewport viewport_;
  std::vector<std::unique_ptr<Buffer>> buffers_;
};

TEST_F(TextTest, BoundsCutGlyphsToTheirInside) {
  const Buffer* text = buffer(std::string("Ag") + kBlock + "q", 48);
  const RgbaImage whole = draw({{area(text, 20, 20)}});
  const Box box = lit_box(whole);
  ASSERT_FALSE(box.empty());
  const int mx = static_cast<int>(box.cx()), my = static_cast<int>(box.cy());
  struct Case {
    const char* name;
    TextBounds bounds;
  };
  const Case cases[] = {
      {"left half", {0, 0, mx, kH}},
      {"right half", {mx, 0, kW, kH}},
      {"top half", {0, 0, kW, my}},
      {"bottom half", {0, my, kW, kH}},
      {"a window through the middle", {mx - 13, my - 7, mx + 11, my + 9}},
      {"one pixel", {mx, my, mx + 1, my + 1}},
      {"empty", {mx, my, mx, my}},
      {"inverted", {mx + 5, my + 5, mx - 5, my - 5}},
      {"wholly outside", {0, 0, 15, 15}},
      {"negative bounds", {-100, -100, -1, -1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TextArea a = area(text, 20, 20);
    a.bounds = c.bounds;
    const RgbaImage clipped = draw({{a}});
    int wrong = 0;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        const bool inside =
            x >= c.bounds.left && x < c.bounds.right && y >= c.bounds.top && y < c.bounds.bottom;
        const auto want = inside ? pixel(whole, x, y) : std::array<int, 4>{0, 0, 0, 255};
        if (pixel(clipped, x, y) != want && ++wrong <= 3)
          ADD_FAILURE() << "pixel " << x << "," << y << (inside ? " inside" : " outside");
      }
    EXPECT_EQ(wrong, 0);
  }
}

TEST_F(TextTest, SpanColoursAndTheDefaultColourReachThePixels) {
  struct Case {
    const char* name;
    std::optional<std::uint32_t> span;
    std::uint32_t area_default;
    std::array<int, 3> want;
    int tolerance;
  };
  const Case cases[] = {
      {"default colour", std::nullopt, 0xFF3080C0, {0x30, 0x80, 0xC0}, 0},
      {"span colour wins", 0xFFE0A020, 0xFF3080C0, {0xE0, 0xA0, 0x20}, 0},
      {"span alpha blends in linear light", 0x80FFFFFF, 0xFF000000, {188, 188, 188}, 2},
      {"default alpha blends too", std::nullopt, 0x40FF0000, {137, 0, 0}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Buffer* text = buffer(kBlock, 60, c.span);
    const RgbaImage image = draw({{area(text, 40, 20, c.area_default)}});
    const auto& g = text->lines()[0].layout()->front().glyphs.front();
    const int cx = 40 + static_cast<int>(g.x + g.w / 2);
    const int cy = 20 + static_cast<int>(text->metrics().line_height / 2);
    const auto got = pixel(image, cx, cy);
    for (int ch = 0; ch < 3; ++ch) EXPECT_NEAR(got[ch], c.want[ch], c.tolerance) << ch;
  }
}

TEST_F(TextTest, GlyphsShowTheirBitmapUprightAtThePenAndBaseline) {
  // Each glyph's coverage bitmap reaches the pixels texel for texel, the right
  // way up, with its origin at left + x × scale and top + baseline × scale.
  // "F" and "g" have no mirror symmetry, so a flipped or transposed atlas
  // region shows; white on black makes each pixel the coverage itself.
  struct Case {
    const char* text;
    float left, top, scale;
  };
  const Case cases[] = {
      {"F", 20, 10, 1}, {"g", 20, 10, 1},    {"F", 7, 3, 2},
      {"g", 7, 3, 2},   {"F", 20.5f, 10, 1},  // half a pixel right of a whole pixel
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.text << " at " << c.left << "," << c.top << " scale " << c.scale);
    const Buffer* text = buffer(c.text, 30);
    const LayoutRun run = text->layout_runs().front();
    const LayoutGlyph& g = run.glyphs.front();
    const double pen_x = c.left + g.x * c.scale;
    const double whole = std::floor(pen_x);
    const int step = static_cast<int>((pen_x - whole) * kSubpixelSteps);
    const GlyphImage* bitmap = cache_.get(*g.face, g.glyph_id, 30 * c.scale, step);
    ASSERT_TRUE(bitmap && bitmap->width > 0);
    const RgbaImage image = draw({{area(text, c.left, c.top, 0xFFFFFFFF, c.scale)}});
    const int x0 = static_cast<int>(whole) + bitmap->left;
    const int y0 = static_cast<int>(std::lround(c.top + run.baseline * c.scale)) - bitmap->top;
    // The vertical rounding of the baseline is the renderer's to choose, so a
    // one-pixel shift either way is accepted; the bitmap must match exactly.
    int best = 1 << 30;
    for (int dy = -1; dy <= 1; ++dy) {
      int wrong = 0;
      for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
          const int bx = x - x0, by = y - y0 - dy;
          const bool in = bx >= 0 && bx < bitmap->width && by >= 0 && by < bitmap->height;
          const float coverage =
              in ? bitmap->coverage[static_cast<std::size_t>(by * bitmap->width + bx)] / 255.0f
                 : 0.0f;
          if (std::abs(pixel(image, x, y)[1] - test::srgb_byte(coverage)) > 1) ++wrong;
        }
      best = std::min(best, wrong);
    }
    EXPECT_EQ(best, 0);
  }
}

TEST_F(TextTest, ScaleEnlargesAboutWhereTheLayoutPutsTheGlyph) {
  const Buffer* text = buffer(kBlock, 16);
  const auto& g = text->lines()[0].layout()->front().glyphs.front();
  for (float left : {10.0f, 10.4f, 10.75f}) {
    SCOPED_TRACE(left);
    const Box one = lit_box(draw({{area(text, left, 8, 0xFFFFFFFF, 1)}}));
    const Box three = lit_box(draw({{area(text, left, 8, 0xFFFFFFFF, 3)}}));
    ASSERT_FALSE(one.empty());
    ASSERT_FALSE(three.empty());
    EXPECT_NEAR(three.width(), 3 * one.width(), 3);
    EXPECT_NEAR(three.height(), 3 * one.height(), 3);
    // Horizontally the block fills its advance: centred on x + w/2, scaled.
    EXPECT_NEAR(one.cx(), left + (g.x + g.w / 2), 1.0f);
    EXPECT_NEAR(three.cx(), left + 3 * (g.x + g.w / 2), 1.0f);
    // Vertically, where the unscaled glyph sits, three times as far from the top.
    EXPECT_NEAR(three.cy() - 8, 3 * (one.cy() - 8), 2.0f);
  }
}

TEST_F(TextTest, LaterAreasCoverEarlierOnes) {
  const Buffer* red = buffer(kBlock, 60, 0xFFFF0000);
  const Buffer* green = buffer(kBlock, 60, 0xFF00FF00);
  const auto& g = red->lines()[0].layout()->front().glyphs.front();
  const int cx = 50 + static_cast<int>(g.x + g.w / 2), cy = 30 + 42;
  struct Case {
    const char* name;
    std::vector<std::vector<TextArea>> layers;
    std::array<int, 4> want;
  };
  const Case cases[] = {
      {"red then green", {{area(red, 50, 30), area(green, 50, 30)}}, {0, 255, 0, 255}},
      {"green then red", {{area(green, 50, 30), area(red, 50, 30)}}, {255, 0, 0, 255}},
      {"overlay renderer over base",
       {{area(green, 50, 30)}, {area(red, 50, 30)}},
       {255, 0, 0, 255}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(pixel(draw(c.layers), cx, cy), c.want);
  }
}

// Every printable ASCII character, several lines of it.
std::string ascii_lines() {
  std::string s;
  for (char c = '!'; c <= '~'; ++c) {
    s += c;
    if ((c - '!') % 24 == 23) s += '\n';
  }
  return s;
}

TEST_F(TextTest, AtlasGrowsForManyGlyphsAndDrawsThemAsAFreshOneWould) {
  auto small = TextAtlas::create(64);
  ASSERT_TRUE(small) << small.error();
  auto roomy = TextAtlas::create(2048);
  ASSERT_TRUE(roomy) << roomy.error();
  const Buffer* text = buffer(ascii_lines(), 22);
  const RgbaImage reference = draw({{area(text, 4, 0)}}, &*roomy);
  const RgbaImage grown = draw({{area(text, 4, 0)}}, &*small);
  EXPECT_GT(small->side(), 64);
  EXPECT_EQ(roomy->side(), 2048);
  EXPECT_EQ(grown.pixels, reference.pixels);
  EXPECT_FALSE(lit_box(grown).empty());
}

// The glyphs go to GL in buffers that grow with the frame: one renderer drawing
// a frame of a few glyphs, then one of more glyphs than its first buffers hold,
// then a few again, draws each as a fresh renderer does.
TEST_F(TextTest, OneRendererDrawsSmallAndLargeFramesAsFreshOnesDo) {
  std::string many;
  for (int row = 0; row < 12; ++row) {
    for (int i = 0; i < 60; ++i) many += kBlock;
    many += '\n';
  }
  const std::vector<TextArea> few_areas = {area(buffer("ab", 22), 4, 0)};
  const std::vector<TextArea> many_areas = {area(buffer(many, 8), 4, 0, 0xFF00FF00)};
  const RgbaImage few = draw({few_areas});
  const RgbaImage lots = draw({many_areas});
  ASSERT_GT(lit_box(lots).height(), 100);  // every row drawn, the last ones too

  for (const auto* areas : {&few_areas, &many_areas, &few_areas}) {
    ASSERT_TRUE(renderer_->prepare(*atlas_, cache_, *areas));
    {
      RenderPass pass(target_->framebuffer(), kW, kH, "tolvan.frame", {{0, 0, 0, 1}});
      ASSERT_TRUE(renderer_->render(*atlas_, viewport_, pass));
    }
    atlas_->trim();
    EXPECT_EQ(read_pixels(target_->framebuffer(), kW, kH).pixels,
              (areas == &few_areas ? few : lots).pixels);
  }
}

TEST_F(TextTest, TrimLetsNewGlyphsReplaceUnusedOnes) {
  // An atlas that holds one set of glyphs but not two.
  auto tight = TextAtlas::create(96, 96);
  ASSERT_TRUE(tight) << tight.error();
  auto roomy = TextAtlas::create(1024);
  ASSERT_TRUE(roomy) << roomy.error();
  const Buffer* upper = buffer("ABCDEFGHIJ", 40);
  const Buffer* lower = buffer("abcdefghij", 40);
  const RgbaImage want_upper = draw({{area(upper, 4, 4)}}, &*roomy);
  const RgbaImage want_lower = draw({{area(lower, 4, 4)}}, &*roomy);

  // Both at once do not fit.
  auto r = TextRenderer::create();
  ASSERT_TRUE(r) << r.error();
  const TextArea both[] = {area(upper, 4, 4), area(lower, 4, 50)};
  EXPECT_FALSE(r->prepare(*tight, cache_, both));
  tight->trim();

  // One per frame, each frame trimmed: the old glyphs make room for the new.
  EXPECT_EQ(draw({{area(upper, 4, 4)}}, &*tight).pixels, want_upper.pixels);
  EXPECT_EQ(draw({{area(lower, 4, 4)}}, &*tight).pixels, want_lower.pixels);
  EXPECT_EQ(draw({{area(upper, 4, 4)}}, &*tight).pixels, want_upper.pixels);
  EXPECT_EQ(tight->side(), 96);
}

TEST_F(TextTest, RepackingForOneLayerKeepsTheOtherLayerRight) {
  // The overlay's glyphs fill the atlas, so it is repacked after the base layer
  // was prepared; the base layer must still draw its own glyphs.
  auto tight = TextAtlas::create(128, 256);
  ASSERT_TRUE(tight) << tight.error();
  auto roomy = TextAtlas::create(1024);
  ASSERT_TRUE(roomy) << roomy.error();
  const Buffer* base = buffer("0123", 30);
  const Buffer* overlay = buffer(ascii_lines(), 14);
  const std::vector<std::vector<TextArea>> layers = {{area(base, 4, 110)},
                                                     {area(overlay, 4, 4, 0xFF80FF80)}};
  const RgbaImage reference = draw(layers, &*roomy);
  EXPECT_EQ(draw(layers, &*tight).pixels, reference.pixels);
}

TEST_F(TextTest, GlyphsBeyondTheLargestAtlasAreAnError) {
  auto tiny = TextAtlas::create(32, 64);
  ASSERT_TRUE(tiny) << tiny.error();
  const Buffer* huge = buffer(kBlock, 120);
  const TextArea areas[] = {area(huge, 0, 0)};
  const auto result = renderer_->prepare(*tiny, cache_, areas);
  ASSERT_FALSE(result);
  EXPECT_NE(result.error().find("atlas"), std::string::npos);
}

TEST_F(TextTest, SavesASampleFrameOfUiText) {
  // The Git window's 13-pixel UI text at scale 1 and 2, for a person to look at.
  const std::string sample = "Stage Selected  main  origin/main  \xE2\x97\x8F \xE2\x80\xA2 3 ahead";
  const Buffer* one = buffer(sample, 13);
  auto two = std::make_unique<Buffer>(Metrics{26, 38});
  two->set_text(sample, Attrs{});
  two->shape_until_scroll(fonts_);
  const Buffer* colored = buffer("fix: keep the message when a commit fails", 13, 0xFFE5C07B);
  std::vector<TextArea> areas = {area(one, 8, 8, 0xFFDCDFE4), area(colored, 8, 30, 0xFFDCDFE4),
                                 area(two.get(), 8, 56, 0xFFDCDFE4, 1),
                                 area(one, 8, 100, 0xFFDCDFE4, 2)};
  const RgbaImage image = draw({areas});
  test::save_png(image, "text-sample");
  EXPECT_FALSE(lit_box(image).empty());
}

}  // namespace
}  // namespace tolvan
