// The tab strip's geometry: its metrics and thumb when it overflows, which part
// of it a point is on, and tab titles cut to a tab's width.
#include "app/layout/tab_strip.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/window_harness.h"

namespace tolvan {
namespace {

using testing::WindowHarness;

TEST(TabStrip, MetricsAndThumbOfAnOverflowingStrip) {
  WindowHarness h;
  std::vector<std::string> many;
  for (int i = 0; i < 10; ++i) many.push_back("/r/" + std::to_string(i));
  h.add_tabs(many);
  h.w.tab_scroll = 0;
  const TabStripMetrics m = tab_strip_metrics(h.w);
  EXPECT_EQ(m, (TabStripMetrics{754, 32, 180, 754, 1800, 1046}));
  auto thumb = tab_scrollbar_thumb(h.w);
  ASSERT_TRUE(thumb);
  EXPECT_FLOAT_EQ(thumb->start, 0);
  EXPECT_NEAR(thumb->length, 754.0 * 754.0 / 1800.0, 1e-3);
  h.w.tab_scroll = 1046;
  EXPECT_NEAR(tab_scrollbar_thumb(h.w)->start, 754 - 754.0 * 754.0 / 1800.0, 1e-3);
}

TEST(TabStrip, HitTestFindsTabsCloseBoxesPlusThumbAndEmptyStrip) {
  struct Case {
    std::size_t tabs;
    double x, y;
    TabStripHit hit;
    std::size_t index;
  };
  // 180 px tabs at scale 1; the last 24 px of a tab is its close box.
  const Case cases[] = {
      {3, 10, 10, TabStripHit::Tab, 0},
      {3, 155.9, 10, TabStripHit::Tab, 0},
      {3, 156, 10, TabStripHit::CloseBox, 0},
      {3, 185, 10, TabStripHit::Tab, 1},
      {3, 539, 10, TabStripHit::CloseBox, 2},
      {3, 540, 10, TabStripHit::NewTab, 0},
      {3, 571.9, 10, TabStripHit::NewTab, 0},
      {3, 572, 10, TabStripHit::Empty, 0},
      {3, -1, 10, TabStripHit::Empty, 0},
      // Ten tabs overflow: the thumb (0..315.8 px) sits in the last 6 px above the
      // bar's bottom (y ≥ 24).
      {10, 100, 25, TabStripHit::Thumb, 0},
      {10, 100, 23, TabStripHit::Tab, 0},
      {10, 753, 10, TabStripHit::Tab, 4},
      {10, 754, 10, TabStripHit::NewTab, 0},
      {0, 0, 10, TabStripHit::NewTab, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.tabs << " tabs at " << c.x << "," << c.y);
    WindowHarness h;
    std::vector<std::string> many;
    for (std::size_t i = 0; i < c.tabs; ++i) many.push_back("/r/" + std::to_string(i));
    if (!many.empty()) h.add_tabs(many);
    h.w.tab_scroll = 0;
    const auto [hit, index] = hit_tab_strip(h.w, c.x, c.y);
    EXPECT_EQ(hit, c.hit);
    if (hit == TabStripHit::Tab || hit == TabStripHit::CloseBox) {
      EXPECT_EQ(index, c.index);
    }
  }
}

TEST(TabStrip, TitlesFitTheTabBesideItsCloseBox) {
  struct Case {
    std::string folder;
    float width, scale;
    std::string title;
  };
  const Case cases[] = {
      {"/w/abcdefghijklmnopqrst", 180, 1, "abcdefghijklmnop…"},  // 17 characters fit
      {"/w/abcdefghijklmnopq", 180, 1, "abcdefghijklmnopq"},
      {"/w/abcdefghijklmnopqr", 360, 2, "abcdefghijklmnop…"},  // the same room at scale 2
      {"/w/abcdef/", 20, 1, "ab…"},                            // never fewer than 3
      // Control characters show as escapes, counted as the characters drawn.
      {"/w/line\nfeed", 180, 1, "line\\nfeed"},
      {"/w/tab\tand\x1b", 180, 1, "tab\\tand\\x1b"},
      {"/w/abcdefghijklmnop\nq", 180, 1, "abcdefghijklmnop…"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    EXPECT_EQ(fit_tab_title(c.folder, c.width, c.scale), c.title);
  }
  const std::vector<RepoTab> tabs{{"/w/one", std::nullopt}, {"/w/two", std::nullopt}};
  const std::vector<float> widths{180, 180};
  EXPECT_EQ(collect_tab_titles(tabs, widths, 1), (std::vector<std::string>{"one", "two"}));
  EXPECT_EQ(tab_slot_positions(180, 1, 4), (std::vector<float>{180, 360, 540}));
  EXPECT_TRUE(tab_slot_positions(180, 2, 2).empty());
}

}  // namespace
}  // namespace tolvan
