// Solid rectangles. Compiled after prelude.glsl, once with VERTEX and once with
// FRAGMENT defined.

#ifdef VERTEX
layout(location = 0) in vec2 unit;
layout(location = 1) in vec4 rect;
layout(location = 2) in vec4 color;
out vec4 v_color;

void main() {
  gl_Position = pixel_to_clip(rect.xy + unit * rect.zw);
  v_color = color;
}
#endif

#ifdef FRAGMENT
in vec4 v_color;
out vec4 out_color;

void main() { out_color = v_color; }
#endif
