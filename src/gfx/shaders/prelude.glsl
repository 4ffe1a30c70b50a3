#version 330 core
// What every shader of the renderer starts with. Each shader file holds both
// stages; its program is built from this text, then a VERTEX or FRAGMENT
// define, then the file (gfx/gl_program.cpp), once per stage.

// The surface size in pixels (gfx/instances.h's Globals, bound at 0); the
// padding keeps the block a multiple of 16 bytes.
layout(std140) uniform Globals {
  vec2 screen;
  vec2 _pad;
} globals;

// Pixels (origin top-left, y down) to clip space.
vec4 pixel_to_clip(vec2 px) {
  return vec4(px.x / globals.screen.x * 2.0 - 1.0, 1.0 - px.y / globals.screen.y * 2.0, 0.0, 1.0);
}
