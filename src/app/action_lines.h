#pragma once
// The git command lines of every user action of the Git window, built from plain
// values (names, paths, check boxes, the view's lists). Each builder gives the
// lines to run as one job, or the status message that stands in their place, so
// the whole table is testable without a window and without git. Starting them is
// git_actions.h.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/file_selection.h"
#include "git/jobs.h"
#include "git/parsers.h"

namespace tolvan {

// What one action runs: several lines run in order as one job and stop at the
// first failure. With no lines nothing runs; a message, when set, is shown instead.
struct ActionLines {
  std::vector<CommandLine> lines;
  std::optional<std::string> message;
  // A merge or a stash apply: the next snapshot is expected to report conflicts.
  bool expect_conflicts = false;

  friend bool operator==(const ActionLines&, const ActionLines&) = default;
};

// A name that begins with "-" would be read by git as an option, so it never
// reaches git; the action shows this message instead.
bool reads_as_option(std::string_view name);
std::string invalid_name_message(std::string_view name);

// Toolbar.
ActionLines fetch_lines();
ActionLines pull_lines(std::uint32_t behind);

// Dialogs. Names come trimmed from the dialog input; an empty one runs nothing.
ActionLines create_branch_lines(std::string_view name);
ActionLines create_tag_lines(std::string_view name);

// The Stash dialog's four tick boxes, in the dialog's order.
struct StashOptions {
  bool include_untracked = false;
  bool include_ignored = false;
  bool keep_index = false;
  bool only_staged = false;
};
ActionLines stash_push_lines(const StashOptions& options, std::string_view message);
ActionLines apply_stash_lines(const std::optional<std::string>& reference);
ActionLines discard_all_lines();
// Tracked files are restored from HEAD; new files (added or untracked, by the
// status list) are taken out of the index and then deleted from the work tree.
ActionLines discard_files_lines(const std::vector<std::string>& paths,
                                const std::vector<StatusEntry>& status);
ActionLines rename_branch_lines(const std::optional<std::string>& old_name,
                                std::string_view new_name);
// The Merge dialog's OK with the picked row of the commit picker.
ActionLines merge_commit_lines(const std::vector<CommitEntry>& commits,
                               std::optional<std::size_t> picked_row, bool commit_immediately);

// Side panel, context menu and History view.
ActionLines merge_into_current_lines(std::string_view branch);
// A checkout of a name: from a side-panel row its whole name (local branch,
// remote branch "remote/branch" or tag); from the menu the name the menu carries,
// which for a remote branch is already the part after its first "/" (git then
// makes a local branch that tracks it). The "--" keeps git from falling back to
// restoring a file of that name.
ActionLines checkout_lines(std::string_view name);
// The commit's ref names that name a local branch, in the commit's order.
std::vector<std::string> local_branch_refs(const std::vector<std::string>& refs,
                                           const std::vector<BranchRef>& branches);
// A History row: its one local branch, or its hash (detached) when it carries no
// local branch or more than one. Nothing for a row outside the list.
ActionLines checkout_history_row_lines(const std::vector<CommitEntry>& commits,
                                       const std::vector<BranchRef>& branches, std::size_t row);

// File Status view.
ActionLines stage_all_lines();
ActionLines stage_paths_lines(const std::vector<std::string>& paths);
// "Stage Selected" acts only on a selection in the Unstaged list.
ActionLines stage_selected_lines(const std::optional<FileSelection>& selection);
ActionLines unstage_all_lines();
ActionLines unstage_paths_lines(const std::vector<std::string>& paths);
// "Unstage Selected" acts only on a selection in the Staged list.
ActionLines unstage_selected_lines(const std::optional<FileSelection>& selection);
// `message` is already trimmed. Amend with no message keeps the previous one.
ActionLines commit_lines(std::string_view message, bool amend);

// Confirmed deletions from the context menu.
ActionLines delete_branch_lines(std::string_view branch);
// The remote and the branch part of a remote branch; nothing when either is empty.
ActionLines delete_remote_branch_lines(std::string_view remote, std::string_view branch);
ActionLines delete_tag_lines(std::string_view tag);
ActionLines delete_stash_lines(std::string_view reference);
ActionLines delete_submodule_lines(std::string_view path);

}  // namespace tolvan
