#pragma once
// A Git window state with just the numbers the layouts read, and a rectangle
// comparison that prints both sides.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <ostream>

#include "app/model/git_window_state.h"
#include "ui/layout_rect.h"

namespace tolvan {

inline void PrintTo(const LayoutRect& r, std::ostream* os) {
  *os << "(" << r.x << ", " << r.y << ", " << r.w << ", " << r.h << ")";
}
inline void PrintTo(const LayoutPoint& p, std::ostream* os) {
  *os << "(" << p.x << ", " << p.y << ")";
}

namespace testing {

// Title band 30 and side panel 210 logical px, the window's defaults.
inline GitWindowState layout_window(float scale, std::uint32_t width, std::uint32_t height) {
  GitWindowState w;
  w.scale = scale;
  w.surface_width = width;
  w.surface_height = height;
  w.tab_bar_height = 30;
  w.side_panel_width = 210;
  return w;
}

// Opens one repository tab. Without a tab the main area shows the empty state,
// so the History table, its separators and its scrollbar are absent.
inline void open_tab(GitWindowState& w) {
  w.tabs.push_back(RepoTab{"/r/repo", std::nullopt});
  w.active_tab = 0;
}

// Layout values are sums of float products: equal within a thousandth of a pixel.
inline ::testing::AssertionResult RectNear(const LayoutRect& actual, const LayoutRect& expected) {
  constexpr float kTol = 1e-3f;
  if (std::fabs(actual.x - expected.x) <= kTol && std::fabs(actual.y - expected.y) <= kTol &&
      std::fabs(actual.w - expected.w) <= kTol && std::fabs(actual.h - expected.h) <= kTol) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure()
         << "got (" << actual.x << ", " << actual.y << ", " << actual.w << ", " << actual.h
         << "), want (" << expected.x << ", " << expected.y << ", " << expected.w << ", "
         << expected.h << ")";
}

inline LayoutRect scaled(const LayoutRect& r, float k) {
  return {r.x * k, r.y * k, r.w * k, r.h * k};
}

// A rectangle's numbers are finite and its size is not negative.
inline ::testing::AssertionResult SaneRect(const LayoutRect& r) {
  if (std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.w) && std::isfinite(r.h) &&
      r.w >= 0 && r.h >= 0) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure()
         << "(" << r.x << ", " << r.y << ", " << r.w << ", " << r.h << ")";
}

}  // namespace testing
}  // namespace tolvan
