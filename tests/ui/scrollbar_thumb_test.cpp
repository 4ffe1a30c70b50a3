#include "ui/scrollbar_thumb.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>

namespace tolvan {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

struct ThumbCase {
  const char* name;
  float start, track, content, scroll, scale;
  std::optional<ScrollbarThumb> want;
};

class Thumb : public ::testing::TestWithParam<ThumbCase> {};

TEST_P(Thumb, LengthAndPosition) {
  const ThumbCase& c = GetParam();
  const std::optional<ScrollbarThumb> got =
      scrollbar_thumb(c.start, c.track, c.content, c.scroll, c.scale);
  ASSERT_EQ(got.has_value(), c.want.has_value());
  if (!got) return;
  EXPECT_NEAR(got->start, c.want->start, 1e-3);
  EXPECT_NEAR(got->length, c.want->length, 1e-3);
}

INSTANTIATE_TEST_SUITE_P(
    Rule, Thumb,
    ::testing::Values(
        // Content that fits with one pixel to spare has no thumb.
        ThumbCase{"fits_with_a_pixel", 100, 200, 201, 0, 1, std::nullopt},
        ThumbCase{"just_over", 100, 200, 201.5f, 0, 1, ScrollbarThumb{100, 200.f * 200.f / 201.5f}},
        ThumbCase{"proportional_top", 100, 200, 400, 0, 1, ScrollbarThumb{100, 100}},
        ThumbCase{"proportional_middle", 100, 200, 400, 100, 1, ScrollbarThumb{150, 100}},
        ThumbCase{"scrolled_past_end", 100, 200, 400, 5000, 1, ScrollbarThumb{200, 100}},
        ThumbCase{"scrolled_above_top", 100, 200, 400, -50, 1, ScrollbarThumb{100, 100}},
        ThumbCase{"not_a_number_scroll", 100, 200, 400, kNaN, 1, ScrollbarThumb{100, 100}},
        // A very long content keeps the thumb at 24 s.
        ThumbCase{"long_scale1", 0, 200, 100000, 0, 1, ScrollbarThumb{0, 24}},
        ThumbCase{"long_scale2", 0, 200, 100000, 99800, 2, ScrollbarThumb{152, 48}},
        // ... but never longer than the track.
        ThumbCase{"short_track", 50, 10, 1000, 0, 1, ScrollbarThumb{50, 10}}),
    [](const auto& info) { return std::string(info.param.name); });

// A dragged thumb: the scroll follows the thumb's start through the track, stops
// at both ends, and a position that is no number scrolls to the top rather than
// storing a NaN. Track 100..300 over 400 px of content: a 100 px thumb, 100 px of
// travel for 200 px of scroll.
TEST(ScrollAtThumb, FollowsTheThumbAndStaysInsideTheTrack) {
  struct Case {
    const char* name;
    float thumb_start;
    float want;
  };
  const Case cases[] = {
      {"at_the_top", 100, 0},        {"a_quarter_down", 125, 50}, {"at_the_bottom", 200, 200},
      {"past_the_bottom", 900, 200}, {"above_the_top", -40, 0},   {"not_a_number", kNaN, 0},
  };
  for (const Case& c : cases) {
    EXPECT_FLOAT_EQ(scroll_at_thumb(100, 200, 400, 100, c.thumb_start), c.want) << c.name;
  }
}

}  // namespace
}  // namespace tolvan
