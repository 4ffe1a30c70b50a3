#pragma once
// What the Git window shows for one repository. The active tab's view is the live
// one; every other tab keeps its view parked, so switching back restores lists,
// selections, dialog, menu and scroll positions exactly. Plain data: no window, no
// GPU, so every state change is testable on its own.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/model/context_menu_item.h"
#include "app/model/dialog_state.h"
#include "app/model/file_selection.h"
#include "app/model/graph_lanes.h"
#include "git/jobs.h"
#include "git/parsers.h"
#include "git/remote_ref.h"

namespace tolvan {

enum class ViewMode : std::uint8_t { FileStatus = 0, History = 1 };

// What the side panel's selected row stands for.
enum class SideKind : std::uint8_t {
  LocalBranch = 0,
  RemoteBranch = 1,
  Tag = 2,
  Stash = 3,
  Submodule = 4,
};

struct SideSelection {
  SideKind kind = SideKind::LocalBranch;
  std::string name;

  friend bool operator==(const SideSelection&, const SideSelection&) = default;
};

// Which file and list the diff pane is for: the list, the path and, for a rename
// or copy, its original path (a rename's diff names both).
struct DiffKey {
  bool staged = false;
  std::string path;
  std::string original_path;

  friend bool operator==(const DiffKey&, const DiffKey&) = default;
};

// The layout values that belong to the window rather than to a repository: they
// stay in the live view across tab changes and are what session.json stores.
struct ViewLayout {
  std::array<float, 4> history_column_widths{};  // logical px
  std::array<float, 4> picker_column_widths{};   // logical px
  // Folded side-panel sections: branches, remotes, tags, stashes, submodules.
  std::array<bool, 5> collapsed{};

  friend bool operator==(const ViewLayout&, const ViewLayout&) = default;
};

struct RepoView {
  // Repository data of the last applied refresh.
  std::vector<StatusEntry> status;
  std::vector<CommitEntry> commits;  // log order
  std::vector<BranchRef> branches;
  std::vector<std::string> tags;
  std::vector<std::string> stashes;
  std::vector<std::string> submodules;
  std::vector<std::string> remotes;
  // Each remote's fetch refspecs: which remote, and which branch of its server, a
  // remote branch stands for.
  std::vector<RemoteRefspecs> fetch_refspecs;
  std::optional<std::string> current_branch;
  std::optional<std::string> upstream;  // "remote/branch"
  std::uint32_t ahead = 0;
  std::uint32_t behind = 0;
  std::vector<GraphRow> graph_rows;  // one per commit after every applied snapshot
  std::uint32_t max_lanes = 0;
  // The refs state (read_refs_state) `commits` were read at; none when unknown.
  // A refresh that finds the repository's refs still so keeps the history,
  // graph and all, and runs no log query.
  std::optional<std::string> history_refs;

  // Refresh and job state.
  // normalize_path key of the folder whose refresh was last started from this
  // view; a refresh of the same folder keeps the lists on screen until it ends.
  std::optional<std::string> last_refreshed_folder;
  bool refreshing = false;
  bool not_a_repository = false;
  // The last refresh could not read the repository at all (git crashed or took
  // too long, the folder is a bare repository): why. The lists keep what they
  // showed; while nothing has been loaded for the folder, the view says this.
  std::optional<std::string> load_error;
  // The history could not be read: why. History says it while it has no rows,
  // so a broken history never looks like an empty one.
  std::optional<std::string> history_error;
  bool first_load = true;                 // the next snapshot is the first for this folder
  bool expect_conflicts = false;          // set by merge and stash apply
  std::optional<std::string> busy_label;  // some job of this view is running
  // Refreshes finish in any order. Each one started from this view takes a new
  // number; a snapshot older than one already applied is stale and dropped, and
  // the spinner stops only with the newest.
  std::uint64_t refresh_started = 0;  // number of the newest refresh started
  std::uint64_t refresh_applied = 0;  // number of the newest snapshot applied
  // One refresh runs at a time: asked for while one runs, another starts when that
  // one ends, however often it was asked for (a hung git must not pile up
  // refreshes, one per focus change).
  bool refresh_pending = false;
  // The commit job whose own successful result pushes; another job finishing
  // first (a fetch, say) must neither push nor use up the request.
  std::optional<std::uint64_t> push_pending;
  // The running commit job and the message it was given: a failed commit gives
  // the message back to an empty commit field, so no typed text is lost.
  std::optional<std::uint64_t> commit_job;
  std::string commit_job_message;
  // The running commit job amends: its success unticks "Amend last commit", so
  // the next Commit makes a commit of its own instead of folding into this one.
  bool commit_job_amends = false;

  // Selections and the diff.
  // The commit selected in History, by its hash: a refresh that adds commits
  // above it moves its row, and what the selection acts on stays that commit.
  std::optional<std::string> history_selection;
  std::optional<FileSelection> file_selection;
  std::optional<SideSelection> side_selection;
  // The diff is loaded on a worker thread. `diff_key` names the file the pane is
  // for (shown, or on its way); none forces the next load. `diff_shown_key` names
  // the file whose result `diff_text` or `diff_message` holds: while the same file
  // is fetched again (after a refresh) its previous text stays on screen.
  std::optional<DiffKey> diff_key;
  std::optional<DiffKey> diff_shown_key;
  std::string diff_text;
  // What the pane says instead of a diff: git ran out of time, the untracked
  // file is too large, or git's reason for failing.
  std::string diff_message;
  // The last diff load ran out of time: a refresh does not run it again (a hung
  // git would be started anew by every refresh); choosing the file again does.
  bool diff_timed_out = false;
  // One diff load runs at a time: the sequence number of the running one (0:
  // none), and whether a newer one is wanted when it has reported. Quick presses
  // through a list start no more than one git, however many files they pass.
  std::uint64_t diff_running = 0;
  bool diff_pending = false;

  // Dialog and menu.
  std::optional<DialogState> dialog;
  std::optional<std::vector<ContextMenuItem>> context_menu;
  std::array<float, 2> menu_origin{};  // top-left corner, physical px
  std::vector<std::string> pending_discard_paths;
  bool pending_discard_staged = false;  // the list the discarded paths were picked in
  std::vector<CommandLine> pending_commands;

  // Commit area.
  bool commit_focused = false;
  bool push_after_commit = false;
  bool amend = false;

  // View and scroll offsets (physical px).
  ViewMode view_mode = ViewMode::History;
  float staged_scroll = 0;
  float unstaged_scroll = 0;
  float diff_scroll = 0;
  float history_scroll = 0;
  float side_scroll = 0;

  // Window-wide: see ViewLayout.
  ViewLayout layout;

  friend bool operator==(const RepoView&, const RepoView&) = default;
};

// A fresh view (History view, first load pending, nothing else set) carrying the
// given window-wide layout.
RepoView fresh_view(const ViewLayout& layout);

// The row of the commit `hash` among `commits`; none without a hash or when that
// commit is not loaded.
std::optional<std::size_t> commit_row(std::span<const CommitEntry> commits,
                                      const std::optional<std::string>& hash);

// After the view's commits were replaced: the History selection and the Merge
// picker's pick, kept by hash, are dropped when their commit is no longer loaded
// (an action must never fall to another commit).
void forget_unloaded_commits(RepoView& view);

// Whether the loaded history holds the commit HEAD points at. It does not before
// a repository's first commit, nor on a branch that has no commit yet.
bool head_commit_shown(const RepoView& view);
// Whether a diff load for the pane's file has yet to report.
bool diff_loading(const RepoView& view);

// The pane forgets its file: key, text and message. A load still running reports
// into nothing (its result no longer matches the key).
void clear_diff(RepoView& view);

// Clears the repository data, selections, menu, diff, failures and scroll offsets
// of a view (a refresh of another folder, or a folder that is not a repository).
// The dialog (without its picked commit), busy label, pending lists, flags, view
// mode and layout stay.
void clear_repository_data(RepoView& view);

}  // namespace tolvan
