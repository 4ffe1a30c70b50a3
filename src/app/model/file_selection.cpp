/*
 * Computes a File Status list's selection as plain values. status_list_paths gives the paths that
 * a press indexes into. select_file_row folds a press and its modifiers into the current
 * selection. restore_file_selection prunes the selection against the list's new paths after a
 * refresh. The anchor is a row index while the paths and the focus are path strings, so a refresh
 * has to derive the anchor again from the focus.
 */
#include "app/model/file_selection.h"

#include <algorithm>
#include <utility>

#include "git/classify.h"

namespace tolvan {
namespace {

bool holds(const std::vector<std::string>& paths, const std::string& path) {
  return std::find(paths.begin(), paths.end(), path) != paths.end();
}

}  // namespace

std::vector<std::string> status_list_paths(const std::vector<StatusEntry>& status, bool staged) {
  std::vector<ChangedFile> files = staged ? staged_entries(status) : unstaged_entries(status);
  std::vector<std::string> paths;
  paths.reserve(files.size());
  for (ChangedFile& f : files) paths.push_back(std::move(f.path));
  return paths;
}

std::optional<FileSelection> select_file_row(std::optional<FileSelection> current,
                                             const std::vector<std::string>& list, bool staged,
                                             std::size_t index, bool shift, bool ctrl) {
  // Any press on an empty list also lands here and changes nothing.
  if (index >= list.size()) return current;
  std::optional<FileSelection> prev;
  // Keeping only an anchor below list.size() keeps the Shift range below inside `list`.
  if (current && current->staged == staged && current->anchor < list.size()) {
    prev = std::move(current);
  }
  const std::string& pressed = list[index];

  if (!prev || (!shift && !ctrl)) {
    return FileSelection{{pressed}, pressed, index, staged};
  }
  FileSelection next = std::move(*prev);
  if (shift) {
    // With anchor 5 and a press on row 2, rows 2 through 5 are taken, in list order.
    const std::size_t first = std::min(next.anchor, index);
    const std::size_t last = std::max(next.anchor, index);
    std::vector<std::string> range(list.begin() + static_cast<std::ptrdiff_t>(first),
                                   list.begin() + static_cast<std::ptrdiff_t>(last) + 1);
    if (ctrl) {
      // Adds the range and removes nothing; paths already chosen keep their place.
      for (std::string& path : range) {
        if (!holds(next.paths, path)) next.paths.push_back(std::move(path));
      }
    } else {
      next.paths = std::move(range);
    }
    next.focus = pressed;
    return next;
  }
  // Ctrl alone toggles the pressed row.
  const auto it = std::find(next.paths.begin(), next.paths.end(), pressed);
  if (it != next.paths.end()) {
    next.paths.erase(it);
    if (next.paths.empty()) return std::nullopt;
    // A removed focus moves to the path that joined most recently.
    if (next.focus == pressed) next.focus = next.paths.back();
  } else {
    next.paths.push_back(pressed);
    next.focus = pressed;
  }
  // The anchor moves to the toggled row even when that row was just removed.
  next.anchor = index;
  return next;
}

std::optional<FileSelection> restore_file_selection(FileSelection selection,
                                                    const std::vector<std::string>& names) {
  retain_listed(selection.paths, names);
  if (selection.paths.empty()) return std::nullopt;
  if (!holds(selection.paths, selection.focus)) selection.focus = selection.paths.back();
  const auto at = std::find(names.begin(), names.end(), selection.focus);
  selection.anchor = at == names.end() ? 0 : static_cast<std::size_t>(at - names.begin());
  return selection;
}

void retain_listed(std::vector<std::string>& list, const std::vector<std::string>& keep) {
  std::erase_if(list, [&](const std::string& entry) {
    return std::find(keep.begin(), keep.end(), entry) == keep.end();
  });
}

}  // namespace tolvan
