/*
 * Sets up one GL environment shared by the whole test program: a hidden 64×64 SDL window, the
 * program's GL context on it, and a debug callback that collects driver errors in a static list.
 * The harness is built on first use and lives until static destruction. GlTest::SetUp makes the
 * context current and throws away errors from earlier tests. TearDown collects them again and
 * reports each one, so an error is charged to the test that raised it.
 */
#include "gl_harness.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <cstdlib>
#include <expected>
#include <memory>
#include <optional>

#include "gfx/gl_context.h"
#include "platform/shell/recording_window.h"

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace tolvan::test {
namespace {

// The debug callback appends to this list and take_gl_errors empties it.
std::vector<std::string>& gl_errors() {
  static std::vector<std::string> errors;
  return errors;
}

void GLAPIENTRY on_debug_message(GLenum, GLenum type, GLuint, GLenum severity, GLsizei length,
                                 const GLchar* message, const void*) {
  // Only errors and high-severity messages count; other notes from the driver never fail a test.
  if (type == GL_DEBUG_TYPE_ERROR || severity == GL_DEBUG_SEVERITY_HIGH)
    gl_errors().emplace_back(message, static_cast<std::size_t>(length));
}

struct Harness {
  SDL_Window* window = nullptr;
  // The shell's view of `window`, which the context and surfaces take.
  RecordingWindow shell_window;
  std::optional<GlContext> context;
  std::string error;

  Harness() {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      error = std::string("SDL video: ") + SDL_GetError();
      return;
    }
    set_gl_window_attributes();
    // A debug context reports every GL error through the callback.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_DEBUG_FLAG);
    window = SDL_CreateWindow("tolvan gfx test", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                              64, 64, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!window) {
      error = std::string("SDL window: ") + SDL_GetError();
      return;
    }
    shell_window.native = window;
    std::expected<GlContext, std::string> created = create_gl_context(shell_window);
    if (!created) {
      error = std::move(created.error());
      return;
    }
    context.emplace(std::move(*created));
    // Synchronous output runs the callback inside the failing GL call, so the error is recorded
    // before the test's next check.
    glEnable(GL_DEBUG_OUTPUT);
    glEnable(GL_DEBUG_OUTPUT_SYNCHRONOUS);
    glDebugMessageCallback(on_debug_message, nullptr);
  }

  ~Harness() {
    // The context goes before the window it was made on, and SDL_Quit comes last.
    context.reset();
    if (window) SDL_DestroyWindow(window);
    SDL_Quit();
  }
};

Harness& harness() {
  static Harness h;
  return h;
}

}  // namespace

bool ensure_gl() {
  Harness& h = harness();
  if (!h.context) {
    ADD_FAILURE() << "no GL context: " << h.error;
    return false;
  }
  return h.context->make_current(h.shell_window);
}

SDL_Window* gl_window() { return harness().window; }

const Window& gl_shell_window() { return harness().shell_window; }

const GlContext& gl_context() { return *harness().context; }

std::vector<std::string> take_gl_errors() {
  std::vector<std::string> errors;
  errors.swap(gl_errors());
  // glGetError gives one pending flag per call, so it loops until GL_NO_ERROR.
  for (GLenum e = glGetError(); e != GL_NO_ERROR; e = glGetError())
    errors.push_back("glGetError " + std::to_string(e));
  return errors;
}

void GlTest::SetUp() {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X display (DISPLAY is unset)";
  ASSERT_TRUE(ensure_gl());
  take_gl_errors();
}

void GlTest::TearDown() {
  // TearDown still runs after a skip, so without a display it must not touch GL.
  if (!std::getenv("DISPLAY")) return;
  for (const std::string& e : take_gl_errors()) ADD_FAILURE() << "GL error: " << e;
}

std::string save_png(const RgbaImage& image, const std::string& name) {
  // For example, the name "renderer-demo" gives gfx-renderer-demo.png in the build folder; rows
  // are width × 4 bytes apart.
  const std::string path = std::string(TOLVAN_BINARY_DIR) + "/gfx-" + name + ".png";
  stbi_write_png(path.c_str(), image.width, image.height, 4, image.pixels.data(), image.width * 4);
  return path;
}

}  // namespace tolvan::test
