#pragma once
// Splits a status list into what the File Status view shows: the staged list, the
// unstaged list, the unmerged paths, and new versus other files. Pure functions,
// results in the order of the status list.
#include <string>
#include <string_view>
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

// Whether a status letter is a rename or a copy, which carries an original path.
bool is_rename_or_copy(char32_t code);

// `paths` of the Staged (`staged`) or Unstaged list with, after each path that is
// a rename or copy on that list's side, its original path (once), so an action on
// the row acts on both ends of the rename.
std::vector<std::string> with_original_paths(const std::vector<std::string>& paths,
                                             const std::vector<StatusEntry>& status, bool staged);

// The status entry of `path`, if any.
const StatusEntry* status_entry_of(const std::vector<StatusEntry>& status, std::string_view path);

struct NewFileSplit {
  // An entry with x "A", "R" or "C" (the new end of a staged rename or copy,
  // which HEAD does not have either), or with y "?".
  std::vector<std::string> new_files;
  std::vector<std::string> other_files;

  friend bool operator==(const NewFileSplit&, const NewFileSplit&) = default;
};

NewFileSplit split_new_files(const std::vector<std::string>& paths,
                             const std::vector<StatusEntry>& status);

}  // namespace tolvan
