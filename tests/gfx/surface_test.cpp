// A window's surface: frames drawn straight into an sRGB default framebuffer or
// through the offscreen fallback reach the window with the same bytes.
#include <SDL.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "gfx/gl_context.h"
#include "gfx/gl_debug.h"
#include "gfx/quad_pipeline.h"
#include "gfx/readback.h"
#include "gl_harness.h"
#include "platform/shell/recording_window.h"

namespace tolvan {
namespace {

using test::pixel;
using test::srgb_byte;

class SurfaceTest : public test::GlTest {};

TEST_F(SurfaceTest, BothPathsStoreLinearColoursSrgbEncoded) {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(test::gl_window(), &w, &h);
  ASSERT_GE(w, 32);
  ASSERT_GE(h, 32);
  auto quads = QuadPipeline::create();
  ASSERT_TRUE(quads) << quads.error();
  for (bool force_offscreen : {false, true}) {
    SCOPED_TRACE(force_offscreen ? "offscreen fallback" : "default framebuffer");
    WindowSurface surface(GlSurface(test::gl_context(), test::gl_shell_window()), force_offscreen);
    if (!force_offscreen && !surface.default_framebuffer_srgb()) {
      ADD_FAILURE() << "the window's framebuffer is not sRGB here; only the fallback is checked";
      continue;
    }
    EXPECT_EQ(surface.uses_offscreen(), force_offscreen);
    // Left half cleared to linear 0.5; right half white at alpha 0.25 over it.
    const std::vector<QuadInstance> q = {
        {{static_cast<float>(w / 2), 0, static_cast<float>(w), static_cast<float>(h)},
         {1, 1, 1, 0.25f}}};
    quads->upload(static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h), q);
    {
      RenderPass pass = surface.begin_frame(kGitWindowPassLabel, w, h, {0.5f, 0.5f, 0.5f, 1});
      quads->draw(pass, 0, 1);
    }
    surface.resolve();
    const RgbaImage image = read_pixels(0, w, h);
    EXPECT_NEAR(pixel(image, 4, 4)[0], srgb_byte(0.5f), 2);
    EXPECT_NEAR(pixel(image, w - 4, 4)[1], srgb_byte(0.625f), 2);
  }
}

TEST_F(SurfaceTest, OneContextDrawsToASecondWindow) {
  // The configuration editor's window shares the Git window's context; a
  // pipeline made on one window draws on the other.
  auto quads = QuadPipeline::create();
  ASSERT_TRUE(quads) << quads.error();
  SDL_Window* second =
      SDL_CreateWindow("tolvan gfx test 2", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 48,
                       40, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  ASSERT_NE(second, nullptr) << SDL_GetError();
  RecordingWindow second_shell(2);
  second_shell.native = second;
  {
    GlSurface gl_surface(test::gl_context(), second_shell);
    ASSERT_TRUE(gl_surface.begin_drawing()) << SDL_GetError();
    const PhysicalSize size = gl_surface.size_in_pixels();
    const int w = static_cast<int>(size.width), h = static_cast<int>(size.height);
    WindowSurface surface(std::move(gl_surface));
    const std::vector<QuadInstance> q = {{{8, 8, 16, 16}, {0, 1, 0, 1}}};
    quads->upload(static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h), q);
    {
      RenderPass pass = surface.begin_frame(kConfigEditorPassLabel, w, h, {0, 0, 0, 1});
      quads->draw(pass, 0, 1);
    }
    surface.resolve();
    const RgbaImage image = read_pixels(0, w, h);
    EXPECT_EQ(pixel(image, 16, 16), (std::array<int, 4>{0, 255, 0, 255}));
    EXPECT_EQ(pixel(image, 30, 30)[1], 0);
  }
  ASSERT_TRUE(test::ensure_gl());
  SDL_DestroyWindow(second);
}

TEST_F(SurfaceTest, PassesCloseTheirDebugGroup) {
  if (!gl_debug_available()) GTEST_SKIP() << "no KHR_debug";
  GLint before = 0, inside = 0, after = 0;
  glGetIntegerv(GL_DEBUG_GROUP_STACK_DEPTH, &before);
  {
    RenderPass pass(0, 8, 8, "tolvan.frame", std::nullopt);
    glGetIntegerv(GL_DEBUG_GROUP_STACK_DEPTH, &inside);
  }
  glGetIntegerv(GL_DEBUG_GROUP_STACK_DEPTH, &after);
  EXPECT_EQ(inside, before + 1);
  EXPECT_EQ(after, before);
}

TEST_F(SurfaceTest, HarnessSeesGlErrors) {
  // The other tests rely on the debug callback to catch misuse such as
  // labelling an object that does not exist.
  gl_label(GL_BUFFER, 0x7fffffff, "no.such.buffer");
  EXPECT_FALSE(test::take_gl_errors().empty());
}

}  // namespace
}  // namespace tolvan
