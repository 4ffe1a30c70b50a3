// Rectangles tinted through the alpha of one mask image. Compiled after
// prelude.glsl, once with VERTEX and once with FRAGMENT defined.

#ifdef VERTEX
layout(location = 0) in vec2 unit;
layout(location = 1) in vec4 rect;
layout(location = 2) in vec4 color;
out vec2 v_uv;
out vec4 v_color;

void main() {
  gl_Position = pixel_to_clip(rect.xy + unit * rect.zw);
  // Texture coordinate (0, 0) is the rectangle's top-left corner.
  v_uv = unit;
  v_color = color;
}
#endif

#ifdef FRAGMENT
uniform sampler2D tex;
in vec2 v_uv;
in vec4 v_color;
out vec4 out_color;

void main() {
  // Only the mask's alpha counts; its colour channels are ignored.
  float a = texture(tex, v_uv).a;
  out_color = vec4(v_color.rgb, v_color.a * a);
}
#endif
