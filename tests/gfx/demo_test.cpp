// A screenshot-sized frame of quads, lines and a mask, saved as a PNG in the
// build folder for a person to look at.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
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

using test::pixel;

std::array<float, 4> rgb(int r, int g, int b, float a = 1) {
  auto lin = [](int v) { return test::linear_of(v); };
  return {lin(r), lin(g), lin(b), a};
}

// Three dots in a 128 × 128 image, like the title bar's configuration button.
std::vector<std::uint8_t> three_dots() {
  std::vector<std::uint8_t> rgba(128 * 128 * 4, 255);
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 128; ++x) {
      float a = 0;
      for (float cx : {24.0f, 64.0f, 104.0f}) {
        const float d =
            std::hypot(static_cast<float>(x) + 0.5f - cx, static_cast<float>(y) + 0.5f - 64);
        a = std::max(a, std::clamp(12.5f - d, 0.0f, 1.0f));
      }
      rgba[static_cast<std::size_t>(y * 128 + x) * 4 + 3] = static_cast<std::uint8_t>(a * 255);
    }
  return rgba;
}

class DemoTest : public test::GlTest {};

TEST_F(DemoTest, SavesAScreenshotOfAllThreePipelines) {
  constexpr int kW = 960, kH = 600;
  auto quads = QuadPipeline::create();
  ASSERT_TRUE(quads) << quads.error();
  auto lines = LinePipeline::create();
  ASSERT_TRUE(lines) << lines.error();
  auto masks = MaskPipeline::create();
  ASSERT_TRUE(masks) << masks.error();
  auto target = RenderTarget::create(kW, kH, "demo");
  ASSERT_TRUE(target);
  ASSERT_TRUE(masks->set_texture(three_dots(), 128, 128));

  std::vector<QuadInstance> q;
  q.push_back({{0, 0, kW, 36}, rgb(40, 44, 52)});          // title bar
  q.push_back({{0, 36, 220, kH - 36}, rgb(33, 37, 43)});   // side panel
  q.push_back({{219, 36, 1, kH - 36}, rgb(90, 96, 110)});  // splitter
  for (int i = 0; i < 12; ++i)                             // list rows
    q.push_back({{12, 52.0f + 26 * i, 196.0f - 9 * i, 16}, rgb(70, 76, 90, 0.6f + 0.03f * i)});
  q.push_back({{220, 36 + 22 * 5, kW - 220, 22}, rgb(60, 90, 140, 0.5f)});  // selected row
  const std::uint32_t base_quads = static_cast<std::uint32_t>(q.size());
  q.push_back({{560, 260, 300, 160}, rgb(24, 26, 30, 0.92f)});  // a dialog
  q.push_back({{560, 260, 300, 2}, rgb(220, 120, 60)});

  // A commit graph: lanes that fork and merge.
  std::vector<LineInstance> l;
  const std::array<float, 4> lanes[] = {rgb(97, 175, 239), rgb(152, 195, 121), rgb(229, 192, 123)};
  for (int row = 0; row < 20; ++row) {
    const float y0 = 47 + 22.0f * row, y1 = y0 + 22;
    l.push_back({{240, y0}, {240, y1}, {2, 0, 0, 0}, lanes[0]});
    if (row >= 3 && row < 12) l.push_back({{256, y0}, {256, y1}, {2, 0, 0, 0}, lanes[1]});
    if (row >= 6 && row < 16) l.push_back({{272, y0}, {272, y1}, {2, 0, 0, 0}, lanes[2]});
  }
  l.push_back({{240, 47 + 22 * 2.5f}, {256, 47 + 22 * 3.5f}, {2, 0, 0, 0}, lanes[1]});
  l.push_back({{256, 47 + 22 * 11.5f}, {240, 47 + 22 * 12.5f}, {2, 0, 0, 0}, lanes[1]});
  l.push_back({{240, 47 + 22 * 5.5f}, {272, 47 + 22 * 6.5f}, {2, 0, 0, 0}, lanes[2]});
  l.push_back({{272, 47 + 22 * 15.5f}, {240, 47 + 22 * 16.5f}, {2, 0, 0, 0}, lanes[2]});
  for (int i = 0; i < 24; ++i) {  // a fan of hairlines at every angle
    const float t = static_cast<float>(i) / 24 * 3.14159265f;
    l.push_back({{420, 480},
                 {420 + 100 * std::cos(t), 480 - 100 * std::sin(t)},
                 {1.0f + static_cast<float>(i % 3), 0, 0, 0},
                 rgb(200, 200, 210)});
  }
  const std::vector<MaskInstance> m = {{{kW - 40, 10, 16, 16}, rgb(220, 223, 228)},
                                       {{600, 300, 128, 128}, rgb(229, 192, 123)}};

  quads->upload(kW, kH, q);
  lines->upload(kW, kH, l);
  masks->upload(kW, kH, m);
  {
    RenderPass pass(target->framebuffer(), kW, kH, "tolvan.frame", rgb(28, 31, 36));
    quads->draw(pass, 0, base_quads);
    lines->draw(pass, 0, static_cast<std::uint32_t>(l.size()));
    quads->draw(pass, base_quads, static_cast<std::uint32_t>(q.size()));
    masks->draw(pass);
  }
  const RgbaImage image = read_pixels(target->framebuffer(), kW, kH);
  const std::string path = test::save_png(image, "renderer-demo");
  SCOPED_TRACE(path);
  // The title bar's colour survives the linear round trip byte for byte, and
  // the middle dot of the large mask takes the tint.
  EXPECT_EQ(pixel(image, 100, 10), (std::array<int, 4>{40, 44, 52, 255}));
  const auto dot = pixel(image, 600 + 64, 300 + 64);
  EXPECT_NEAR(dot[0], 229, 1);
  EXPECT_NEAR(dot[1], 192, 1);
  EXPECT_NEAR(dot[2], 123, 1);
}

}  // namespace
}  // namespace tolvan
