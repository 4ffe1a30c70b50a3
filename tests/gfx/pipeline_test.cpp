// The quad, line and mask pipelines drawn into an offscreen sRGB target and
// read back.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "gfx/line_pipeline.h"
#include "gfx/mask_pipeline.h"
#include "gfx/quad_pipeline.h"
#include "gfx/readback.h"
#include "gfx/render_pass.h"
#include "gfx/render_target.h"
#include "gl_harness.h"

namespace tolvan {
namespace {

using test::linear_of;
using test::pixel;
using test::srgb_byte;

constexpr std::array<float, 4> kBlack = {0, 0, 0, 1};

// Fixture giving each test one quad, one line and one mask pipeline plus a 96 × 64 offscreen
// target. The optionals stay empty when the base fixture skips the test, so nothing touches GL
// without a context.
class PipelineTest : public test::GlTest {
 protected:
  void SetUp() override {
    test::GlTest::SetUp();
    // A skipped or fatally failed base SetUp leaves every member empty; gtest then does not run
    // the test body, so the members are never dereferenced.
    if (IsSkipped() || HasFatalFailure()) return;
    auto quads = QuadPipeline::create();
    ASSERT_TRUE(quads) << quads.error();
    quads_.emplace(std::move(*quads));
    auto lines = LinePipeline::create();
    ASSERT_TRUE(lines) << lines.error();
    lines_.emplace(std::move(*lines));
    auto masks = MaskPipeline::create();
    ASSERT_TRUE(masks) << masks.error();
    masks_.emplace(std::move(*masks));
    target_ = RenderTarget::create(kW, kH, "test.target");
    ASSERT_TRUE(target_);
  }
  // Releases the pipelines and target before the base TearDown runs, so their GL objects go away
  // while the harness still holds the context.
  void TearDown() override {
    quads_.reset();
    lines_.reset();
    masks_.reset();
    target_.reset();
    test::GlTest::TearDown();
  }

  // Each test opens the pass in its own block so the RenderPass destructor ends it before read()
  // takes the pixels back.
  RenderPass pass(std::array<float, 4> clear = kBlack) {
    return RenderPass(target_->framebuffer(), kW, kH, "test.pass", clear);
  }
  // Reads the whole target as RGBA bytes, row by row, in the target's own size.
  RgbaImage read() { return read_pixels(target_->framebuffer(), kW, kH); }

  static constexpr int kW = 96;
  static constexpr int kH = 64;
  std::optional<QuadPipeline> quads_;
  std::optional<LinePipeline> lines_;
  std::optional<MaskPipeline> masks_;
  std::optional<RenderTarget> target_;
};

// Every pixel inside [x0, x1) × [y0, y1) reads `inside`, every other `outside`.
void expect_rect(const RgbaImage& image, int x0, int y0, int x1, int y1, std::array<int, 4> inside,
                 std::array<int, 4> outside) {
  // Counts every mismatch but reports only the first three, so a wholly wrong image yields three
  // messages and one failed count. An empty rectangle such as (0, 0, 0, 0) makes every pixel
  // "outside", which tests use to demand the clear colour everywhere.
  int wrong = 0;
  for (int y = 0; y < static_cast<int>(image.height); ++y)
    for (int x = 0; x < static_cast<int>(image.width); ++x) {
      // Half-open bounds: a rectangle from x 10 with width 30 covers pixels 10 to 39.
      const bool in = x >= x0 && x < x1 && y >= y0 && y < y1;
      if (pixel(image, x, y) != (in ? inside : outside) && ++wrong <= 3)
        ADD_FAILURE() << "pixel " << x << "," << y << (in ? " inside" : " outside");
    }
  EXPECT_EQ(wrong, 0);
}

// Instance buffers start at a minimum, round a larger request up to the next power of two, and
// keep their size when a later upload is smaller.
TEST_F(PipelineTest, UploadGrowsToThePowerOfTwoAndNeverShrinks) {
  enum class Kind { Quad, Line, Mask };
  struct Case {
    const char* name;
    Kind kind;
    std::vector<std::size_t> uploads;
    std::uint64_t capacity;
    std::int64_t bytes;
  };
  // The expected bytes imply 32 bytes per quad or mask instance and 48 per line instance. For
  // example, 257 quads round to 512, and 512 × 32 = 16384. The quad minimum is 256 and the mask
  // minimum is 8, so nine masks give 16 × 32 = 512.
  const Case cases[] = {
      {"quads: nothing uploaded", Kind::Quad, {0}, 256, 8192},
      {"quads: one", Kind::Quad, {1}, 256, 8192},
      {"quads: exactly full", Kind::Quad, {256}, 256, 8192},
      {"quads: one over", Kind::Quad, {257}, 512, 16384},
      {"quads: 1000 then 10", Kind::Quad, {1000, 10}, 1024, 32768},
      {"lines: 1000", Kind::Line, {1000}, 1024, 49152},
      {"lines: 1000 then 10 keeps the larger buffer", Kind::Line, {1000, 10}, 1024, 49152},
      {"lines: 257 then 0", Kind::Line, {257, 0}, 512, 24576},
      {"masks: one", Kind::Mask, {1}, 8, 256},
      {"masks: nine", Kind::Mask, {9}, 16, 512},
  };
  // Fresh pipelines for each case, so growth from an earlier case cannot leak into the capacity
  // checked here.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto quads = QuadPipeline::create();
    ASSERT_TRUE(quads) << quads.error();
    auto lines = LinePipeline::create();
    ASSERT_TRUE(lines) << lines.error();
    auto masks = MaskPipeline::create();
    ASSERT_TRUE(masks) << masks.error();
    for (std::size_t n : c.uploads) {
      switch (c.kind) {
        case Kind::Quad:
          // Value-initialised instances: only their number matters to buffer sizing.
          quads->upload(kW, kH, std::vector<QuadInstance>(n));
          break;
        case Kind::Line:
          lines->upload(kW, kH, std::vector<LineInstance>(n));
          break;
        case Kind::Mask:
          masks->upload(kW, kH, std::vector<MaskInstance>(n));
          break;
      }
    }
    const std::uint64_t capacity = c.kind == Kind::Quad   ? quads->capacity()
                                   : c.kind == Kind::Line ? lines->capacity()
                                                          : masks->capacity();
    const std::int64_t bytes = c.kind == Kind::Quad   ? quads->instance_buffer_bytes()
                               : c.kind == Kind::Line ? lines->instance_buffer_bytes()
                                                      : masks->instance_buffer_bytes();
    const std::uint32_t count = c.kind == Kind::Quad   ? quads->count()
                                : c.kind == Kind::Line ? lines->count()
                                                       : masks->count();
    EXPECT_EQ(capacity, c.capacity);
    EXPECT_EQ(bytes, c.bytes);
    // The count follows the last upload even when capacity does not shrink. "1000 then 10" gives
    // capacity 1024 and count 10.
    EXPECT_EQ(count, c.uploads.back());
  }
}

TEST_F(PipelineTest, DrawsExactlyTheRequestedInstanceRange) {
  // Ten 8 × 8 white squares side by side, square i at x = 8i + 4.
  std::vector<QuadInstance> squares;
  // The rectangle is {x, y, width, height}, so square i covers x 8i + 4 up to 8i + 12 and y 8 up
  // to 16.
  for (int i = 0; i < 10; ++i)
    squares.push_back({{static_cast<float>(8 * i + 4), 8, 8, 8}, {1, 1, 1, 1}});
  struct Case {
    std::uint32_t start, end;
    std::set<int> drawn;
  };
  // An empty range (5, 5) and an inverted one (6, 5) draw nothing. An end beyond the uploaded
  // count of 10 rejects the whole range rather than clamping it.
  const Case cases[] = {
      {0, 10, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
      {5, 5, {}},
      {6, 5, {}},
      // Past the count nothing is drawn, not even the instances that exist.
      {8, 11, {}},
      {8, 10, {8, 9}},
      {3, 4, {3}},
  };
  quads_->upload(kW, kH, squares);
  // Every case clears the target afresh in its own pass, so squares from the previous case cannot
  // survive into this one.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "draw " << c.start << ".." << c.end);
    {
      RenderPass p = pass();
      quads_->draw(p, c.start, c.end);
    }
    const RgbaImage image = read();
    for (int i = 0; i < 10; ++i) {
      const int want = c.drawn.count(i) ? 255 : 0;
      // Probes the centre of square i, (8i + 8, 12), reading the red channel: 255 where drawn, 0
      // where only the black clear shows.
      EXPECT_EQ(pixel(image, 8 * i + 8, 12)[0], want) << "square " << i;
    }
  }
}

TEST_F(PipelineTest, EmptyUploadMakesLaterDrawsDoNothing) {
  const std::vector<QuadInstance> one = {{{0, 0, kW, kH}, {1, 1, 1, 1}}};
  // The second, empty upload sets the count to 0, so draw(0, 1) asks for past the count and, as in
  // the (8, 11) case, draws nothing.
  quads_->upload(kW, kH, one);
  quads_->upload(kW, kH, {});
  {
    RenderPass p = pass();
    quads_->draw(p, 0, 1);
  }
  expect_rect(read(), 0, 0, 0, 0, {}, {0, 0, 0, 255});
}

TEST_F(PipelineTest, QuadsCoverIntegerRectanglesExactly) {
  struct Case {
    std::array<float, 4> rect;
  };
  // A rectangle partly off the surface must still light its visible part exactly; {40, 10, 56, 54}
  // ends at (96, 64), the target's own corner.
  const Case cases[] = {
      {{10, 20, 30, 15}}, {{0, 0, 1, 1}},
      {{95, 63, 1, 1}},   {{-5, -5, 20, 10}},  // partly off the surface
      {{40, 10, 56, 54}},                      // to the far corner
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.rect[0] << "," << c.rect[1] << " " << c.rect[2] << "x" << c.rect[3]);
    const std::vector<QuadInstance> q = {{c.rect, {1, 0, 0, 1}}};
    quads_->upload(kW, kH, q);
    {
      RenderPass p = pass();
      quads_->draw(p, 0, 1);
    }
    // Truncating to int is exact here because every rectangle in the table has integer corners.
    const int x0 = static_cast<int>(c.rect[0]), y0 = static_cast<int>(c.rect[1]);
    expect_rect(read(), x0, y0, x0 + static_cast<int>(c.rect[2]), y0 + static_cast<int>(c.rect[3]),
                {255, 0, 0, 255}, {0, 0, 0, 255});
  }
}

TEST_F(PipelineTest, GlobalsFollowTheSurfaceSizeOfEachUpload) {
  // The same list uploaded for a 48-pixel-wide surface then for the real one:
  // the second upload's size must place the quad.
  const std::vector<QuadInstance> q = {{{10, 10, 20, 20}, {0, 1, 0, 1}}};
  // If the 48 × 32 globals were still in force on the 96 × 64 target, positions would double and
  // the quad would land at 20 to 60 instead of 10 to 30.
  quads_->upload(48, 32, q);
  quads_->upload(kW, kH, q);
  {
    RenderPass p = pass();
    quads_->draw(p, 0, 1);
  }
  expect_rect(read(), 10, 10, 30, 30, {0, 255, 0, 255}, {0, 0, 0, 255});
}

TEST_F(PipelineTest, ClearAndBlendHappenInLinearLight) {
  struct Case {
    const char* name;
    std::array<float, 4> clear;
    std::optional<std::array<float, 4>> quad_color;
    std::array<int, 4> want;
  };
  // srgb_byte encodes a linear value as an sRGB byte, so a blend done in linear light reads back
  // as these encoded bytes.
  const int half = srgb_byte(0.5f);  // 188
  // Expected values follow source-over blending in linear light. White at alpha 0.5 over
  // transparent black gives colour 0.5 → 188 and alpha 0.5 + 0 × 0.5 → 128. Red at 0.25 over blue
  // gives red 0.25 and blue 1 × 0.75.
  const Case cases[] = {
      {"clear to linear 0.5", {0.5f, 0.5f, 0.5f, 1}, std::nullopt, {half, half, half, 255}},
      {"white at alpha 0.5 over black", {0, 0, 0, 0}, {{1, 1, 1, 0.5f}}, {half, half, half, 128}},
      {"black at alpha 0.5 over white", {1, 1, 1, 1}, {{0, 0, 0, 0.5f}}, {half, half, half, 255}},
      {"red at alpha 0.25 over blue",
       {0, 0, 1, 1},
       {{1, 0, 0, 0.25f}},
       {srgb_byte(0.25f), 0, srgb_byte(0.75f), 255}},
      {"alpha 0 leaves the target",
       {0.2f, 0.4f, 0.6f, 1},
       {{1, 1, 1, 0}},
       {srgb_byte(0.2f), srgb_byte(0.4f), srgb_byte(0.6f), 255}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<QuadInstance> q;
    if (c.quad_color) q.push_back({{0, 0, kW, kH}, *c.quad_color});
    quads_->upload(kW, kH, q);
    {
      RenderPass p = pass(c.clear);
      // With no quad the range is 0 to 0, so the case checks the clear colour alone.
      quads_->draw(p, 0, static_cast<std::uint32_t>(q.size()));
    }
    const auto got = pixel(read(), 40, 30);
    // A tolerance of 2 absorbs rounding in the sRGB encode and the 8-bit blend.
    for (int ch = 0; ch < 4; ++ch) EXPECT_NEAR(got[ch], c.want[ch], 2) << "channel " << ch;
  }
}

// The line instance is {start, end, {width, …}, colour}. Each expected value is the share of a
// pixel row the band covers. For example, y 10.25 with width 2 spans 9.25 to 11.25, giving rows 9,
// 10 and 11 coverage 0.75, 1 and 0.25.
TEST_F(PipelineTest, LineCoverageFallsOffOverOnePixel) {
  // Coverage read back as linear light across rows at x = 15 (inside the
  // segment), plus the columns just beyond the ends.
  struct Case {
    const char* name;
    float y;
    float width;
    std::vector<std::pair<int, float>> rows;  // row, coverage
  };
  const Case cases[] = {
      {"centred on a pixel row", 10.5f, 1, {{8, 0}, {9, 0}, {10, 1}, {11, 0}, {12, 0}}},
      {"on the edge between rows", 10.0f, 1, {{7, 0}, {9, 0.5f}, {10, 0.5f}, {12, 0}}},
      {"three pixels wide", 10.5f, 3, {{7, 0}, {8, 0}, {9, 1}, {10, 1}, {11, 1}, {12, 0}, {13, 0}}},
      {"two pixels wide, off-centre",
       10.25f,
       2,
       {{8, 0}, {9, 0.75f}, {10, 1}, {11, 0.25f}, {12, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A horizontal segment from x 10 to 20 in white, so the green channel read back carries the
    // coverage alone.
    const std::vector<LineInstance> l = {{{10, c.y}, {20, c.y}, {c.width, 0, 0, 0}, {1, 1, 1, 1}}};
    lines_->upload(kW, kH, l);
    {
      RenderPass p = pass();
      lines_->draw(p, 0, 1);
    }
    const RgbaImage image = read();
    for (auto [row, coverage] : c.rows)
      EXPECT_NEAR(linear_of(pixel(image, 15, row)[1]), coverage, 0.02f) << "row " << row;
    // The ends reach half the width further: x from 10 − w/2 to 20 + w/2.
    const int row = static_cast<int>(c.y);
    const float hw = c.width / 2;
    // For width 3, hw = 1.5, so pixels 9 and 20 must be lit while 6 and 23 stay black. The two
    // pixels between are left unchecked because of partial coverage.
    EXPECT_GT(linear_of(pixel(image, static_cast<int>(10 - hw) + 1, row)[1]), 0.2f);
    EXPECT_GT(linear_of(pixel(image, static_cast<int>(20 + hw) - 1, row)[1]), 0.2f);
    EXPECT_EQ(pixel(image, static_cast<int>(10 - hw) - 2, row)[1], 0);
    EXPECT_EQ(pixel(image, static_cast<int>(20 + hw) + 2, row)[1], 0);
  }
}

TEST_F(PipelineTest, HorizontalExtentOfAOnePixelLine) {
  // From (10, 10.5) to (20, 10.5), width 1: x from 9.5 to 20.5.
  const std::vector<LineInstance> l = {{{10, 10.5f}, {20, 10.5f}, {1, 0, 0, 0}, {1, 1, 1, 1}}};
  lines_->upload(kW, kH, l);
  {
    RenderPass p = pass();
    lines_->draw(p, 0, 1);
  }
  const RgbaImage image = read();
  // Pixels 10 to 19 lie wholly inside 9.5 to 20.5. Pixels 9 and 20 are only half covered, which is
  // why the checks jump to 8 and 21.
  for (int x = 10; x <= 19; ++x) EXPECT_EQ(pixel(image, x, 10)[0], 255) << x;
  EXPECT_EQ(pixel(image, 8, 10)[0], 0);
  EXPECT_EQ(pixel(image, 21, 10)[0], 0);
}

TEST_F(PipelineTest, DiagonalLinesKeepTheirThickness) {
  // Summed coverage down one column of a 45° line of width w is about w × √2
  // (a width-1 line is too narrow: its sum depends on where the samples fall).
  for (float width : {2.0f, 3.0f, 4.0f}) {
    SCOPED_TRACE(width);
    // At 45° the band of perpendicular width w crosses a vertical column over w / cos 45° = w√2
    // pixels; width 3 should sum to about 4.24.
    const std::vector<LineInstance> l = {{{10, 10}, {50, 50}, {width, 0, 0, 0}, {1, 1, 1, 1}}};
    lines_->upload(kW, kH, l);
    {
      RenderPass p = pass();
      lines_->draw(p, 0, 1);
    }
    const RgbaImage image = read();
    float sum = 0;
    // Sums linear coverage, not bytes, down column 30, where the line passes near y 30.
    for (int y = 0; y < kH; ++y) sum += linear_of(pixel(image, 30, y)[1]);
    EXPECT_NEAR(sum, width * 1.41421f, 0.15f);
  }
}

TEST_F(PipelineTest, DegenerateShapesDrawNothing) {
  // A zero-length line and quads of zero width and zero height: none may light a pixel.
  const std::vector<LineInstance> l = {{{30, 30}, {30, 30}, {4, 0, 0, 0}, {1, 1, 1, 1}}};
  const std::vector<QuadInstance> q = {{{10, 10, 0, 20}, {1, 1, 1, 1}},
                                       {{10, 10, 20, 0}, {1, 1, 1, 1}}};
  lines_->upload(kW, kH, l);
  quads_->upload(kW, kH, q);
  {
    RenderPass p = pass();
    lines_->draw(p, 0, 1);
    quads_->draw(p, 0, 2);
  }
  expect_rect(read(), 0, 0, 0, 0, {}, {0, 0, 0, 255});
}

// Draws within one pass land in call order. Splitting the quad list into ranges 0..1 and 1..2 lets
// the line fall between the base and overlay quads.
TEST_F(PipelineTest, BaseLayerThenOtherDrawsThenOverlay) {
  // Quads: a red base square and a blue overlay square; a green line between.
  const std::vector<QuadInstance> q = {{{10, 10, 40, 40}, {1, 0, 0, 1}},
                                       {{30, 20, 20, 20}, {0, 0, 1, 1}}};
  // Width 5 around y 30.5 covers rows 28 to 32 across the whole target, so (15, 30) is inside the
  // red square and (70, 30) lies outside both quads.
  const std::vector<LineInstance> l = {{{0, 30.5f}, {96, 30.5f}, {5, 0, 0, 0}, {0, 1, 0, 1}}};
  quads_->upload(kW, kH, q);
  lines_->upload(kW, kH, l);
  {
    RenderPass p = pass();
    quads_->draw(p, 0, 1);
    lines_->draw(p, 0, 1);
    quads_->draw(p, 1, 2);
  }
  const RgbaImage image = read();
  EXPECT_EQ(pixel(image, 15, 15), (std::array<int, 4>{255, 0, 0, 255}));  // base only
  EXPECT_EQ(pixel(image, 15, 30), (std::array<int, 4>{0, 255, 0, 255}));  // line over base
  EXPECT_EQ(pixel(image, 40, 30), (std::array<int, 4>{0, 0, 255, 255}));  // overlay over line
  EXPECT_EQ(pixel(image, 40, 25), (std::array<int, 4>{0, 0, 255, 255}));  // overlay over base
  EXPECT_EQ(pixel(image, 70, 30), (std::array<int, 4>{0, 255, 0, 255}));  // line alone
}

// A w × h mask whose texels all have the given RGBA.
std::vector<std::uint8_t> solid_mask(int w, int h, std::array<std::uint8_t, 4> rgba) {
  // Texels are stored row by row, four bytes each, so a 2 × 2 mask is 16 bytes.
  std::vector<std::uint8_t> bytes;
  for (int i = 0; i < w * h; ++i) bytes.insert(bytes.end(), rgba.begin(), rgba.end());
  return bytes;
}

TEST_F(PipelineTest, MaskDrawsNothingBeforeATextureIsSet) {
  const std::vector<MaskInstance> m = {{{0, 0, kW, kH}, {1, 1, 1, 1}}};
  masks_->upload(kW, kH, m);
  {
    RenderPass p = pass();
    // With a mask instance uploaded but no texture ever set, draw must leave the target at its
    // clear colour.
    masks_->draw(p);
  }
  expect_rect(read(), 0, 0, 0, 0, {}, {0, 0, 0, 255});
}

TEST_F(PipelineTest, MaskCoverageComesFromAlphaOnly) {
  struct Case {
    std::array<std::uint8_t, 4> texel;
    float instance_alpha;
    float coverage;
  };
  // Coverage is texel alpha × instance alpha, and the texel's RGB is ignored. Alpha 128 at
  // instance alpha 0.5 gives about 64/255. The instance colour {1, 0.5, 0} over black then reads
  // as that coverage in red and half of it in green.
  const Case cases[] = {
      {{255, 0, 0, 128}, 1, 128 / 255.0f},     {{0, 0, 0, 128}, 1, 128 / 255.0f},
      {{255, 255, 255, 128}, 1, 128 / 255.0f}, {{0, 255, 0, 255}, 0.5f, 0.5f},
      {{10, 20, 30, 128}, 0.5f, 64 / 255.0f},  {{255, 255, 255, 0}, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "texel " << int{c.texel[0]} << "," << int{c.texel[1]} << "," << int{c.texel[2]}
                 << "," << int{c.texel[3]} << " alpha " << c.instance_alpha);
    ASSERT_TRUE(masks_->set_texture(solid_mask(2, 2, c.texel), 2, 2));
    const std::vector<MaskInstance> m = {{{10, 10, 40, 40}, {1, 0.5f, 0, c.instance_alpha}}};
    masks_->upload(kW, kH, m);
    {
      RenderPass p = pass();
      masks_->draw(p);
    }
    // Point (30, 30) sits well inside the 10 to 50 rectangle, where the solid mask gives uniform
    // coverage.
    const auto got = pixel(read(), 30, 30);
    EXPECT_NEAR(got[0], srgb_byte(c.coverage), 2);
    EXPECT_NEAR(got[1], srgb_byte(0.5f * c.coverage), 2);
    EXPECT_EQ(got[2], 0);
  }
}

TEST_F(PipelineTest, MaskImageIsStretchedUprightOverTheRectangle) {
  // The image's first row and first column meet at the rectangle's top-left
  // corner: one opaque texel of a 2 × 2 mask lights only its own corner.
  struct Case {
    const char* name;
    int texel;  // which texel is opaque, in row order
    int lit_x, lit_y;
  };
  const Case cases[] = {
      {"top left", 0, 12, 12},
      {"top right", 1, 47, 12},
      {"bottom left", 2, 12, 47},
      {"bottom right", 3, 47, 47},
  };
  // Each 2 × 2 texel spans 20 pixels, with centres at 20 and 40. Probing 12 and 47, between a
  // texel centre and the rectangle edge, reads one texel alone under edge clamping.
  const int corners[4][2] = {{12, 12}, {47, 12}, {12, 47}, {47, 47}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::uint8_t> mask(16, 0);
    // Byte texel × 4 + 3 is that texel's alpha; texel 3 sets byte 15.
    mask[static_cast<std::size_t>(c.texel) * 4 + 3] = 255;
    ASSERT_TRUE(masks_->set_texture(mask, 2, 2));
    const std::vector<MaskInstance> m = {{{10, 10, 40, 40}, {1, 1, 1, 1}}};
    masks_->upload(kW, kH, m);
    {
      RenderPass p = pass();
      masks_->draw(p);
    }
    const RgbaImage image = read();
    for (const auto& corner : corners) {
      const bool lit = corner[0] == c.lit_x && corner[1] == c.lit_y;
      EXPECT_EQ(pixel(image, corner[0], corner[1])[0], lit ? 255 : 0)
          << "corner " << corner[0] << "," << corner[1];
    }
  }
}

TEST_F(PipelineTest, ASecondTextureReplacesTheFirst) {
  // First an opaque 2 × 2 mask; then a 4 × 1 mask opaque only at its ends.
  ASSERT_TRUE(masks_->set_texture(solid_mask(2, 2, {255, 255, 255, 255}), 2, 2));
  // Only the alpha bytes of texel 0 (byte 3) and texel 3 (byte 15) are 255.
  const std::vector<std::uint8_t> ends = {0, 0, 0, 255, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 255};
  // Different dimensions from the first mask. If the 2 × 2 opaque mask survived, pixel 19 would
  // read lit.
  ASSERT_TRUE(masks_->set_texture(ends, 4, 1));
  const std::vector<MaskInstance> m = {{{0, 10, 40, 10}, {1, 1, 1, 1}}};
  masks_->upload(kW, kH, m);
  {
    RenderPass p = pass();
    masks_->draw(p);
  }
  const RgbaImage image = read();
  // Each texel spans 10 pixels; between the centres of texels 1 and 2 both are
  // clear, and clamping keeps the outer halves of texels 0 and 3 opaque.
  EXPECT_EQ(pixel(image, 2, 15)[1], 255);
  EXPECT_EQ(pixel(image, 19, 15)[1], 0);
  EXPECT_EQ(pixel(image, 37, 15)[1], 255);
}

// Each refused set_texture must leave the previously set mask in place. A pipeline that has never
// had a mask keeps none after a refusal.
TEST_F(PipelineTest, RefusedTextureKeepsThePreviousMask) {
  GLint max_size = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &max_size);
  // One texel past GL_MAX_TEXTURE_SIZE, with exactly 4 bytes per texel allocated below so that
  // only the width is wrong.
  const auto big = static_cast<std::uint32_t>(max_size) + 1;
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    std::uint32_t w, h;
  };
  // A 2 × 2 mask needs exactly 16 bytes, so 15 and 17 are both refused.
  const Case cases[] = {
      {"too few bytes", std::vector<std::uint8_t>(15, 0), 2, 2},
      {"too many bytes", std::vector<std::uint8_t>(17, 0), 2, 2},
      {"zero width", {}, 0, 2},
      {"zero height", {}, 2, 0},
      {"wider than GL allows", std::vector<std::uint8_t>(std::size_t{4} * big, 0), big, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Re-establishes an opaque mask each case so the check below depends on this case's refusal
    // alone.
    ASSERT_TRUE(masks_->set_texture(solid_mask(2, 2, {0, 0, 0, 255}), 2, 2));
    EXPECT_FALSE(masks_->set_texture(c.bytes, c.w, c.h));
    const std::vector<MaskInstance> m = {{{10, 10, 20, 20}, {1, 1, 1, 1}}};
    masks_->upload(kW, kH, m);
    {
      RenderPass p = pass();
      masks_->draw(p);
    }
    // The mask's RGB is black, but its alpha is 255 and the instance colour is white, so red 255
    // shows the old mask still drew at full coverage.
    EXPECT_EQ(pixel(read(), 20, 20)[0], 255);
  }
  // Refused before any mask was set: still nothing to draw with.
  auto fresh = MaskPipeline::create();
  ASSERT_TRUE(fresh) << fresh.error();
  // A 1 × 1 mask needs 4 bytes, so 3 are refused and has_texture stays false.
  EXPECT_FALSE(fresh->set_texture(std::vector<std::uint8_t>(3, 0), 1, 1));
  EXPECT_FALSE(fresh->has_texture());
}

}  // namespace
}  // namespace tolvan
