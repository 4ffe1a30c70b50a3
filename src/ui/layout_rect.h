#pragma once
// The plain rectangle and point that both windows' layouts are made of, in
// physical pixels of the client area (origin top-left, y down): the hit tests of
// presses and the drawing read the same rectangles.
namespace tolvan {

struct LayoutPoint {
  float x = 0;
  float y = 0;

  friend bool operator==(const LayoutPoint&, const LayoutPoint&) = default;
};

struct LayoutRect {
  float x = 0;
  float y = 0;
  float w = 0;
  float h = 0;

  // Both edges count as inside, so a press on the last pixel row or column of a
  // button still reaches it. A rectangle of negative size contains nothing.
  bool contains(float px, float py) const {
    return x <= px && px <= x + w && y <= py && py <= y + h;
  }
  float right() const { return x + w; }
  float bottom() const { return y + h; }

  friend bool operator==(const LayoutRect&, const LayoutRect&) = default;
};

}  // namespace tolvan
