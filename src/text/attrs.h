#pragma once
// Text attributes: which font draws a stretch of a line and in what colour.
// Each line keeps its own list of byte-range spans over its default attributes;
// the editor keeps the spans on the right bytes as the line is edited.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tolvan {

// The family of the two embedded faces; also what an unknown family falls back to.
inline constexpr const char* kDefaultFontFamily = "JetBrains Mono";

enum class FontStyle : std::uint8_t { Normal, Italic };

struct Attrs {
  std::string family = kDefaultFontFamily;
  std::uint16_t weight = 400;  // CSS weights: 400 normal, 700 bold
  FontStyle style = FontStyle::Normal;
  std::optional<std::uint32_t> color;  // 0xAARRGGBB; none draws in the text area's colour

  Attrs with_color(std::uint32_t argb) const {
    Attrs a = *this;
    a.color = argb;
    return a;
  }
  // Whether both pick the same font (colour does not change shaping).
  bool same_font(const Attrs& other) const {
    return family == other.family && weight == other.weight && style == other.style;
  }
  friend bool operator==(const Attrs&, const Attrs&) = default;
};

// Attributes [start, end) bytes of a line.
struct AttrsSpan {
  std::size_t start = 0;
  std::size_t end = 0;
  Attrs attrs;
  friend bool operator==(const AttrsSpan&, const AttrsSpan&) = default;
};

// A line's attributes: defaults, overridden by sorted, disjoint, non-empty spans.
class AttrsList {
 public:
  AttrsList() = default;
  explicit AttrsList(Attrs defaults) : defaults_(std::move(defaults)) {}

  const Attrs& defaults() const { return defaults_; }
  const std::vector<AttrsSpan>& spans() const { return spans_; }

  // The attributes of the byte at `index`.
  const Attrs& get(std::size_t index) const;

  // Sets [start, end) to `attrs`, cutting whatever spans it overlaps. A span equal
  // to the defaults is not stored. Empty ranges are ignored.
  void add_span(std::size_t start, std::size_t end, const Attrs& attrs);

  // Drops every span, keeping the defaults.
  void clear_spans() { spans_.clear(); }

  // Editing support, all in bytes of the line's text:
  // `len` bytes inserted at `at` take the defaults; spans after `at` move right and a
  // span across `at` is split around the new bytes.
  void insert_gap(std::size_t at, std::size_t len);
  // Bytes [start, end) removed; spans after them move left.
  void remove(std::size_t start, std::size_t end);
  // Everything from `at` on, moved to start at 0; this list keeps what lies before.
  AttrsList split_off(std::size_t at);
  // Appends `other`'s spans, shifted by `offset` (the length of this line's text).
  void append(const AttrsList& other, std::size_t offset);

  friend bool operator==(const AttrsList&, const AttrsList&) = default;

 private:
  Attrs defaults_;
  std::vector<AttrsSpan> spans_;
};

}  // namespace tolvan
