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

#include "app/model/file_selection.h"
#include "git/jobs.h"
#include "git/parsers.h"
#include "git/remote_ref.h"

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
// Always git's pull, which fetches first: the behind count on screen is only as
// new as the last fetch, so it cannot tell that the server has nothing new.
ActionLines pull_lines();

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
// Discard acts on the list it was asked from. From the Staged list (`staged`)
// tracked files, and the original path of a rename, are restored from HEAD; new
// files (added, the new end of a rename or copy, untracked) are taken out of the
// index and then deleted from the work tree. From the Unstaged list only the work
// tree changes, so every staged change stays: files git tracks (added ones too)
// are restored from the index, untracked files are deleted; a conflicted file,
// which has no one version in the index, is restored from HEAD.
ActionLines discard_files_lines(const std::vector<std::string>& paths,
                                const std::vector<StatusEntry>& status, bool staged);
ActionLines rename_branch_lines(const std::optional<std::string>& old_name,
                                std::string_view new_name);
// The Merge dialog's OK with the commit picked in the commit picker (its hash);
// nothing for a commit that is not among `commits`.
ActionLines merge_commit_lines(const std::vector<CommitEntry>& commits,
                               const std::optional<std::string>& picked, bool commit_immediately);

// Side panel, context menu and History view.
// A local branch that shares its name with a tag is named refs/heads/<name>, so
// git merges the branch; any other name goes as it is (and the merge message
// reads as usual).
ActionLines merge_into_current_lines(std::string_view branch,
                                     const std::vector<std::string>& tags = {});
// A checkout of a name, a local branch or a tag from a side-panel row or the
// menu. The "--" keeps git from falling back to restoring a file of that name.
ActionLines checkout_lines(std::string_view name);
// A checkout of a tag, named refs/tags/<tag>: git would otherwise check out a
// branch of the same name.
ActionLines checkout_tag_lines(std::string_view tag);
// A double press on remote branch `ref` ("origin/topic"): HEAD detached at
// refs/remotes/<ref>, named in full so that a local branch or a tag called
// "origin/topic" is not what git finds.
ActionLines checkout_remote_ref_lines(std::string_view ref);
// The menu's checkout of the remote branch listed as `name` ("origin/x", the ref
// refs/remotes/<name>), which is `parts.branch` on the server of `parts.remote`.
// A local branch of the branch's name is checked out only when its upstream is
// that very ref; one that tracks something else (or nothing) is left alone and
// the message says what it tracks, since checking it out would move to another
// commit than the one the user picked. Without such a local branch, one is made
// from refs/remotes/<name> and set to track it. Both are named in full: git's
// own guess from the bare name would take a tag of that name, or give up when
// two remotes hold the branch. The tracking is written as two config lines
// because git's "--track" cuts the local name at the ref's first "/"
// ("stream/feature" for a remote "up/stream") and refuses to track at all when
// two remotes' fetch patterns cover the same ref.
ActionLines checkout_remote_branch_lines(std::string_view name, const RemoteBranchParts& parts,
                                         const std::vector<BranchRef>& branches);
// The commit's ref names that name a local branch, in the commit's order.
std::vector<std::string> local_branch_refs(const std::vector<std::string>& refs,
                                           const std::vector<BranchRef>& branches);
// The History commit `hash`: its one local branch, or its hash (detached) when it
// carries no local branch or more than one. Nothing without a hash or for a
// commit that is not among `commits`.
ActionLines checkout_history_commit_lines(const std::vector<CommitEntry>& commits,
                                          const std::vector<BranchRef>& branches,
                                          const std::optional<std::string>& hash);

// File Status view.
// Staging and unstaging name a rename's original path too (by the status list),
// so both ends of the rename move together.
ActionLines stage_all_lines();
ActionLines stage_paths_lines(const std::vector<std::string>& paths,
                              const std::vector<StatusEntry>& status);
// "Stage Selected" acts only on a selection in the Unstaged list.
ActionLines stage_selected_lines(const std::optional<FileSelection>& selection,
                                 const std::vector<StatusEntry>& status);
ActionLines unstage_all_lines();
// `head_shown`: the history on screen holds the commit HEAD points at. git's
// "restore --staged" needs that commit; before the first commit it fails with
// "could not resolve HEAD", so without it the paths are unstaged with "reset -q",
// which takes them out of the index when there is no HEAD and resets them to
// HEAD when there is one (a first commit made since the last refresh, or a HEAD
// beyond the loaded history), so it is right either way.
ActionLines unstage_paths_lines(const std::vector<std::string>& paths,
                                const std::vector<StatusEntry>& status, bool head_shown);
// "Unstage Selected" acts only on a selection in the Staged list.
ActionLines unstage_selected_lines(const std::optional<FileSelection>& selection,
                                   const std::vector<StatusEntry>& status, bool head_shown);
// `message` is already trimmed. Amend with no message keeps the previous one.
ActionLines commit_lines(std::string_view message, bool amend);

// Confirmed deletions from the context menu.
ActionLines delete_branch_lines(std::string_view branch);
// The remote and the branch part of a remote branch; nothing when either is empty.
// The branch is named refs/heads/<branch> on the server, so a tag of the same
// name there is never what goes, and a branch already gone says so.
ActionLines delete_remote_branch_lines(std::string_view remote, std::string_view branch);
ActionLines delete_tag_lines(std::string_view tag);
ActionLines delete_stash_lines(std::string_view reference);
ActionLines delete_submodule_lines(std::string_view path);

}  // namespace tolvan
