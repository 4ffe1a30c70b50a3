// One whole frame drawn by the GPU side into an offscreen target, read back and
// saved as editor-frame.png in the build folder for a person to look at. Needs
// a display (skipped without one).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "editor/editor_frame.h"
#include "editor/editor_gpu.h"
#include "editor_fixture.h"
#include "gfx/gl_harness.h"
#include "gfx/glyph_cache.h"
#include "gfx/readback.h"
#include "gfx/render_pass.h"
#include "gfx/render_target.h"

namespace tolvan::test {
namespace {

class ConfigEditorGlTest : public GlTest {
 protected:
  // sRGB bytes of a theme colour as the target stores it.
  static std::array<int, 3> stored(Rgb c) {
    const auto l = srgb_to_linear(c, 1);
    return {srgb_byte(l[0]), srgb_byte(l[1]), srgb_byte(l[2])};
  }
  static bool near(const std::array<int, 4>& p, const std::array<int, 3>& c) {
    for (int i = 0; i < 3; ++i) {
      if (std::abs(p[static_cast<std::size_t>(i)] - c[static_cast<std::size_t>(i)]) > 2)
        return false;
    }
    return true;
  }
};

TEST_F(ConfigEditorGlTest, DrawsAFrameWithThePromptOverTheText) {
  FontSystem fonts;
  const Theme theme = builtin_theme("space").value_or(Theme::fallback());
  const auto chords = default_key_chords();
  ScratchDir folder;
  write_file(folder.path() / "init.lua",
             "-- tolvan\nreturn {\n  theme = \"space\",\n  cursor_blink = true,\n}\n");
  auto w = std::make_unique<RecordingWindow>();
  w->size = {800, 600};
  const EditorContext ctx{
      .font_system = fonts, .theme = theme, .ui_font = "JetBrains Mono", .key_chords = chords};
  ConfigEditor editor(ctx, std::move(w), folder.path() / "init.lua");
  editor.window_event(ctx, KeyboardInput{char_key("x", "x")});
  editor.window_event(ctx, CursorMoved{780, 10});
  ASSERT_EQ(editor.request_close(EditorOutcome::Close), EditorOutcome::Nothing);

  const EditorFrame frame = editor.build_frame(ctx);
  auto created_gpu = create_editor_gpu();
  ASSERT_TRUE(created_gpu) << created_gpu.error();
  std::unique_ptr<EditorGpu> gpu = std::move(*created_gpu);
  auto target = RenderTarget::create(800, 600, "editor frame");
  ASSERT_TRUE(target);
  GlyphCache cache;
  ASSERT_TRUE(prepare_editor_frame(*gpu, cache, frame));
  {
    RenderPass pass(target->framebuffer(), 800, 600, kConfigEditorPassLabel, frame.clear);
    ASSERT_TRUE(render_editor_frame(*gpu, frame, pass));
  }
  trim_editor_atlas(*gpu);
  const RgbaImage image = read_pixels(target->framebuffer(), 800, 600);
  std::printf("saved %s\n", save_png(image, "editor-frame").c_str());

  // The prompt box's middle is the page colour, drawn over the dimmed text.
  EXPECT_TRUE(near(pixel(image, 400, 300), stored(theme.bg)));
  // The outline's thickness is one pixel at scale 1: the box's left edge.
  EXPECT_FALSE(near(pixel(image, 210, 300), stored(theme.bg)));
  // The window border runs along the left edge in its own colour.
  EXPECT_TRUE(near(pixel(image, 0, 300), stored(theme.border)));
  // The question's text box (19 pixels from 18 below the box's top) holds lit
  // glyph pixels; the rows just above it are plain.
  int lit = 0, above = 0;
  for (int y = 260; y < 279; ++y) {
    for (int x = 226; x < 460; ++x) lit += !near(pixel(image, x, y), stored(theme.bg));
  }
  for (int x = 226; x < 460; ++x) above += !near(pixel(image, x, 250), stored(theme.bg));
  EXPECT_EQ(above, 0);
  EXPECT_GT(lit, 10);
}

}  // namespace
}  // namespace tolvan::test
