/*
 * Builds the side panel's rows section by section from the live view, making a label only for rows
 * inside a requested index range. It also maps a pointer y to a row index, a row to the selection
 * a press makes, and a selection back to the first matching row. Labels are escaped for display
 * and cut with an ellipsis to a character limit derived from the drawn panel width, and two of
 * those characters go to the row's prefix.
 */
#include "app/layout/side_panel_rows.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "app/layout/ahead_behind_suffix.h"
#include "app/layout/file_status_layout.h"
#include "app/layout/git_window_metrics.h"
#include "app/layout/main_layout.h"
#include "app/model/stash_ref.h"
#include "platform/numeric.h"
#include "platform/unicode.h"
#include "text/label_text.h"

namespace tolvan {
namespace {

// The floor of the character limit, so even a very narrow panel still shows a few characters of
// each name.
constexpr std::size_t kMinChars = 6;
constexpr std::string_view kIndent = "  ";
constexpr std::string_view kCurrentMark = "\u25CF ";  // "● "
constexpr std::string_view kOpenGlyph = "\u25BE";     // "▾"
constexpr std::string_view kFoldedGlyph = "\u25B8";   // "▸"
// Both prefixes, kIndent and kCurrentMark, take two characters, and every label subtracts this
// count from the limit.
constexpr std::size_t kPrefixChars = 2;

// a − b, or 0 when b is larger.
std::size_t minus(std::size_t a, std::size_t b) { return a > b ? a - b : 0; }

// Names are drawn one row each, control characters escaped, before the cut.
std::string indented(std::string_view text, std::size_t limit) {
  // For example, limit 24 leaves 22 characters for the escaped name.
  return std::string(kIndent) +
         truncate_with_ellipsis(escape_for_display(text), minus(limit, kPrefixChars));
}

}  // namespace

std::size_t side_panel_char_limit(float width) {
  // A NaN or infinite width has no meaningful floor, so it gets the minimum directly.
  if (!std::isfinite(width)) return kMinChars;
  const float chars = std::floor((width - kGitMetrics.side_label_room) / kGitMetrics.char_advance);
  return std::max(kMinChars, saturating_cast<std::size_t>(chars));
}

std::string local_branch_label(std::string_view name, bool current, std::string_view suffix,
                               std::size_t limit) {
  std::string label(current ? kCurrentMark : kIndent);
  const std::string shown = escape_for_display(name);
  if (suffix.empty()) {
    label += truncate_with_ellipsis(shown, minus(limit, kPrefixChars));
    return label;
  }
  const std::size_t suffix_chars = count_chars(suffix);
  // One character fewer than the room, so a space always parts name and mark.
  const std::string cut =
      truncate_with_ellipsis(shown, minus(limit, kPrefixChars + suffix_chars + 1));
  label += cut;
  // The padding puts the suffix at the end of the limit: with limit 24, a 10-character name and a
  // 6-character suffix, the label is 2 + 10 + 6 spaces + 6.
  label.append(minus(limit, kPrefixChars + suffix_chars + count_chars(cut)), ' ');
  label += suffix;
  return label;
}

std::vector<SidePanelRow> build_side_panel_rows(const GitWindowState& w, std::size_t label_first,
                                                std::size_t label_last) {
  const RepoView& v = w.view;
  // Computed once, since every row shares the panel's width.
  const std::size_t limit = side_panel_char_limit(drawn_side_panel_width(w));
  std::vector<SidePanelRow> rows;
  // `label` makes the row's label, called only for a row in the labelled range.
  const auto push = [&](const auto& label, auto kind) {
    const std::size_t i = rows.size();
    // i is the row's index in the final list, so the labelled range counts headers and entries
    // alike, the same way side_panel_row_index counts them.
    rows.push_back(SidePanelRow{i >= label_first && i < label_last ? label() : std::string(),
                                SidePanelRowKind{std::move(kind)}});
  };
  // k indexes both kSidePanelSections and collapsed; the switch below follows that order, with
  // default standing for submodules.
  for (std::uint8_t k = 0; k < kSidePanelSections.size(); ++k) {
    const bool folded = v.layout.collapsed[k];
    push(
        [&] {
          return std::string(folded ? kFoldedGlyph : kOpenGlyph) + " " +
                 std::string(kSidePanelSections[k]);
        },
        SidePanelRowKind::Header{k});
    // A folded section contributes only its header, the same as side_panel_row_count counts it.
    if (folded) continue;
    switch (k) {
      case 0:
        for (const BranchRef& b : v.branches) {
          if (b.is_remote) continue;
          push(
              [&] {
                // Only the current branch carries the ahead/behind mark; every other branch gets
                // an empty suffix and so no padding.
                const std::string suffix =
                    b.is_current ? ahead_behind_suffix(v.ahead, v.behind) : "";
                return local_branch_label(b.name, b.is_current, suffix, limit);
              },
              SidePanelRowKind::Ref{b.name, SideKind::LocalBranch});
        }
        break;
      case 1:
        for (const BranchRef& b : v.branches) {
          if (!b.is_remote) continue;
          push([&] { return indented(b.name, limit); },
               SidePanelRowKind::Ref{b.name, SideKind::RemoteBranch});
        }
        break;
      case 2:
        for (const std::string& tag : v.tags) {
          push([&] { return indented(tag, limit); }, SidePanelRowKind::Ref{tag, SideKind::Tag});
        }
        break;
      case 3:
        for (const std::string& line : v.stashes) {
          const auto label = [&] { return indented(line, limit); };
          // A line for which stash_ref_of finds no reference still takes a row, as StashText, so
          // row indices stay in step with side_panel_row_count.
          if (std::optional<std::string> ref = stash_ref_of(line)) {
            push(label, SidePanelRowKind::Stash{std::move(*ref)});
          } else {
            push(label, SidePanelRowKind::StashText{});
          }
        }
        break;
      default:
        for (const std::string& path : v.submodules) {
          push([&] { return indented(path, limit); }, SidePanelRowKind::Submodule{path});
        }
        break;
    }
  }
  return rows;
}

std::size_t side_panel_row_index(const GitWindowState& w, float y) {
  const float top = main_layout_rects(w).side_list.y;
  // For example, with list top 100, scroll 30, row height 20 at scale 1 and y 145: ⌊(145 − 100 +
  // 30) / 20⌋ = ⌊3.75⌋ = 3.
  return saturating_cast<std::size_t>(
      std::floor((y - top + w.view.side_scroll) / (kGitMetrics.row_height * w.scale)));
}

std::optional<SideSelection> side_selection_of(const SidePanelRow& row) {
  const auto& kind = row.kind.value;
  if (const auto* ref = std::get_if<SidePanelRowKind::Ref>(&kind)) {
    return SideSelection{ref->ref_kind, ref->name};
  }
  if (const auto* stash = std::get_if<SidePanelRowKind::Stash>(&kind)) {
    return SideSelection{SideKind::Stash, stash->reference};
  }
  if (const auto* sub = std::get_if<SidePanelRowKind::Submodule>(&kind)) {
    return SideSelection{SideKind::Submodule, sub->path};
  }
  return std::nullopt;
}

std::optional<std::size_t> selected_side_row(const std::vector<SidePanelRow>& rows,
                                             const std::optional<SideSelection>& selection) {
  if (!selection) return std::nullopt;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // Rows are compared through side_selection_of by kind and whole name, so a cut label never
    // affects the match, and the first match wins.
    if (side_selection_of(rows[i]) == selection) return i;
  }
  return std::nullopt;
}

}  // namespace tolvan
