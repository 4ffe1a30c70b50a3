#pragma once
// Repository tabs: moving views in and out of the live slot with each tab's
// unsent commit message, the operations built on that (select, cycle, open, close,
// open a submodule), what follows every change of the active tab, and the tab
// strip's geometry shared by drawing and input.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/model/git_window_state.h"

namespace tolvan {

// Moves the live view and a draft (the commit field's text when none is given)
// into the active tab and leaves a fresh view with the window-wide layout. With no
// active tab only drops the draft. The commit field and `folder` are unchanged.
void park_active_tab(GitWindowState& w, std::optional<std::string> draft = std::nullopt);

// Makes tab `index` (below the tab count) the live one: its parked view, or a fresh
// one, takes over the current window-wide layout. Puts the tab's draft into the
// commit field when `set_commit_field`; returns the draft either way.
std::string activate_tab(GitWindowState& w, std::size_t index, bool set_commit_field);

// After every change of the active tab: window title, tab positions, strip scroll,
// session.json, a refresh of the new active tab, redraw.
void after_tab_change(GitWindowState& w);

// Does nothing for the active tab or an index past the end.
void select_tab(GitWindowState& w, std::size_t index);
// To the next tab, or the previous with `backwards`, wrapping; nothing with fewer
// than two tabs.
void cycle_tab(GitWindowState& w, bool backwards);

// Opens the repository containing `folder` (git's top folder; the folder itself
// when there is no repository). A folder that names an open tab's repository, by
// normalize_path, selects that tab instead of adding a second one.
void open_repository(GitWindowState& w, std::string_view folder);

// Closes tab `index`; nothing past the end. Closing the active tab activates the
// one that takes its place (or the new last one) with its own draft.
void close_repo_tab(GitWindowState& w, std::size_t index);

// Asks the user for a folder with the system's picker (starting in the active
// tab's folder when it exists) and opens it; a cancelled picker changes nothing.
void open_folder_dialog(GitWindowState& w);

// Opens a submodule, `relative` being its "/"-separated path under the active
// tab's folder; reports one that is not checked out.
void open_relative_folder(GitWindowState& w, std::string_view relative);

// The window title for the current tab.
std::string window_title(const GitWindowState& w);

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

// The strip's scrollbar thumb as (left, length) from the strip's left edge; none
// while every tab fits.
std::optional<std::pair<float, float>> tab_scrollbar_thumb(const GitWindowState& w);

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
