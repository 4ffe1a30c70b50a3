#pragma once
// The right-click menu of the Git window: which rows offer which actions, where
// the menu opens, which item a press hits, and running the item. The menu lives in
// the live view (RepoView::context_menu and RepoView::menu_origin), so a tab switch
// parks it with its tab; drawing reads the same geometry as the press.
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/actions/repo_tabs.h"
#include "app/input/dialogs.h"
#include "app/layout/layout_rect.h"
#include "app/model/context_menu_item.h"
#include "app/model/file_selection.h"
#include "app/model/git_window_state.h"
#include "app/model/repo_view.h"
#include "platform/launch/launcher.h"
#include "platform/path.h"

namespace tolvan {

inline constexpr float kMenuWidth = 150;     // logical px
inline constexpr float kMenuRowHeight = 24;  // logical px, one item

// The items for a side-panel row that `selection` stands for. `current_branch` is
// the view's; a local branch that is not it (or any, with HEAD detached) can be
// checked out, merged, renamed and deleted, the current one only renamed. A
// remote branch is split into remote and branch by `remotes`, the repository's
// remote list; one of no listed remote offers a Checkout that says so.
std::vector<ContextMenuItem> side_panel_menu_items(const SideSelection& selection,
                                                   const std::optional<std::string>& current_branch,
                                                   const std::vector<std::string>& remotes);

// The items for a file of the Staged (`selection.staged`) or Unstaged list: staging
// and discarding act on every selected file, opening, showing and copying on the
// pressed file's absolute path alone.
std::vector<ContextMenuItem> file_menu_items(const FileSelection& selection,
                                             const std::string& absolute_path);

// Where a menu of `items` rows opens for a press at the pointer in a window
// `width` by `height` physical px: at the pointer, moved left or up only as far as
// needed to stay inside, and never past the window's left or top edge.
std::array<float, 2> context_menu_origin(float pointer_x, float pointer_y, float width,
                                         float height, std::size_t items, float scale);

// The menu's rectangle for `items` rows at `origin`.
LayoutRect context_menu_rect(const std::array<float, 2>& origin, std::size_t items, float scale);

// The item under (x, y): the right edge belongs to the menu, the bottom edge (the
// next row's top) does not.
std::optional<std::size_t> context_menu_item_at(const std::array<float, 2>& origin,
                                                std::size_t items, float scale, float x, float y);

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
