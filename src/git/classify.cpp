/*
 * Sorts two-letter status entries (x for the staged side, y for the unstaged side) into staged,
 * unstaged and conflicted lists, adds the original paths of renames and copies, and splits paths
 * into new and other files. Each function scans the status list linearly, and status_entry_of
 * returns the first entry with the path.
 */
#include "git/classify.h"

#include <algorithm>

namespace tolvan {

bool is_unmerged(const StatusEntry& e) {
  return e.x == U'U' || e.y == U'U' || (e.x == U'A' && e.y == U'A') || (e.x == U'D' && e.y == U'D');
}

std::vector<ChangedFile> staged_entries(const std::vector<StatusEntry>& status) {
  std::vector<ChangedFile> out;
  for (const StatusEntry& e : status) {
    // Drops entries with no staged change, untracked ones and every unmerged pair, so conflicts
    // appear only in conflicted_paths; x 'A' with y 'A' is dropped.
    if (e.x == U' ' || e.x == U'?' || e.x == U'U' || is_unmerged(e)) continue;
    out.push_back({e.path, e.x});
  }
  return out;
}

std::vector<ChangedFile> unstaged_entries(const std::vector<StatusEntry>& status) {
  std::vector<ChangedFile> out;
  for (const StatusEntry& e : status) {
    // Any non-space y counts, so untracked '?' and unmerged entries also land in this list.
    if (e.y != U' ') out.push_back({e.path, e.y});
  }
  return out;
}

std::vector<std::string> conflicted_paths(const std::vector<StatusEntry>& status) {
  std::vector<std::string> out;
  for (const StatusEntry& e : status) {
    if (is_unmerged(e)) out.push_back(e.path);
  }
  return out;
}

bool is_rename_or_copy(char32_t code) { return code == U'R' || code == U'C'; }

const StatusEntry* status_entry_of(const std::vector<StatusEntry>& status, std::string_view path) {
  for (const StatusEntry& e : status) {
    if (e.path == path) return &e;
  }
  return nullptr;
}

std::vector<std::string> with_original_paths(const std::vector<std::string>& paths,
                                             const std::vector<StatusEntry>& status, bool staged) {
  std::vector<std::string> out;
  const auto add = [&](const std::string& p) {
    // A linear search removes duplicates while keeping first-seen order, so an original path that
    // is also listed appears once.
    if (std::find(out.begin(), out.end(), p) == out.end()) out.push_back(p);
  };
  for (const std::string& path : paths) {
    add(path);
    const StatusEntry* e = status_entry_of(status, path);
    if (e == nullptr || e->original_path.empty()) continue;
    // Uses x for the staged list and y for the unstaged one, matching the side the row came from.
    if (is_rename_or_copy(staged ? e->x : e->y)) add(e->original_path);
  }
  return out;
}

NewFileSplit split_new_files(const std::vector<std::string>& paths,
                             const std::vector<StatusEntry>& status) {
  NewFileSplit split;
  for (const std::string& path : paths) {
    bool is_new = false;
    for (const StatusEntry& e : status) {
      if (e.path == path && (e.x == U'A' || is_rename_or_copy(e.x) || e.y == U'?')) is_new = true;
    }
    (is_new ? split.new_files : split.other_files).push_back(path);
  }
  return split;
}

}  // namespace tolvan
