#pragma once
// Owners of GL objects: each deletes its object when it goes or is given another,
// so a type that holds GL objects needs no release function and no hand-written
// moves. Like every GL call, they need the context current, destruction included.
#include <epoxy/gl.h>

#include <utility>

namespace tolvan {

// How each kind of GL object is made and deleted. Programs and shaders are made
// by glCreate* with arguments, so their kinds only delete.
namespace gl_kind {

struct Buffer {
  static void gen(GLuint* name) { glGenBuffers(1, name); }
  static void destroy(GLuint name) { glDeleteBuffers(1, &name); }
};
struct VertexArray {
  static void gen(GLuint* name) { glGenVertexArrays(1, name); }
  static void destroy(GLuint name) { glDeleteVertexArrays(1, &name); }
};
struct Texture {
  static void gen(GLuint* name) { glGenTextures(1, name); }
  static void destroy(GLuint name) { glDeleteTextures(1, &name); }
};
struct Sampler {
  static void gen(GLuint* name) { glGenSamplers(1, name); }
  static void destroy(GLuint name) { glDeleteSamplers(1, &name); }
};
struct Framebuffer {
  static void gen(GLuint* name) { glGenFramebuffers(1, name); }
  static void destroy(GLuint name) { glDeleteFramebuffers(1, &name); }
};
struct Renderbuffer {
  static void gen(GLuint* name) { glGenRenderbuffers(1, name); }
  static void destroy(GLuint name) { glDeleteRenderbuffers(1, &name); }
};
struct Program {
  static void destroy(GLuint name) { glDeleteProgram(name); }
};
struct Shader {
  static void destroy(GLuint name) { glDeleteShader(name); }
};

}  // namespace gl_kind

// One GL object name, or none (0).
template <typename Kind>
class GlObject {
 public:
  GlObject() = default;
  // Takes ownership of `name` (0 for none).
  explicit GlObject(GLuint name) : name_(name) {}
  GlObject(GlObject&& other) noexcept : name_(std::exchange(other.name_, 0)) {}
  GlObject& operator=(GlObject&& other) noexcept {
    if (this != &other) reset(std::exchange(other.name_, 0));
    return *this;
  }
  GlObject(const GlObject&) = delete;
  GlObject& operator=(const GlObject&) = delete;
  ~GlObject() { reset(); }

  // A new name from glGen*. It becomes an object (and can be labelled) at its
  // first bind.
  static GlObject generate() requires requires(GLuint* name) { Kind::gen(name); }
  {
    GLuint name = 0;
    Kind::gen(&name);
    return GlObject(name);
  }

  GLuint get() const { return name_; }
  explicit operator bool() const { return name_ != 0; }

  // Deletes the object held, if any, and holds `name` instead.
  void reset(GLuint name = 0) {
    if (name_ != 0) Kind::destroy(name_);
    name_ = name;
  }

 private:
  GLuint name_ = 0;
};

using GlBuffer = GlObject<gl_kind::Buffer>;
using GlVertexArray = GlObject<gl_kind::VertexArray>;
using GlTexture = GlObject<gl_kind::Texture>;
using GlSampler = GlObject<gl_kind::Sampler>;
using GlFramebuffer = GlObject<gl_kind::Framebuffer>;
using GlRenderbuffer = GlObject<gl_kind::Renderbuffer>;
using GlProgram = GlObject<gl_kind::Program>;
using GlShader = GlObject<gl_kind::Shader>;

}  // namespace tolvan
