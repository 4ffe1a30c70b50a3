#pragma once
// Compiling the embedded GLSL texts into GL programs.
#include <epoxy/gl.h>

#include <expected>
#include <span>
#include <string>
#include <string_view>

#include "gfx/gl_object.h"

namespace tolvan {

// Builds a program from one GLSL file that holds both stages: the text is
// compiled twice, after shaders/prelude.glsl (the version line, Globals and
// pixel_to_clip) and a VERTEX or FRAGMENT define.
// Both shader objects are labelled "<name>.shader" and the program
// "<name>.pipeline". The driver's log on failure.
std::expected<GlProgram, std::string> build_program(std::span<const unsigned char> source,
                                                    std::string_view name);

// The fixed-function state every pipeline draws with: straight-alpha blending
// (colour: src × src.a + dst × (1 − src.a); alpha: src + dst × (1 − src.a)), all
// channels written, filled triangles, no depth, stencil, culling, scissor,
// dithering, multisampling or alpha-to-coverage. Set before each draw because
// the context is shared by everything that draws.
void apply_pipeline_state();

}  // namespace tolvan
