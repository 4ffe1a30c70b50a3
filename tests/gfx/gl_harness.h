#pragma once
// A hidden SDL window with the program's GL context for the whole test program,
// a debug callback that collects GL errors, and helpers to look at pixels.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "gfx/readback.h"
#include "gfx/render_target.h"

struct SDL_Window;

namespace tolvan {
class GlContext;
class Window;
}  // namespace tolvan

namespace tolvan::test {

// Makes the context current (creating it on first use). Fails the test and
// returns false when no context can be made.
bool ensure_gl();
SDL_Window* gl_window();
// The same window as the shell sees it, and the context (after ensure_gl).
const Window& gl_shell_window();
const GlContext& gl_context();

// GL errors reported by the driver since the last call, as text.
std::vector<std::string> take_gl_errors();

// Base for tests that draw: skips without a display, checks that no GL error
// was raised by the test.
class GlTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
};

// The sRGB byte that a linear value is stored as.
inline int srgb_byte(float linear) {
  const float c =
      linear <= 0.0031308f ? linear * 12.92f : 1.055f * std::pow(linear, 1.0f / 2.4f) - 0.055f;
  return static_cast<int>(std::lround(c * 255.0f));
}

// The linear value of a stored sRGB byte.
inline float linear_of(int byte) {
  const float c = static_cast<float>(byte) / 255.0f;
  return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}

inline std::array<int, 4> pixel(const RgbaImage& image, int x, int y) {
  const std::uint8_t* p = image.at(x, y);
  return {p[0], p[1], p[2], p[3]};
}

// Writes the image into the build folder (gfx-<name>.png) for a person to look at.
std::string save_png(const RgbaImage& image, const std::string& name);

}  // namespace tolvan::test
