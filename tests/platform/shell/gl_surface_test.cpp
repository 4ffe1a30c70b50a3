// The shell's GL context and surfaces against a real X server: which window
// holds the context as windows come and go, and when a frame may be drawn.
#include "platform/shell/gl_surface.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <utility>

#include "platform/shell/recording_window.h"
#include "platform/shell/sdl_event_loop.h"

namespace tolvan {
namespace {

class GlSurfaceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "needs an X display (DISPLAY is unset)";
    auto created = SdlEventLoop::create();
    ASSERT_TRUE(created) << created.error();
    loop_ = std::move(*created);
    set_gl_window_attributes();
  }

  std::unique_ptr<Window> window(const char* title) {
    WindowAttributes attributes;
    attributes.title = title;
    attributes.inner_size = std::pair<double, double>{64, 48};
    attributes.visible = false;
    CreatedWindow created = loop_->create_window(attributes);
    EXPECT_TRUE(created) << created.error();
    return created ? std::move(*created) : nullptr;
  }

  static SDL_Window* sdl(const Window& w) { return static_cast<SDL_Window*>(w.native_handle()); }

  std::unique_ptr<SdlEventLoop> loop_;
};

// The configuration editor's window goes while its last frame left the context
// current on it. Its surface hands the context back to the Git window first:
// otherwise the window takes the binding along, and the Git window's GL objects,
// deleted next, are deleted with no context, which libepoxy answers by aborting.
TEST_F(GlSurfaceTest, ASecondWindowGoingLeavesTheContextOnItsOwnWindow) {
  std::unique_ptr<Window> home = window("tolvan gl home");
  ASSERT_TRUE(home);
  auto context = GlContext::create(*home);
  ASSERT_TRUE(context) << context.error();
  std::unique_ptr<Window> second = window("tolvan gl second");
  ASSERT_TRUE(second);
  std::optional<GlSurface> surface;
  surface.emplace(*context, *second);
  ASSERT_TRUE(surface->begin_drawing()) << SDL_GetError();
  EXPECT_EQ(SDL_GL_GetCurrentWindow(), sdl(*second));

  surface.reset();
  second.reset();
  EXPECT_TRUE(context->is_current());
  EXPECT_EQ(SDL_GL_GetCurrentWindow(), sdl(*home));
}

TEST_F(GlSurfaceTest, DrawsOnlyOnAWindowThatHasSomethingToDrawInto) {
  std::unique_ptr<Window> home = window("tolvan gl home");
  ASSERT_TRUE(home);
  auto context = GlContext::create(*home);
  ASSERT_TRUE(context) << context.error();
  RecordingWindow minimised(2), without_system_window(3);
  minimised.native = home->native_handle();
  minimised.minimized = true;
  struct Case {
    const char* name;
    const Window& window;
    bool draws;
  };
  for (const Case& c :
       {Case{"a shown window", *home, true}, Case{"a minimised window", minimised, false},
        Case{"a window with no system window", without_system_window, false}}) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(GlSurface(*context, c.window).begin_drawing(), c.draws);
  }
  const PhysicalSize size = GlSurface(*context, *home).size_in_pixels();
  EXPECT_EQ(size, home->inner_size());
}

TEST_F(GlSurfaceTest, TheContextGoesUnboundBeforeItsWindow) {
  std::unique_ptr<Window> home = window("tolvan gl home");
  ASSERT_TRUE(home);
  {
    auto context = GlContext::create(*home);
    ASSERT_TRUE(context) << context.error();
    // Moved after its surface was made, as the Git window's GPU record moves
    // it; the surface keeps working.
    GlSurface surface(*context, *home);
    GlContext moved = std::move(*context);
    EXPECT_TRUE(surface.begin_drawing());
    EXPECT_TRUE(moved.is_current());
  }
  EXPECT_EQ(SDL_GL_GetCurrentContext(), nullptr);
}

}  // namespace
}  // namespace tolvan
