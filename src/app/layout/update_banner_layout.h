#pragma once
// The update banner's box and its two buttons, below the toolbar at the window's
// right edge; shared by its drawing and its press.
#include "app/model/git_window_state.h"
#include "ui/layout_rect.h"

namespace tolvan {

// Sizes in kGitMetrics (banner_...).
struct UpdateBannerLayout {
  LayoutRect banner;         // its margin from the right edge and the toolbar
  LayoutRect take_me_there;  // "Take me there"
  LayoutRect close;          // "Close", right of it
  // The band above the buttons, as wide as the banner, that the version line is
  // centred in.
  LayoutRect text_band;

  friend bool operator==(const UpdateBannerLayout&, const UpdateBannerLayout&) = default;
};

// In a window too narrow for it the banner sticks to the left edge.
UpdateBannerLayout update_banner_layout(const GitWindowState& w);

}  // namespace tolvan
