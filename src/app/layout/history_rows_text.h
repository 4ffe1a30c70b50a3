#pragma once
// The texts of a range of History table rows: the description column as coloured
// spans (each ref in its commit's lane colour, then the subject), and the date,
// author and short-hash columns one line per row.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/model/git_window_state.h"
#include "app/model/repo_view.h"
#include "app/model/text_span.h"

namespace tolvan {

struct HistoryRowsText {
  std::vector<TextSpan> description_spans;
  std::string dates;    // each line ended by "\n"
  std::string authors;  // each line ended by "\n"
  std::string ids;      // each line ended by "\n"

  friend bool operator==(const HistoryRowsText&, const HistoryRowsText&) = default;
};

// Rows first to last (excluded) of `view`'s commits, stopping at the last commit.
// A ref equal to the current branch carries the ahead/behind mark; lane colours
// come from the window's theme (grey when it has no graph colours).
HistoryRowsText build_history_rows_text(const GitWindowState& w, const RepoView& view,
                                        std::size_t first, std::size_t last,
                                        std::uint32_t default_colour);

}  // namespace tolvan
