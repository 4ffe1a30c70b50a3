#include "gfx/gl_program.h"

#include "embedded/prelude_glsl.h"
#include "gfx/gl_debug.h"

namespace tolvan {
namespace {

// A shader's or a program's info log, without its trailing NULs and line ends.
template <typename GetInteger, typename GetLog>
std::string info_log(GLuint object, GetInteger get_integer, GetLog get_log) {
  GLint length = 0;
  get_integer(object, GL_INFO_LOG_LENGTH, &length);
  std::string log(static_cast<std::size_t>(length > 0 ? length : 0), '\0');
  if (length > 0) get_log(object, length, nullptr, log.data());
  while (!log.empty() && (log.back() == '\0' || log.back() == '\n')) log.pop_back();
  return log;
}

std::expected<GlShader, std::string> compile(GLenum stage, std::string_view define,
                                             std::span<const unsigned char> source,
                                             std::string_view name) {
  // The define starts on a line of its own even if the prelude's last line has
  // no line end; the #line after it makes the driver's log count the shader
  // file's own lines.
  const std::span<const unsigned char> prelude = embedded::prelude_glsl();
  const std::string stage_define = "\n#define " + std::string(define) + " 1\n#line 1\n";
  const GLchar* texts[3] = {reinterpret_cast<const GLchar*>(prelude.data()), stage_define.c_str(),
                            reinterpret_cast<const GLchar*>(source.data())};
  const GLint lengths[3] = {static_cast<GLint>(prelude.size()),
                            static_cast<GLint>(stage_define.size()),
                            static_cast<GLint>(source.size())};
  GlShader shader(glCreateShader(stage));
  glShaderSource(shader.get(), 3, texts, lengths);
  glCompileShader(shader.get());
  GLint ok = GL_FALSE;
  glGetShaderiv(shader.get(), GL_COMPILE_STATUS, &ok);
  if (ok != GL_TRUE) {
    return std::unexpected(std::string(name) + " " + std::string(define) +
                           " shader: " + info_log(shader.get(), glGetShaderiv, glGetShaderInfoLog));
  }
  gl_label(GL_SHADER, shader.get(), std::string(name) + ".shader");
  return shader;
}

}  // namespace

std::expected<GlProgram, std::string> build_program(std::span<const unsigned char> source,
                                                    std::string_view name) {
  const std::expected<GlShader, std::string> vs = compile(GL_VERTEX_SHADER, "VERTEX", source, name);
  if (!vs) return std::unexpected(vs.error());
  const std::expected<GlShader, std::string> fs =
      compile(GL_FRAGMENT_SHADER, "FRAGMENT", source, name);
  if (!fs) return std::unexpected(fs.error());
  GlProgram program(glCreateProgram());
  glAttachShader(program.get(), vs->get());
  glAttachShader(program.get(), fs->get());
  glLinkProgram(program.get());
  // The program keeps what it needs; the shader objects go once it is linked.
  glDetachShader(program.get(), vs->get());
  glDetachShader(program.get(), fs->get());
  GLint ok = GL_FALSE;
  glGetProgramiv(program.get(), GL_LINK_STATUS, &ok);
  if (ok != GL_TRUE) {
    return std::unexpected(std::string(name) + " program: " +
                           info_log(program.get(), glGetProgramiv, glGetProgramInfoLog));
  }
  gl_label(GL_PROGRAM, program.get(), std::string(name) + ".pipeline");
  // Every shader reads the surface size from the Globals block at binding 0.
  GLuint block = glGetUniformBlockIndex(program.get(), "Globals");
  if (block != GL_INVALID_INDEX) glUniformBlockBinding(program.get(), block, 0);
  return program;
}
void apply_pipeline_state() {
  glEnable(GL_BLEND);
  glBlendEquationSeparate(GL_FUNC_ADD, GL_FUNC_ADD);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_STENCIL_TEST);
  glDisable(GL_CULL_FACE);
  glFrontFace(GL_CCW);
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_DITHER);
  glDisable(GL_MULTISAMPLE);
  glDisable(GL_SAMPLE_ALPHA_TO_COVERAGE);
  glDisable(GL_SAMPLE_MASK);
  glDisable(GL_DEPTH_CLAMP);
  glDisable(GL_POLYGON_OFFSET_FILL);
  glDisable(GL_COLOR_LOGIC_OP);
  glDisable(GL_RASTERIZER_DISCARD);
}

}  // namespace tolvan
