// The side panel's row model: the character limit from the panel's width, labels
// cut by characters (not bytes) with the current branch's ahead/behind mark kept
// at the right edge, the five sections with their folding, the stash reference
// rule, and which row a selection highlights.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "app/layout/ahead_behind_suffix.h"
#include "app/layout/scrollbars.h"
#include "app/layout/side_panel_rows.h"
#include "app/layout_fixture.h"
#include "app/model/stash_ref.h"
#include "platform/unicode.h"

namespace tolvan {
namespace {

using testing::layout_window;
using Kind = SidePanelRowKind;

std::string repeat(const std::string& piece, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += piece;
  return out;
}

TEST(SidePanelCharLimit, FromTheLogicalWidth) {
  struct Case {
    float width;
    std::size_t limit;
  };
  const float inf = std::numeric_limits<float>::infinity();
  const Case cases[] = {
      {210, 24},              // the default width
      {130, 13},              // the narrowest panel
      {420, 51},              // the widest
      {178, 20},              // 22 + 20 × 7.8: exactly on a character boundary
      {177.9f, 19}, {60, 6},  // too narrow for six characters still gives six
      {0, 6},       {-500, 6}, {std::nanf(""), 6}, {inf, 6}, {-inf, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    EXPECT_EQ(side_panel_char_limit(c.width), c.limit);
  }
}

TEST(LocalBranchLabel, CutsByCharactersAndKeepsTheMarkAtTheRightEdge) {
  struct Case {
    const char* name;
    std::string branch;
    bool current;
    std::string suffix;
    std::size_t limit;
    std::string want;
  };
  const std::string thirty = "feature/abcdefghijklmnopqrstuv";  // 30 characters
  const Case cases[] = {
      {"long_other_branch", thirty, false, "", 24, "  feature/abcdefghijklm\u2026"},
      {"current_with_mark", "main", true, ahead_behind_suffix(2, 1), 24,
       "\u25CF main" + std::string(12, ' ') + " \u21912 \u21931"},
      {"current_without_mark", "main", true, "", 24, "\u25CF main"},
      {"fits_exactly", repeat("b", 22), false, "", 24, "  " + repeat("b", 22)},
      // The name is cut one short of the room, so one space stays before the mark.
      {"current_long_with_mark", thirty, true, ahead_behind_suffix(3, 0), 24,
       "\u25CF feature/abcdefghi\u2026  \u21913"},
      {"current_fills_room_but_one", repeat("c", 18), true, ahead_behind_suffix(0, 7), 24,
       "\u25CF " + repeat("c", 18) + "  \u21937"},
      // Two-byte letters count once each: 30 of them cut like 30 ASCII letters.
      {"non_ascii", repeat("\u00E9", 30), false, "", 24, "  " + repeat("\u00E9", 21) + "\u2026"},
      // No room for the name at all: the mark still follows the cut name.
      {"mark_wider_than_room", "main", true, ahead_behind_suffix(123, 456), 6,
       "\u25CF \u2026 \u2191123 \u2193456"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string label = local_branch_label(c.branch, c.current, c.suffix, c.limit);
    EXPECT_EQ(label, c.want);
  }
}

TEST(LocalBranchLabel, AMarkedLabelFillsTheLimitExactly) {
  for (std::size_t limit : {13u, 24u, 51u}) {
    for (const std::string& name : {std::string("m"), std::string("main"), repeat("x", 60)}) {
      SCOPED_TRACE(std::to_string(limit) + " " + name);
      const std::string label = local_branch_label(name, true, ahead_behind_suffix(2, 1), limit);
      EXPECT_EQ(count_chars(label), limit);
    }
  }
}

TEST(StashRefOf, TakesTheHeadBeforeTheFirstColon) {
  struct Case {
    std::string line;
    std::optional<std::string> want;
  };
  const Case cases[] = {
      {"stash@{0}: WIP on main: 1234567 subject", "stash@{0}"},
      {"  stash@{12} : On dev: message", "stash@{12}"},
      {"stash@{3}", "stash@{3}"},
      {"stash@{2026-01-01 10:00:00}: x", std::nullopt},  // the first colon is inside
      {"WIP: stash@{0}", std::nullopt},
      {"stash@{0", std::nullopt},
      {"refs/stash@{0}: x", std::nullopt},
      {"", std::nullopt},
      {":", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(stash_ref_of(c.line), c.want);
  }
}

// A view with an entry or two in every section, as a refresh leaves it.
RepoView sample_view() {
  RepoView v;
  v.branches = {{"dev", false, false},
                {"main", true, false},
                {"origin/main", false, true},
                {"origin/feature", false, true}};
  v.ahead = 2;
  v.behind = 1;
  v.tags = {"v1.0"};
  v.stashes = {"stash@{0}: WIP on main: abc", "garbled line"};
  v.submodules = {"lib/core"};
  return v;
}

SidePanelRow row(std::string label, Kind::Header h) { return {std::move(label), Kind{h}}; }
SidePanelRow row(std::string label, Kind::Ref r) { return {std::move(label), Kind{std::move(r)}}; }
SidePanelRow row(std::string label, Kind::Stash s) {
  return {std::move(label), Kind{std::move(s)}};
}
SidePanelRow row(std::string label, Kind::StashText t) { return {std::move(label), Kind{t}}; }
SidePanelRow row(std::string label, Kind::Submodule s) {
  return {std::move(label), Kind{std::move(s)}};
}

TEST(BuildSidePanelRows, SectionsInOrderWithTheirEntries) {
  GitWindowState w = layout_window(1, 1000, 700);
  w.view = sample_view();
  const std::vector<SidePanelRow> want = {
      row("\u25BE BRANCHES", Kind::Header{0}),
      row("  dev", Kind::Ref{"dev", SideKind::LocalBranch}),
      row("\u25CF main" + std::string(12, ' ') + " \u21912 \u21931",
          Kind::Ref{"main", SideKind::LocalBranch}),
      row("\u25BE REMOTES", Kind::Header{1}),
      row("  origin/main", Kind::Ref{"origin/main", SideKind::RemoteBranch}),
      row("  origin/feature", Kind::Ref{"origin/feature", SideKind::RemoteBranch}),
      row("\u25BE TAGS", Kind::Header{2}),
      row("  v1.0", Kind::Ref{"v1.0", SideKind::Tag}),
      row("\u25BE STASHES", Kind::Header{3}),
      row("  stash@{0}: WIP on mai\u2026", Kind::Stash{"stash@{0}"}),
      row("  garbled line", Kind::StashText{}),
      row("\u25BE SUBMODULES", Kind::Header{4}),
      row("  lib/core", Kind::Submodule{"lib/core"}),
  };
  EXPECT_EQ(build_side_panel_rows(w), want);
}

TEST(BuildSidePanelRows, EmptyViewShowsTheFiveHeaders) {
  GitWindowState w = layout_window(1, 1000, 700);
  w.view.layout.collapsed[3] = true;
  const std::vector<SidePanelRow> want = {
      row("\u25BE BRANCHES", Kind::Header{0}),   row("\u25BE REMOTES", Kind::Header{1}),
      row("\u25BE TAGS", Kind::Header{2}),       row("\u25B8 STASHES", Kind::Header{3}),
      row("\u25BE SUBMODULES", Kind::Header{4}),
  };
  EXPECT_EQ(build_side_panel_rows(w), want);
}

// Every folding: a folded section shows only its header with "▸", the others
// stay whole, and the scrollbar's row count agrees with the rows themselves.
TEST(BuildSidePanelRows, FoldingHidesEntriesAndMatchesTheScrollbarsCount) {
  GitWindowState w = layout_window(1, 1000, 700);
  w.view = sample_view();
  const std::vector<SidePanelRow> open = build_side_panel_rows(w);
  for (unsigned mask = 0; mask < 32; ++mask) {
    SCOPED_TRACE(mask);
    for (std::size_t k = 0; k < 5; ++k) w.view.layout.collapsed[k] = (mask >> k) & 1;
    const std::vector<SidePanelRow> rows = build_side_panel_rows(w);
    EXPECT_EQ(rows.size(), side_panel_row_count(w.view));
    // Expected: the open rows, minus the entries of folded sections, with the
    // folded headers' glyph swapped.
    std::vector<SidePanelRow> want;
    std::size_t section = 0;
    for (const SidePanelRow& r : open) {
      if (const auto* h = std::get_if<Kind::Header>(&r.kind.value)) {
        section = h->section;
        SidePanelRow header = r;
        if (w.view.layout.collapsed[section]) {
          header.label = "\u25B8 " + std::string(kSidePanelSections[section]);
        }
        want.push_back(header);
      } else if (!w.view.layout.collapsed[section]) {
        want.push_back(r);
      }
    }
    EXPECT_EQ(rows, want);
  }
  // Unfolding everything again gives back the same rows, without a refresh.
  w.view.layout.collapsed = {};
  EXPECT_EQ(build_side_panel_rows(w), open);
}

// The frame labels only the rows it draws: those rows get the labels a whole
// build gives, the others none, and every row keeps what it stands for.
TEST(BuildSidePanelRows, OnlyTheRowsAskedForAreLabelled) {
  GitWindowState w = layout_window(1, 1000, 700);
  w.view = sample_view();
  const std::vector<SidePanelRow> whole = build_side_panel_rows(w);
  const std::pair<std::size_t, std::size_t> ranges[] = {{0, 0}, {2, 5}, {10, 99}, {0, 13}};
  for (const auto& [first, last] : ranges) {
    SCOPED_TRACE(::testing::Message() << first << ".." << last);
    const std::vector<SidePanelRow> rows = build_side_panel_rows(w, first, last);
    ASSERT_EQ(rows.size(), whole.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
      EXPECT_EQ(rows[i].kind, whole[i].kind);
      EXPECT_EQ(rows[i].label, i >= first && i < last ? whole[i].label : "");
    }
  }
}

TEST(BuildSidePanelRows, LabelsFollowThePanelWidth) {
  struct Case {
    float width;
    std::size_t limit;
  };
  const Case cases[] = {{130, 13}, {210, 24}, {420, 51}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    GitWindowState w = layout_window(2, 3000, 1400);  // the scale plays no part
    w.side_panel_width = c.width;
    const std::string long_name = repeat("n", 80);
    w.view.branches = {
        {long_name, true, false}, {long_name, false, false}, {"origin/" + long_name, false, true}};
    w.view.ahead = 5;
    w.view.tags = {long_name};
    w.view.stashes = {"stash@{0}: " + long_name, long_name};
    w.view.submodules = {long_name};
    for (const SidePanelRow& r : build_side_panel_rows(w)) {
      if (std::holds_alternative<Kind::Header>(r.kind.value)) continue;
      SCOPED_TRACE(r.label);
      EXPECT_EQ(count_chars(r.label), c.limit);
    }
    // The rows keep the whole names, whatever the label shows.
    const std::vector<SidePanelRow> rows = build_side_panel_rows(w);
    EXPECT_EQ(std::get<Kind::Ref>(rows[1].kind.value).name, long_name);
    EXPECT_EQ(std::get<Kind::Ref>(rows[4].kind.value).name, "origin/" + long_name);
  }
}

TEST(SelectedSideRow, MatchesKindAndName) {
  GitWindowState w = layout_window(1, 1000, 700);
  w.view = sample_view();
  w.view.tags = {"main"};  // a tag named like a branch
  const std::vector<SidePanelRow> rows = build_side_panel_rows(w);
  struct Case {
    const char* name;
    std::optional<SideSelection> selection;
    std::array<bool, 5> collapsed;
    std::optional<std::size_t> row;
  };
  const Case cases[] = {
      {"none", std::nullopt, {}, std::nullopt},
      {"branch", SideSelection{SideKind::LocalBranch, "main"}, {}, 2},
      {"tag_of_the_same_name", SideSelection{SideKind::Tag, "main"}, {}, 7},
      {"remote", SideSelection{SideKind::RemoteBranch, "origin/feature"}, {}, 5},
      {"stash", SideSelection{SideKind::Stash, "stash@{0}"}, {}, 9},
      {"submodule", SideSelection{SideKind::Submodule, "lib/core"}, {}, 12},
      {"gone_after_refresh", SideSelection{SideKind::LocalBranch, "old"}, {}, std::nullopt},
      {"folded_away", SideSelection{SideKind::Tag, "main"}, {false, false, true}, std::nullopt},
      {"rows_shift_when_above_folds", SideSelection{SideKind::Tag, "main"}, {true, true}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    w.view.layout.collapsed = c.collapsed;
    EXPECT_EQ(selected_side_row(build_side_panel_rows(w), c.selection), c.row);
  }
  // Headers and stash lines without a reference give no selection.
  EXPECT_FALSE(side_selection_of(rows[0]));
  EXPECT_FALSE(side_selection_of(rows[10]));
}

TEST(SidePanelRowIndex, FromThePointerTheScaleAndTheScroll) {
  struct Case {
    float scale;
    float scroll;
    float y;
    std::size_t index;
  };
  // The list starts at 30 s (rounded) + 52 s + 72 s: 154 at scale 1, 308 at 2.
  const Case
      cases[] =
          {
              {1, 0, 154, 0},  {1, 0, 175.9f, 0}, {1, 0, 176, 1}, {1, 44, 154, 2},
              {1, 10, 160, 0}, {1, 10, 166, 1},   {2, 0, 352, 1}, {2, 0, 351.9f, 0},
              {1, 0, 100, 0},  // above the list saturates to the first row
          };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.scale << " " << c.scroll << " " << c.y);
    GitWindowState w = layout_window(c.scale, 1000, 1400);
    w.view.side_scroll = c.scroll;
    EXPECT_EQ(side_panel_row_index(w, c.y), c.index);
  }
}

}  // namespace
}  // namespace tolvan
