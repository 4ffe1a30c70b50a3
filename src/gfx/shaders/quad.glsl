// Solid rectangles. Compiled twice, with VERTEX or FRAGMENT defined.
layout(std140) uniform Globals {
  vec2 screen;
  vec2 _pad;
} globals;

// Pixels (origin top-left, y down) to clip space.
vec4 pixel_to_clip(vec2 px) {
  return vec4(px.x / globals.screen.x * 2.0 - 1.0, 1.0 - px.y / globals.screen.y * 2.0, 0.0, 1.0);
}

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
