#include "ui/caption_buttons.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tolvan {
namespace {

// The Git window's bar: its height is the title band's, rounded.
CaptionBar git_bar(float width, float tab_bar_height, float scale) {
  return {width, std::round(tab_bar_height * scale), scale, true};
}

TEST(HitCaptionButton, ButtonsFromTheRightEdge) {
  // Width 1000 at scale 1: configuration [834, 868), minimise [868, 912),
  // maximise [912, 956), close [956, 1000) and beyond. At scale 1.5 the buttons
  // are 51 and 66 px: configuration starts at 1000 − 198 − 51 = 751.
  struct Case {
    float bar, scale, x, y;
    CaptionButton want;
  };
  const Case cases[] = {
      {30, 1, 833.9f, 10, CaptionButton::None},
      {30, 1, 834, 10, CaptionButton::Config},  // exactly at the left end
      {30, 1, 867.9f, 10, CaptionButton::Config},
      {30, 1, 868, 10, CaptionButton::Minimize},  // left + 34
      {30, 1, 911.9f, 10, CaptionButton::Minimize},
      {30, 1, 912, 10, CaptionButton::Maximize},
      {30, 1, 955.9f, 10, CaptionButton::Maximize},
      {30, 1, 956, 10, CaptionButton::Close},
      {30, 1, 999, 10, CaptionButton::Close},
      {30, 1, 1500, 10, CaptionButton::Close},  // beyond the right edge
      {30, 1, 1e30f, 10, CaptionButton::Close},
      {30, 1, 900, 0, CaptionButton::Minimize},  // the top row counts
      {30, 1, 900, -0.5f, CaptionButton::None},
      {30, 1, 900, 29.9f, CaptionButton::Minimize},
      {30, 1, 900, 30, CaptionButton::None},         // the bar's height itself is outside
      {30.4f, 1, 900, 30, CaptionButton::None},      // bar height rounds to 30
      {30.5f, 1, 900, 30, CaptionButton::Minimize},  // rounds to 31
      {30.5f, 1, 900, 31, CaptionButton::None},
      {30, 1.5f, 750.9f, 10, CaptionButton::None},
      {30, 1.5f, 751, 10, CaptionButton::Config},
      {30, 1.5f, 802, 10, CaptionButton::Minimize},
      {30, 1.5f, 868, 10, CaptionButton::Maximize},
      {30, 1.5f, 934, 10, CaptionButton::Close},
      {30, 1.5f, 800, 44.9f, CaptionButton::Config},
      {30, 1.5f, 800, 45, CaptionButton::None},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "bar " << c.bar << " scale " << c.scale << " at " << c.x << "," << c.y);
    EXPECT_EQ(hit_caption_button(git_bar(1000, c.bar, c.scale), c.x, c.y), c.want);
  }
}

TEST(HitCaptionButton, WithoutConfigurationButton) {
  // The configuration editor's bar: the three system buttons, nothing left of them.
  const CaptionBar bar{800, 30, 1, false};
  EXPECT_EQ(hit_caption_button(bar, 667.9f, 10), CaptionButton::None);
  EXPECT_EQ(hit_caption_button(bar, 668, 10), CaptionButton::Minimize);
  EXPECT_EQ(hit_caption_button(bar, 712, 10), CaptionButton::Maximize);
  EXPECT_EQ(hit_caption_button(bar, 756, 10), CaptionButton::Close);
  EXPECT_EQ(hit_caption_button(bar, 640, 10), CaptionButton::None);
  EXPECT_EQ(caption_buttons_left(bar), 668);
}

TEST(CaptionButtonRect, EachButtonIsWhereItsPressLands) {
  // Drawn where pressed: every point of a button's rectangle (its right edge
  // belongs to the next one) hits that button, for both bars.
  for (const CaptionBar& bar : {git_bar(1000, 30, 1.5f), CaptionBar{800, 28, 1, false}}) {
    for (const CaptionButton b : {CaptionButton::Minimize, CaptionButton::Maximize,
                                  CaptionButton::Close, CaptionButton::Config}) {
      if (b == CaptionButton::Config && !bar.has_config) continue;
      const LayoutRect r = caption_button_rect(bar, b);
      SCOPED_TRACE(testing::Message() << "button " << static_cast<int>(b) << " at " << r.x);
      EXPECT_EQ(r.h, bar.height);
      EXPECT_EQ(hit_caption_button(bar, r.x, 0), b);
      EXPECT_EQ(hit_caption_button(bar, r.x + r.w / 2, bar.height - 1), b);
      EXPECT_EQ(hit_caption_button(bar, r.right() - 0.01f, bar.height / 2), b);
    }
    EXPECT_EQ(caption_button_rect(bar, CaptionButton::Close).right(), bar.width);
  }
  EXPECT_EQ(caption_button_rect(CaptionBar{800, 28, 1, false}, CaptionButton::Config).w, 0);
}

}  // namespace
}  // namespace tolvan
