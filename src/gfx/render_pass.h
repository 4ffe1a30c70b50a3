#pragma once
// One render pass: a framebuffer bound with its viewport, sRGB encoding on,
// optionally cleared, inside a named debug group ("tolvan.frame",
// "tolvan.config"). The pipelines' draws take the pass so they are only ever
// recorded inside one.
#include <epoxy/gl.h>

#include <array>
#include <optional>
#include <string_view>

#include "gfx/gl_debug.h"

namespace tolvan {

// The names of the two windows' passes, as GPU debuggers show them.
inline constexpr std::string_view kGitWindowPassLabel = "tolvan.frame";
inline constexpr std::string_view kConfigEditorPassLabel = "tolvan.config";

class RenderPass {
 public:
  // clear_linear: linear RGBA; the sRGB target stores it encoded.
  RenderPass(GLuint framebuffer, int width, int height, std::string_view label,
             std::optional<std::array<float, 4>> clear_linear);
  RenderPass(const RenderPass&) = delete;
  RenderPass& operator=(const RenderPass&) = delete;

  GLuint framebuffer() const { return framebuffer_; }
  int width() const { return width_; }
  int height() const { return height_; }

 private:
  GlDebugGroup group_;
  GLuint framebuffer_;
  int width_;
  int height_;
};

}  // namespace tolvan
