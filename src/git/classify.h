#pragma once
// Splits a status list into what the File Status view shows: the staged list, the
// unstaged list, the unmerged paths, and new versus other files. Pure functions,
// results in the order of the status list.
#include <string>
#include <vector>

#include "git/parsers.h"

namespace tolvan {

struct ChangedFile {
  std::string path;
  char32_t code = U' ';  // x in the staged list, y in the unstaged list

  friend bool operator==(const ChangedFile&, const ChangedFile&) = default;
};

// Unmerged: x or y is "U", or both are "A", or both are "D".
bool is_unmerged(const StatusEntry& entry);

std::vector<ChangedFile> staged_entries(const std::vector<StatusEntry>& status);
std::vector<ChangedFile> unstaged_entries(const std::vector<StatusEntry>& status);
std::vector<std::string> conflicted_paths(const std::vector<StatusEntry>& status);

struct NewFileSplit {
  std::vector<std::string> new_files;  // an entry with x "A" or y "?"
  std::vector<std::string> other_files;

  friend bool operator==(const NewFileSplit&, const NewFileSplit&) = default;
};

NewFileSplit split_new_files(const std::vector<std::string>& paths,
                             const std::vector<StatusEntry>& status);

}  // namespace tolvan
