/*
 * Checks scale_from_settings against X resource text and an optional override string: the expected
 * scale is Xft.dpi over 96, with 1.0 when nothing usable is given.
 */
#include "platform/shell/scale.h"

#include <gtest/gtest.h>

namespace tolvan {
namespace {

TEST(Scale, XftDpiOverNinetySixWithAnOverride) {
  struct Case {
    std::optional<std::string_view> resources, override_value;
    double want;
  };
  // 144 gives 1.5 and 192 gives 2.0. An unreadable or zero dpi falls back to 1.0. An override of
  // -1 or nan is passed over, so the dpi's answer, or 1.0, stands.
  const Case cases[] = {
      {std::nullopt, std::nullopt, 1.0},
      {"Xcursor.size:\t24\n", std::nullopt, 1.0},
      {"Xcursor.size:\t24\nXft.dpi:\t144\nXft.hinting:\t1\n", std::nullopt, 1.5},
      {"Xft.dpi: 192", std::nullopt, 2.0},
      {"Xft.dpi:\tlarge\n", std::nullopt, 1.0},
      {"Xft.dpi:\t0\n", std::nullopt, 1.0},
      {"Xft.dpi:\t144\n", "2", 2.0},
      {"Xft.dpi:\t144\n", "-1", 1.5},
      {std::nullopt, "1.25", 1.25},
      {std::nullopt, "nan", 1.0},
  };
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(scale_from_settings(c.resources, c.override_value), c.want)
        << c.resources.value_or("-") << " / " << c.override_value.value_or("-");
}

}  // namespace
}  // namespace tolvan
