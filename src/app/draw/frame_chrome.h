#pragma once
// The chrome's part of a Git window frame: the title band (caption buttons, the
// tab strip, the configuration button), the toolbar (buttons, badges, the status
// line and its spinner), the empty state and the large loading spinner.
// build_git_frame calls each at its place in the frame's order, between the
// views' parts of frame_views.h.
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "app/draw/frame_views.h"
#include "app/layout/tab_strip.h"
#include "ui/caption_buttons.h"

namespace tolvan {

// The tab strip as this frame draws it: what the pointer is over.
struct TabHover {
  std::optional<std::size_t> body;   // a tab's body or close box is under the pointer
  std::optional<std::size_t> close;  // a tab's close box is
  bool new_tab = false;
  bool thumb = false;
};

// A toolbar badge: a count drawn on a button's corner (none while it is 0).
struct ToolbarBadge {
  std::size_t slot = 0;    // the button
  std::size_t buffer = 0;  // in GitWindowText::badge_texts
  std::size_t count = 0;
};

// What the chrome works out while its texts are prepared and draws from after.
struct ChromeFrame {
  TabStripMetrics tabs;
  std::vector<float> tab_x;  // each tab's left edge, physical px, scrolled
  TabHover hover;
  CaptionButton caption = CaptionButton::None;  // under the pointer
  std::optional<std::size_t> hot_slot;          // the toolbar button under the pointer
  std::optional<std::string> status;            // the status line's text, cut to its room
  float status_width = 0;
  std::array<ToolbarBadge, 3> badges;
  std::optional<std::string> empty_text;  // the main area's message
};

// Before a frame is assembled: the tab positions snap to their slots when their
// count differs from the tab count, and the strip's scroll stays inside its
// overflow.
void settle_tab_strip(GitWindowState& w);
// Sets the chrome's texts (toolbar labels, one title buffer per tab, the status
// line, badges, the empty state) and sizes the two text fields to their
// rectangles.
ChromeFrame prepare_chrome(FrameContext& c);
// Base layer, first: the title band with the caption hover, the tabs, the "+"
// hover, the strip's thumb and the configuration button's mask; the toolbar band,
// the left column under it, the buttons and the status spinner.
void draw_chrome(FrameContext& c, const ChromeFrame& chrome);
// Base text, first: the caption glyphs.
void push_caption_texts(FrameContext& c, const ChromeFrame& chrome);
// Base text, after the left column's: tab titles and close glyphs, "+", toolbar
// labels, the status line and the badges.
void push_tab_and_toolbar_texts(FrameContext& c, const ChromeFrame& chrome);
// Base text, last: the empty state's message in the main area.
void push_empty_state(FrameContext& c, const ChromeFrame& chrome);
// Overlay layer, after the views' overlay: the large spinner while a first
// refresh has no commits to show.
void draw_loading_spinner(FrameContext& c);

}  // namespace tolvan
