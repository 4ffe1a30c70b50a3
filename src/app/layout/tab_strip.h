#pragma once
// The tab strip in the title band: how wide its tabs are, how far it overflows
// and scrolls, its scrollbar thumb, which part of it a point is on, the tabs'
// resting places and their titles cut to a tab's width. Drawing, presses, the
// wheel, the system's hit test and the scroll that keeps the active tab in view
// all read this one geometry.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/model/git_window_state.h"
#include "ui/layout_rect.h"
#include "ui/scrollbar_thumb.h"

namespace tolvan {

// The close box of a tab whose left edge is `tab_x` and width `tab_width` (px) in
// a title band `title_height` px high: the last kGitMetrics.tab_close_box of the tab, as
// wide as a press takes it, and kGitMetrics.tab_close_hover_height high, centred
// in the band, where its hover wash is drawn.
LayoutRect tab_close_box(float tab_x, float tab_width, float title_height, float scale);

// Tab strip geometry, physical px (see tab_strip_metrics).
struct TabStripMetrics {
  float plus_x = 0;         // where the "+" button starts: the visible tabs' width
  float plus_width = 0;     // 32 logical px
  float tab_width = 0;      // one tab, rounded to whole pixels
  float visible_width = 0;  // the smaller of content and strip width
  float content_width = 0;  // all tabs side by side
  float overflow = 0;       // content beyond the strip, at least 0

  friend bool operator==(const TabStripMetrics&, const TabStripMetrics&) = default;
};

// The room for tabs is what the title bar leaves after the three caption buttons,
// the configuration button, at least 48 logical px of free space (the window's
// grab area) and the "+" button.
TabStripMetrics tab_strip_metrics(const GitWindowState& w);

// The strip's scrollbar thumb, from the strip's left edge; none while every tab
// fits. Unlike the lists' thumbs (ui/scrollbar_thumb.h) it shows for any
// overflow, however small, and keeps its least length on a strip narrower than
// that, reaching past the strip's start as it scrolls.
std::optional<ScrollbarThumb> tab_scrollbar_thumb(const GitWindowState& w);
// While the thumb is dragged so that it would start at `thumb_start`: the strip's
// scroll that puts it there, within the overflow; the scroll as it is without a
// thumb.
float tab_scroll_at_thumb(const GitWindowState& w, float thumb_start);

enum class TabStripHit : std::uint8_t { Tab = 0, CloseBox = 1, NewTab = 2, Thumb = 3, Empty = 4 };

// The part of the strip under (x, y), physical px from the window's top-left; the
// index is meaningful for Tab and CloseBox. The caller tests y against the title
// bar's height itself.
std::pair<TabStripHit, std::size_t> hit_tab_strip(const GitWindowState& w, double x, double y);

// A tab's title for a tab `width` px wide: its folder's name cut to the
// characters that fit beside the close box (at least 3).
std::string fit_tab_title(std::string_view folder, float width, float scale);
std::vector<std::string> collect_tab_titles(std::span<const RepoTab> tabs,
                                            std::span<const float> widths, float scale);

// i × step for i in [first, last), as the tabs' resting places.
std::vector<float> tab_slot_positions(float step, std::size_t first, std::size_t last);

}  // namespace tolvan
