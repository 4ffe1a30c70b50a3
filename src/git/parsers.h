#pragma once
// Pure functions that turn git's output into records. The output is taken as git
// wrote it: names (paths, refs, stash references) keep their bytes, valid UTF-8
// or not, so they can be handed back to git; text that is only ever shown (a
// commit's author, date and subject) is made valid UTF-8 here. None fails: what
// cannot be read is skipped or left empty.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tolvan {

// One entry of "status --porcelain=v1 -z -uall".
struct StatusEntry {
  std::string path;   // relative to the top folder, exactly as git wrote it
  char32_t x = U' ';  // index status letter; blank = unchanged
  char32_t y = U' ';  // work-tree status letter; blank = unchanged
  // A rename or copy ("R" or "C" in x or y): the path it was made from; else empty.
  std::string original_path = {};

  friend bool operator==(const StatusEntry&, const StatusEntry&) = default;
};

// One commit of the history.
struct CommitEntry {
  std::string hash;
  std::string author;
  std::string date;  // relative, as git words it
  std::string subject;
  std::vector<std::string> refs;     // branches and tags pointing here, git's order
  std::vector<std::string> parents;  // abbreviated parent hashes
  bool is_head = false;
  // Those of `refs` that git decorated as tags: a branch and a tag may share a
  // name, and a jump to one must not land on the other.
  std::vector<std::string> tags = {};

  friend bool operator==(const CommitEntry&, const CommitEntry&) = default;
};

struct BranchRef {
  std::string name;  // "x" for a local branch, "origin/x" for a remote one
  bool is_current = false;
  bool is_remote = false;
  // A local branch's upstream as a full ref name ("refs/remotes/origin/x"), exact,
  // so that it can be compared with a remote branch's ref; empty without one.
  std::string upstream = {};

  friend bool operator==(const BranchRef&, const BranchRef&) = default;
};

// Lines: split at LF (a CR before it goes too); text after the last LF is a line
// when not empty. Empty lines between line feeds are lines.
std::vector<std::string_view> split_lines(std::string_view text);

// The NUL-separated status. Records are "XY path"; a rename or copy record is
// followed by one more record, the old path, kept as the entry's original_path.
// Paths are exact: no quoting, no " -> ", no trimming.
std::vector<StatusEntry> parse_status(std::string_view text);

// "--pretty=tformat:%h%x1f%an%x1f%ar%x1f%s%x1f%D%x1f%p", one commit per line.
std::vector<CommitEntry> parse_log(std::string_view text);
CommitEntry parse_log_record(std::string_view line);

std::vector<std::string> collect_lines(std::string_view text);
std::vector<std::string> collect_trimmed_lines(std::string_view text);
// "config --file .gitmodules -z --get-regexp ^submodule\..*\.path$": records of
// key, LF, value, NUL. The value is the path, exact; records without a value, or
// whose value is only white space, are skipped.
std::vector<std::string> collect_submodule_paths(std::string_view text);
// "ls-files --stage -z": records of mode, object, stage, a tab and the path, NUL.
// The paths of the records whose mode is 160000, a gitlink: what the index
// records as a submodule.
std::vector<std::string> gitlink_paths(std::string_view text);
std::vector<std::string> collect_words(std::string_view text);
std::vector<std::string> collect_decoration_names(std::string_view text);

// "for-each-ref --format=%(refname:lstrip=2)%00%(upstream)" of refs/heads (a name,
// NUL and the upstream's full name on each line) and
// "for-each-ref --format=%(refname:lstrip=2)" of refs/remotes.
std::vector<BranchRef> parse_local_branches(std::string_view text,
                                            const std::optional<std::string>& current_branch);
std::vector<BranchRef> parse_remote_branches(std::string_view text);

// The output trimmed; empty gives none (current branch, upstream).
std::optional<std::string> parse_optional_name(std::string_view text);

struct AheadBehind {
  std::uint32_t behind = 0;
  std::uint32_t ahead = 0;

  friend bool operator==(const AheadBehind&, const AheadBehind&) = default;
};

// "rev-list --left-right --count @{u}...HEAD": behind, then ahead.
AheadBehind parse_ahead_behind(std::string_view text);

}  // namespace tolvan
