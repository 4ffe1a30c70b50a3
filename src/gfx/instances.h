#pragma once
// The GPU records of the quad, line, mask and text pipelines and their shared
// uniform.
// The shaders read these bytes through vertex attributes, so field order, widths
// and offsets are fixed: little-endian 32-bit floats, one record after another.
#include <array>
#include <cstddef>

namespace tolvan {

// A solid rectangle: x, y of the top-left corner, width, height in physical
// pixels (origin top-left, y down) and a linear RGBA colour with straight alpha.
struct QuadInstance {
  std::array<float, 4> rect;
  std::array<float, 4> color;
};

// A line segment from p0 to p1; params holds the width in pixels followed by
// three zeros the shader does not read.
struct LineInstance {
  std::array<float, 2> p0;
  std::array<float, 2> p1;
  std::array<float, 4> params;
  std::array<float, 4> color;
};

// A rectangle tinted with color through the mask image's alpha; the whole image
// is stretched over rect.
struct MaskInstance {
  std::array<float, 4> rect;
  std::array<float, 4> color;
};

// One glyph quad: the pixels it covers, the atlas texels it shows (x, y, width,
// height of both) and its linear colour.
struct TextInstance {
  std::array<float, 4> rect;
  std::array<float, 4> uv;
  std::array<float, 4> color;
};

// The 16-byte uniform of every shader: the surface size in pixels, then padding
// that keeps the block a multiple of 16 bytes.
struct Globals {
  std::array<float, 2> screen;
  std::array<float, 2> _pad;
};

static_assert(sizeof(QuadInstance) == 32);
static_assert(offsetof(QuadInstance, rect) == 0);
static_assert(offsetof(QuadInstance, color) == 16);
static_assert(sizeof(LineInstance) == 48);
static_assert(offsetof(LineInstance, p0) == 0);
static_assert(offsetof(LineInstance, p1) == 8);
static_assert(offsetof(LineInstance, params) == 16);
static_assert(offsetof(LineInstance, color) == 32);
static_assert(sizeof(MaskInstance) == 32);
static_assert(offsetof(MaskInstance, rect) == 0);
static_assert(offsetof(MaskInstance, color) == 16);
static_assert(sizeof(TextInstance) == 48);
static_assert(offsetof(TextInstance, uv) == 16);
static_assert(offsetof(TextInstance, color) == 32);
static_assert(sizeof(Globals) == 16);
static_assert(offsetof(Globals, _pad) == 8);

// Unit meshes: six vertices of two floats, two triangles without an index buffer.
// The quad's unit square is stretched over the rectangle; the line's runs along
// the segment (x from 0 to 1) and across it (y from -0.5 to 0.5).
inline constexpr std::array<std::array<float, 2>, 6> kQuadUnit = {
    {{0, 0}, {1, 0}, {0, 1}, {0, 1}, {1, 0}, {1, 1}}};
inline constexpr std::array<std::array<float, 2>, 6> kLineUnit = {
    {{0, -0.5f}, {1, -0.5f}, {0, 0.5f}, {0, 0.5f}, {1, -0.5f}, {1, 0.5f}}};

// One float vector attribute of a vertex buffer slot.
struct VertexAttribute {
  unsigned location;
  int floats;
  std::size_t offset;
};

// A vertex buffer slot: stride, whether it steps per instance, its attributes.
struct VertexLayout {
  std::size_t stride;
  bool per_instance;
  std::array<VertexAttribute, 4> attributes;
  int attribute_count;
};

// Slot 0 of every pipeline: the unit mesh at location 0.
inline constexpr VertexLayout kUnitLayout = {8, false, {{{0, 2, 0}}}, 1};
inline constexpr VertexLayout kQuadInstanceLayout = {
    sizeof(QuadInstance),
    true,
    {{{1, 4, offsetof(QuadInstance, rect)}, {2, 4, offsetof(QuadInstance, color)}}},
    2};
inline constexpr VertexLayout kLineInstanceLayout = {sizeof(LineInstance),
                                                     true,
                                                     {{{1, 2, offsetof(LineInstance, p0)},
                                                       {2, 2, offsetof(LineInstance, p1)},
                                                       {3, 4, offsetof(LineInstance, params)},
                                                       {4, 4, offsetof(LineInstance, color)}}},
                                                     4};
inline constexpr VertexLayout kMaskInstanceLayout = {
    sizeof(MaskInstance),
    true,
    {{{1, 4, offsetof(MaskInstance, rect)}, {2, 4, offsetof(MaskInstance, color)}}},
    2};
inline constexpr VertexLayout kTextInstanceLayout = {sizeof(TextInstance),
                                                     true,
                                                     {{{1, 4, offsetof(TextInstance, rect)},
                                                       {2, 4, offsetof(TextInstance, uv)},
                                                       {3, 4, offsetof(TextInstance, color)}}},
                                                     3};

}  // namespace tolvan
