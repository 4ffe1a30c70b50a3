#pragma once
// What the Git window shows for one repository. The active tab's view is the live
// one; every other tab keeps its view parked, so switching back restores lists,
// selections, dialog, menu and scroll positions exactly. Plain data: no window, no
// GPU, so every state change is testable on its own.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/model/context_menu_item.h"
#include "app/model/dialog_state.h"
#include "app/model/file_selection.h"
#include "app/model/graph_lanes.h"
#include "git/jobs.h"
#include "git/parsers.h"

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

// Which file and list the diff pane's text was loaded for.
struct DiffKey {
  bool staged = false;
  std::string path;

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
  std::optional<std::string> current_branch;
  std::optional<std::string> upstream;  // "remote/branch"
  std::uint32_t ahead = 0;
  std::uint32_t behind = 0;
  std::vector<GraphRow> graph_rows;  // one per commit after every applied snapshot
  std::uint32_t max_lanes = 0;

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

  // Selections and the diff.
  std::optional<std::size_t> history_selection;  // index into commits
  std::optional<FileSelection> file_selection;
  std::optional<SideSelection> side_selection;
  std::optional<DiffKey> diff_key;  // none forces the next diff load
  std::string diff_text;
  // The last diff load ran out of time: a refresh does not run it again (the
  // window would stall on every refresh); choosing the file again does.
  bool diff_timed_out = false;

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

// Clears the repository data, selections, menu, diff, failures and scroll offsets
// of a view (a refresh of another folder, or a folder that is not a repository).
// The dialog, busy label, pending lists, flags, view mode and layout stay.
void clear_repository_data(RepoView& view);

}  // namespace tolvan
