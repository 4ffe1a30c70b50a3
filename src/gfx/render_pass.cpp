#include "gfx/render_pass.h"

namespace tolvan {

RenderPass::RenderPass(GLuint framebuffer, int width, int height, std::string_view label,
                       std::optional<std::array<float, 4>> clear_linear)
    : group_(label), framebuffer_(framebuffer), width_(width), height_(height) {
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  glViewport(0, 0, width, height);
  // Shaders and blending work in linear light; the target encodes to sRGB.
  glEnable(GL_FRAMEBUFFER_SRGB);
  if (clear_linear) {
    // A scissor or colour mask left by other code would limit the clear.
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    const auto& c = *clear_linear;
    glClearColor(c[0], c[1], c[2], c[3]);
    glClear(GL_COLOR_BUFFER_BIT);
  }
}

}  // namespace tolvan
