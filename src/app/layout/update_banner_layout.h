#pragma once
// The update banner's box and its two buttons, below the toolbar at the window's
// right edge; shared by its drawing and its press.
#include "app/model/git_window_state.h"
#include "ui/layout_rect.h"

namespace tolvan {

struct UpdateBannerLayout {
  LayoutRect banner;         // 250 s × 74 s, 14 s from the right edge and the toolbar
  LayoutRect take_me_there;  // "Take me there", 116 s wide
  LayoutRect close;          // "Close", 60 s wide, 8 s right of it

  friend bool operator==(const UpdateBannerLayout&, const UpdateBannerLayout&) = default;
};

// In a window too narrow for it the banner sticks to the left edge.
UpdateBannerLayout update_banner_layout(const GitWindowState& w);

}  // namespace tolvan
