// The output of "git status --porcelain=v1 -z -uall" as a refresh reads it, and
// the File Status lists made from it.
//
// Invariants: the reader never throws; each entry, written back in git's own
// form, reads back the same (paths keep every byte, a rename keeps its original
// path); an unmerged entry is never on the Staged list; the paths an action on
// a list gets name each row once, with the far end of each rename on that
// side; the new-file split puts every path on exactly one side, in order.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "git/classify.h"
#include "git/parsers.h"

namespace {

using namespace tolvan;
using fuzz::check;

// A status letter as git wrote it: one byte. A byte that is not a character on
// its own reads as U+FFFD; a lone continuation byte reads the same way again.
void put_letter(std::string& out, char32_t c) {
  check(c < 0x80 || c == 0xFFFD, "a status letter is one byte of the record");
  out += c < 0x80 ? static_cast<char>(c) : '\x80';
}

std::string written_back(const std::vector<StatusEntry>& entries) {
  std::string out;
  for (const StatusEntry& e : entries) {
    put_letter(out, e.x);
    put_letter(out, e.y);
    out += ' ';
    out += e.path;
    out += '\0';
    if (is_rename_or_copy(e.x) || is_rename_or_copy(e.y)) {
      out += e.original_path;
      out += '\0';
    }
  }
  return out;
}

std::vector<std::string> paths_of(const std::vector<ChangedFile>& files) {
  std::vector<std::string> out;
  for (const ChangedFile& f : files) out.push_back(f.path);
  return out;
}

void check_action_paths(const std::vector<std::string>& rows,
                        const std::vector<StatusEntry>& status, bool staged) {
  const std::vector<std::string> paths = fuzz::no_throw(
      "with_original_paths", [&] { return with_original_paths(rows, status, staged); });
  for (std::size_t i = 0; i < paths.size(); ++i) {
    check(std::find(paths.begin() + static_cast<std::ptrdiff_t>(i) + 1, paths.end(), paths[i]) ==
              paths.end(),
          "an action names each path once");
  }
  for (const std::string& row : rows) {
    check(std::find(paths.begin(), paths.end(), row) != paths.end(), "an action names every row");
    const StatusEntry* e = status_entry_of(status, row);
    if (e != nullptr && !e->original_path.empty() && is_rename_or_copy(staged ? e->x : e->y)) {
      check(std::find(paths.begin(), paths.end(), e->original_path) != paths.end(),
            "an action on a rename also names the path it was made from");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = fuzz::as_text(data, size);
  const std::vector<StatusEntry> entries =
      fuzz::no_throw("parse_status", [&] { return parse_status(text); });
  for (const StatusEntry& e : entries) check(!e.path.empty(), "an entry has a path");
  check(parse_status(written_back(entries)) == entries,
        "entries written back in git's form read back the same");

  const std::vector<ChangedFile> staged = staged_entries(entries);
  const std::vector<ChangedFile> unstaged = unstaged_entries(entries);
  // git lists a path once; with repeats, one path may well be staged and in
  // conflict through two entries.
  std::vector<std::string> all_paths;
  for (const StatusEntry& e : entries) all_paths.push_back(e.path);
  std::sort(all_paths.begin(), all_paths.end());
  if (std::adjacent_find(all_paths.begin(), all_paths.end()) == all_paths.end()) {
    for (const std::string& path : conflicted_paths(entries)) {
      check(std::none_of(staged.begin(), staged.end(),
                         [&](const ChangedFile& f) { return f.path == path; }),
            "a path in conflict is never on the Staged list");
    }
  }

  check_action_paths(paths_of(staged), entries, true);
  check_action_paths(paths_of(unstaged), entries, false);

  const std::vector<std::string> rows = paths_of(unstaged);
  const NewFileSplit split = split_new_files(rows, entries);
  check(split.new_files.size() + split.other_files.size() == rows.size(),
        "every path lands on one side of the new-file split");
  std::size_t n = 0, o = 0;
  for (const std::string& row : rows) {
    if (n < split.new_files.size() && split.new_files[n] == row) {
      ++n;
    } else {
      check(o < split.other_files.size() && split.other_files[o] == row,
            "the new-file split keeps the rows' order");
      ++o;
    }
  }
  return 0;
}
