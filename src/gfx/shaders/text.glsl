// Glyph quads: coverage from the R8 atlas times the glyph's colour alpha.
// Compiled after prelude.glsl, once with VERTEX and once with FRAGMENT defined.

#ifdef VERTEX
uniform sampler2D atlas;
layout(location = 0) in vec2 unit;
layout(location = 1) in vec4 rect;
layout(location = 2) in vec4 uv;
layout(location = 3) in vec4 color;
out vec2 v_uv;
out vec4 v_color;

void main() {
  gl_Position = pixel_to_clip(rect.xy + unit * rect.zw);
  // Atlas texels to texture coordinates; the atlas may have grown since the
  // glyph was placed, so its size is read here.
  v_uv = (uv.xy + unit * uv.zw) / vec2(textureSize(atlas, 0));
  v_color = color;
}
#endif

#ifdef FRAGMENT
uniform sampler2D atlas;
in vec2 v_uv;
in vec4 v_color;
out vec4 out_color;

void main() {
  float coverage = texture(atlas, v_uv).r;
  out_color = vec4(v_color.rgb, v_color.a * coverage);
}
#endif
