#pragma once
// The side panel's rows: five foldable sections (local branches, remote branches,
// tags, stashes, submodules) with the text drawn for each row, already cut to the
// panel's width, and what the row stands for. Rebuilt from the live view on every
// use (drawing, the scrollbar, presses, the context menu), so the rows always match
// the last applied refresh and the current folding.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "app/model/git_window_state.h"
#include "app/model/repo_view.h"

namespace tolvan {

// Section names in display order; the index is also the index into
// ViewLayout::collapsed.
inline constexpr std::array<std::string_view, 5> kSidePanelSections = {
    "BRANCHES", "REMOTES", "TAGS", "STASHES", "SUBMODULES"};

// What one row stands for.
struct SidePanelRowKind {
  // A section header; `section` indexes kSidePanelSections.
  struct Header {
    std::uint8_t section = 0;
    friend bool operator==(const Header&, const Header&) = default;
  };
  // A branch or a tag with its whole name (the label may be cut); `ref_kind` is
  // LocalBranch, RemoteBranch or Tag.
  struct Ref {
    std::string name;
    SideKind ref_kind = SideKind::LocalBranch;
    friend bool operator==(const Ref&, const Ref&) = default;
  };
  // A stash, by the reference git applies it with ("stash@{0}").
  struct Stash {
    std::string reference;
    friend bool operator==(const Stash&, const Stash&) = default;
  };
  // A stash-list line that names no stash reference; it reacts to nothing.
  struct StashText {
    friend bool operator==(const StashText&, const StashText&) = default;
  };
  // A submodule, by its "/"-separated path under the top folder.
  struct Submodule {
    std::string path;
    friend bool operator==(const Submodule&, const Submodule&) = default;
  };

  std::variant<Header, Ref, Stash, StashText, Submodule> value;

  friend bool operator==(const SidePanelRowKind&, const SidePanelRowKind&) = default;
};

struct SidePanelRow {
  std::string label;  // as drawn, already cut to the panel's width
  SidePanelRowKind kind;

  friend bool operator==(const SidePanelRow&, const SidePanelRow&) = default;
};

// How many characters a row's label may take in a side panel `width` logical px
// wide: ⌊(width − 22) / character advance⌋, at least 6 (also for a width that is no finite
// number). 24 at the default width of 210.
std::size_t side_panel_char_limit(float width);

// The label of a local branch row in a panel of `limit` characters: "● " before
// the current branch and two spaces before any other; `suffix` (the current
// branch's ahead/behind mark, empty for any other) is pushed to the right edge,
// the name cut so that at least one space stays between them.
std::string local_branch_label(std::string_view name, bool current, std::string_view suffix,
                               std::size_t limit);

// The rows of the live view: each section's header ("▾ " or, folded, "▸ " before
// its name), then, unless folded, its entries in the view's list order. Only the
// rows [label_first, label_last) get their labels (the frame draws only the rows
// in view, and making a label escapes and cuts the name); the others' are empty.
std::vector<SidePanelRow> build_side_panel_rows(const GitWindowState& w,
                                                std::size_t label_first = 0,
                                                std::size_t label_last = SIZE_MAX);

// The index of the row under pointer y (physical px): rows start at the top of the
// side-panel list, a row height apart, moved up by the panel's scroll. Above the list
// gives 0; whether a row has that index is the caller's business.
std::size_t side_panel_row_index(const GitWindowState& w, float y);

// The selection a press on `row` makes: its kind and whole name, reference or
// path. None for headers and stash lines without a reference, which are never
// selected.
std::optional<SideSelection> side_selection_of(const SidePanelRow& row);

// The first row that `selection` names (the one drawn highlighted); none without
// a selection or when no row matches (its section is folded, or a refresh took
// the name away).
std::optional<std::size_t> selected_side_row(const std::vector<SidePanelRow>& rows,
                                             const std::optional<SideSelection>& selection);

}  // namespace tolvan
