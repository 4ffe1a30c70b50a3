#include "app/layout/history_rows_text.h"

#include "app/layout/ahead_behind_suffix.h"
#include "platform/unicode.h"

namespace tolvan {

HistoryRowsText build_history_rows_text(const GitWindowState& w, const RepoView& view,
                                        std::size_t first, std::size_t last,
                                        std::uint32_t default_colour) {
  HistoryRowsText out;
  const std::vector<Rgb>& palette = w.theme.graph_colors;
  const std::string suffix = ahead_behind_suffix(view.ahead, view.behind);
  for (std::size_t i = first; i < last && i < view.commits.size(); ++i) {
    const CommitEntry& c = view.commits[i];
    const std::uint32_t counter = i < view.graph_rows.size() ? view.graph_rows[i].node_color : 0;
    const std::uint32_t lane =
        palette.empty() ? 0xFF808080u : pack_argb(palette[counter % palette.size()]);
    for (const std::string& name : c.refs) {
      const bool current = view.current_branch && name == *view.current_branch;
      out.description_spans.push_back(
          {"[" + escape_for_display(name) + "]" + (current ? suffix : "") + " ", lane});
    }
    // git keeps a carriage return or a tab inside a subject, and an author is
    // whatever was configured: shown as escapes, each commit stays one row in
    // every column, under the row a press acts on, and a bidi control in a
    // subject cannot reorder the row.
    out.description_spans.push_back({escape_for_display(c.subject) + "\n", default_colour});
    out.dates += escape_for_display(c.date) + "\n";
    out.authors += escape_for_display(c.author) + "\n";
    out.ids += c.hash + "\n";
  }
  return out;
}

}  // namespace tolvan
