#pragma once
// The selected files of one File Status list, and how a press with modifiers and
// a refresh change them. Plain values only: the press handler and the diff load
// that use them live in file_status_press.h and selected_diff.h.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "git/parsers.h"

namespace tolvan {

struct FileSelection {
  // In the order the paths joined the selection; never empty (a selection that
  // would lose its last path becomes none instead).
  std::vector<std::string> paths;
  std::string focus;       // the path whose diff is shown: the row pressed last
  std::size_t anchor = 0;  // row index in its list that Shift ranges start from
  bool staged = false;     // which list; a selection never spans both

  friend bool operator==(const FileSelection&, const FileSelection&) = default;
};

// The paths of the Staged (true) or Unstaged (false) list, in the status order.
std::vector<std::string> status_list_paths(const std::vector<StatusEntry>& status, bool staged);

// The selection after a press on row `index` of `list` (the paths of the list
// named by `staged`). Ctrl means Control or Super. A row past the end leaves
// `current` as it is. A selection in the other list, or one whose anchor no
// longer fits the list, is dropped and the press starts afresh. Shift selects the
// range from the anchor (added to the selection with Ctrl); Ctrl alone toggles
// the row; without modifiers the row alone is selected. Removing the last path
// gives none.
std::optional<FileSelection> select_file_row(std::optional<FileSelection> current,
                                             const std::vector<std::string>& list, bool staged,
                                             std::size_t index, bool shift, bool ctrl);

// The selection after a refresh, against `names`, the new paths of its list: the
// paths still there keep their order; the focus stays when it is among them, else
// it moves to the last one; the anchor follows the focus. None when no path is left.
std::optional<FileSelection> restore_file_selection(FileSelection selection,
                                                    const std::vector<std::string>& names);

// Removes from `list`, keeping the order, every entry not in `keep`.
void retain_listed(std::vector<std::string>& list, const std::vector<std::string>& keep);

}  // namespace tolvan
