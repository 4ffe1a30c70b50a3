#pragma once
// Object labels and debug groups for GPU debuggers (RenderDoc, apitrace). They
// exist only where the driver offers KHR_debug; elsewhere every call does nothing.
#include <epoxy/gl.h>

#include <string_view>

namespace tolvan {

// Whether the current context offers KHR_debug (core since OpenGL 4.3).
bool gl_debug_available();

// Names a GL object. The object must have been bound once: a name from glGen*
// is not an object yet, and labelling it would raise GL_INVALID_VALUE.
void gl_label(GLenum identifier, GLuint name, std::string_view label);

// A named debug group around one render pass.
class GlDebugGroup {
 public:
  explicit GlDebugGroup(std::string_view label);
  ~GlDebugGroup();
  GlDebugGroup(const GlDebugGroup&) = delete;
  GlDebugGroup& operator=(const GlDebugGroup&) = delete;

 private:
  bool pushed_ = false;
};

}  // namespace tolvan
