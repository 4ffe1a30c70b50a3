#pragma once
// The right-click menu of the Git window: which rows offer which actions, the
// press that opens it and the press that runs an item (where it lies and which
// item a point is on are the layout's, context_menu_layout.h, which the drawing
// reads too). The menu lives in the live view (RepoView::context_menu and
// RepoView::menu_origin), so a tab switch parks it with its tab.
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/actions/repo_tabs.h"
#include "app/input/dialogs.h"
#include "app/layout/context_menu_layout.h"
#include "app/model/context_menu_item.h"
#include "app/model/file_selection.h"
#include "app/model/git_window_state.h"
#include "app/model/repo_view.h"
#include "git/remote_ref.h"
#include "platform/launch/launcher.h"
#include "platform/path.h"

namespace tolvan {

// The items for a side-panel row that `selection` stands for. `current_branch` is
// the view's; a local branch that is not it (or any, with HEAD detached) can be
// checked out, merged, renamed and deleted, the current one only renamed. A
// remote branch is mapped to its remote and its branch on that remote's server
// through `fetch_refspecs`, as git maps it; when that mapping refuses (no remote
// or two produce the ref, or it mirrors no branch) its Checkout and Delete say
// why instead of acting.
std::vector<ContextMenuItem> side_panel_menu_items(
    const SideSelection& selection, const std::optional<std::string>& current_branch,
    const std::vector<RemoteRefspecs>& fetch_refspecs);

// The items for a file of the Staged (`selection.staged`) or Unstaged list: staging
// and discarding act on every selected file, opening, showing and copying on the
// pressed file's absolute path alone.
std::vector<ContextMenuItem> file_menu_items(const FileSelection& selection,
                                             const std::string& absolute_path);

// The right press at the window's pointer. Any open menu closes first. With no
// dialog open, a press on a branch, remote branch, tag, stash or submodule row
// selects it in the side panel and opens its menu; a press on a file row selects
// it (unless it is already among the selected files of its list, whose diff then
// stays) and opens the file menu. Anywhere else nothing more happens.
void open_context_menu(GitWindowState& w);

// What running an item borrows from the window: the launcher for the two programs
// and the dialog input that Rename fills with the old name.
struct MenuTools {
  Launcher& launcher;
  DialogInput dialog_input;
};

// A left press at the window's pointer while a menu may be open: the menu closes,
// and the item under the pointer, if any, runs. Gives whether a menu was open, in
// which case the press reaches nothing else.
bool click_context_menu(GitWindowState& w, MenuTools tools);

// Runs one item's action against the live view.
void run_menu_action(GitWindowState& w, const MenuAction& action, MenuTools tools);

}  // namespace tolvan
