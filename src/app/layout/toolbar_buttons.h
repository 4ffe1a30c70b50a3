#pragma once
// The toolbar's nine buttons, their slots and which slot a press lands on.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "app/model/git_window_state.h"
#include "ui/layout_rect.h"

namespace tolvan {

// What a toolbar button does; also selects its drawn icon.
enum class ToolbarAction : std::uint8_t {
  Commit = 0,
  Fetch = 1,
  Pull = 2,
  Push = 3,
  Branch = 4,
  Merge = 5,
  Stash = 6,
  Discard = 7,
  Tag = 8,
};

struct ToolbarButton {
  std::string_view label;
  ToolbarAction action;
};

// In slot order.
inline constexpr std::array<ToolbarButton, 9> kToolbarButtons = {{
    {"Commit", ToolbarAction::Commit},
    {"Fetch", ToolbarAction::Fetch},
    {"Pull", ToolbarAction::Pull},
    {"Push", ToolbarAction::Push},
    {"Branch", ToolbarAction::Branch},
    {"Merge", ToolbarAction::Merge},
    {"Stash", ToolbarAction::Stash},
    {"Discard", ToolbarAction::Discard},
    {"Tag", ToolbarAction::Tag},
}};

// Slots are kGitMetrics.toolbar_slot_width (62 logical px) wide in four groups, [Commit] [Fetch,
// Pull, Push] [Branch, Merge] [Stash, Discard, Tag]: 6 px apart inside a group, 22 px between
// groups, starting 8 px from the left.
inline constexpr std::array<float, 9> kToolbarSlotLefts = {8,   92,  160, 228, 312,
                                                           380, 464, 532, 600};

// Slot `index` (below 9) as drawn: its x range over the toolbar band.
LayoutRect toolbar_slot_rect(const GitWindowState& w, std::size_t index);

// The slot under (x, y): a slot covers its x range over the whole toolbar band
// (from the title band's bottom to the content's top, both included), and only
// inside the window (0 ≤ x ≤ width). None in the gaps between slots and outside
// the band.
std::optional<std::size_t> toolbar_slot_at(const GitWindowState& w, float x, float y);

}  // namespace tolvan
