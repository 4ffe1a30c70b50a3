#include "gfx/gl_debug.h"

namespace tolvan {

bool gl_debug_available() {
  // Asked of the current context each time: cheap, and correct however many
  // contexts a process makes.
  return epoxy_gl_version() >= 43 || epoxy_has_gl_extension("GL_KHR_debug");
}

void gl_label(GLenum identifier, GLuint name, std::string_view label) {
  if (name == 0 || !gl_debug_available()) return;
  glObjectLabel(identifier, name, static_cast<GLsizei>(label.size()), label.data());
}

GlDebugGroup::GlDebugGroup(std::string_view label) {
  if (!gl_debug_available()) return;
  glPushDebugGroup(GL_DEBUG_SOURCE_APPLICATION, 0, static_cast<GLsizei>(label.size()),
                   label.data());
  pushed_ = true;
}

GlDebugGroup::~GlDebugGroup() {
  if (pushed_) glPopDebugGroup();
}

}  // namespace tolvan
