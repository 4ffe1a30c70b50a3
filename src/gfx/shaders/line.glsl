// Anti-aliased line segments. Compiled after prelude.glsl, once with VERTEX and
// once with FRAGMENT defined.

#ifdef VERTEX
layout(location = 0) in vec2 unit;
layout(location = 1) in vec2 p0;
layout(location = 2) in vec2 p1;
layout(location = 3) in vec4 params;
layout(location = 4) in vec4 color;
out vec4 v_color;
out float v_perp;
out float v_hw;

void main() {
  vec2 dir = p1 - p0;
  float len = max(length(dir), 0.0001);
  vec2 d = dir / len;
  vec2 n = vec2(-d.y, d.x);
  float hw = params.x * 0.5;
  // One pixel of padding on each side across the line gives the feather room.
  float edge = hw + 1.0;
  // Both ends reach half the width further, so the segments of a polyline join
  // without gaps.
  vec2 along = mix(p0, p1, unit.x) + d * (unit.x * 2.0 - 1.0) * hw;
  float perp = unit.y * 2.0 * edge;
  gl_Position = pixel_to_clip(along + n * perp);
  v_color = color;
  v_perp = perp;
  v_hw = hw;
}
#endif

#ifdef FRAGMENT
in vec4 v_color;
in float v_perp;
in float v_hw;
out vec4 out_color;

void main() {
  // Full coverage up to half a pixel inside the nominal edge, none half a pixel
  // outside it: a one-pixel linear feather at every angle.
  float a = clamp(v_hw - abs(v_perp) + 0.5, 0.0, 1.0);
  out_color = vec4(v_color.rgb, v_color.a * a);
}
#endif
