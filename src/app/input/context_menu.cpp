#include "app/input/context_menu.h"

#include <algorithm>
#include <cmath>
#include <expected>
#include <utility>
#include <variant>

#include "app/actions/action_lines.h"
#include "app/actions/git_actions.h"
#include "app/actions/repo_tabs.h"
#include "app/actions/selected_diff.h"
#include "app/actions/worker_jobs.h"
#include "app/layout/file_status_layout.h"
#include "app/layout/main_layout.h"
#include "app/layout/side_panel_rows.h"
#include "git/remote_ref.h"
#include "platform/shell/window.h"
#include "platform/unicode.h"

namespace tolvan {
namespace {

template <class... F>
struct Overloaded : F... {
  using F::operator()...;
};
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

// A name inside a confirmation line: quoted, and drawn on that one line.
std::string in_double_quotes(std::string_view text) {
  return "\"" + escape_for_display(text) + "\"";
}

template <class Action>
ContextMenuItem item(std::string label, Action action) {
  return ContextMenuItem{MenuAction{std::move(action)}, std::move(label)};
}

// A "Delete" item: the confirmation with the deletion's command lines, or, when
// git would read a name as an option, the message that stands in for them.
ContextMenuItem delete_item(std::string title, std::string message, ActionLines lines) {
  MenuAction::Confirm confirm;
  confirm.message = std::move(message);
  confirm.commands = std::move(lines.lines);
  confirm.title = std::move(title);
  confirm.ok_label = "Delete";
  confirm.refusal = std::move(lines.message);
  return item("Delete", std::move(confirm));
}

// The file row under (x, y) in File Status: selects it unless it is already
// among the selected files of its list, and gives the file menu's items.
std::vector<ContextMenuItem> press_file_row(GitWindowState& w, float x, float y) {
  RepoView& v = w.view;
  if (v.view_mode != ViewMode::FileStatus) return {};
  const FileStatusLayout l = layout_file_status(w);
  bool staged = true;
  if (!l.staged_list.contains(x, y)) {
    if (!l.unstaged_list.contains(x, y)) return {};
    staged = false;
  }
  const LayoutRect& list = staged ? l.staged_list : l.unstaged_list;
  const float scroll = staged ? v.staged_scroll : v.unstaged_scroll;
  const std::vector<std::string> paths = status_list_paths(v.status, staged);
  const std::size_t row = file_list_row_at(list, scroll, y, w.scale);
  if (row >= paths.size()) return {};
  const std::string& path = paths[row];

  // A press inside the selection keeps it, so the menu can act on all of it.
  const bool kept = v.file_selection && v.file_selection->staged == staged &&
                    std::find(v.file_selection->paths.begin(), v.file_selection->paths.end(),
                              path) != v.file_selection->paths.end();
  if (!kept) {
    v.file_selection = FileSelection{{path}, path, row, staged};
    load_selected_diff(w);
  }
  return file_menu_items(*v.file_selection, join_path(w.folder, path, w.path_style));
}

// The side-panel row under (x, y); the panel takes every press over its width,
// so a press above its rows opens nothing rather than trying the file lists.
std::vector<ContextMenuItem> press_side_row(GitWindowState& w, float y) {
  const MainLayout l = main_layout_rects(w);
  if (y < l.side_list.y || y > layout_metrics(w).height) return {};
  const std::size_t index = side_panel_row_index(w, y);
  const std::vector<SidePanelRow> rows = build_side_panel_rows(w);
  if (index >= rows.size()) return {};
  std::optional<SideSelection> selection = side_selection_of(rows[index]);
  if (!selection) return {};  // a header or a stash line without a reference
  w.view.side_selection = selection;
  return side_panel_menu_items(*selection, w.view.current_branch, w.view.fetch_refspecs);
}

}  // namespace

std::vector<ContextMenuItem> side_panel_menu_items(
    const SideSelection& selection, const std::optional<std::string>& current_branch,
    const std::vector<RemoteRefspecs>& fetch_refspecs) {
  const std::string& name = selection.name;
  switch (selection.kind) {
    case SideKind::LocalBranch:
      if (current_branch && *current_branch == name) {
        return {item("Rename", MenuAction::RenameBranch{name})};
      }
      return {item("Checkout", MenuAction::Checkout{name}),
              item("Merge into current", MenuAction::MergeIntoCurrent{name}),
              item("Rename", MenuAction::RenameBranch{name}),
              delete_item("Delete branch", "Delete branch " + in_double_quotes(name) + "?",
                          delete_branch_lines(name))};
    case SideKind::RemoteBranch: {
      const std::expected<RemoteBranchParts, std::string> parts =
          remote_branch_of(name, fetch_refspecs);
      if (!parts) {
        // Both items stay, and say why neither can act: the ref stands for no one
        // branch of one server, and a guess could delete another server's branch.
        MenuAction::Checkout checkout{name};
        checkout.refusal = parts.error();
        ActionLines refused;
        refused.message = parts.error();
        return {item("Checkout", std::move(checkout)),
                delete_item("Delete remote branch", {}, std::move(refused))};
      }
      return {item("Checkout", MenuAction::Checkout{parts->branch, false, parts->remote, name}),
              delete_item("Delete remote branch",
                          "Delete " + in_double_quotes(parts->branch) + " on remote " +
                              in_double_quotes(parts->remote) + "? This deletes it on the server.",
                          delete_remote_branch_lines(parts->remote, parts->branch))};
    }
    case SideKind::Tag:
      return {item("Checkout", MenuAction::Checkout{name, true}),
              delete_item("Delete tag", "Delete tag " + in_double_quotes(name) + "?",
                          delete_tag_lines(name))};
    case SideKind::Stash:
      return {item("Apply", MenuAction::ApplyStash{name}),
              delete_item("Delete stash", "Drop " + escape_for_display(name) + "?",
                          delete_stash_lines(name))};
    case SideKind::Submodule:
      return {item("Open", MenuAction::OpenSubmodule{name}),
              delete_item("Delete submodule", "Remove submodule " + in_double_quotes(name) + "?",
                          delete_submodule_lines(name))};
  }
  return {};
}

std::vector<ContextMenuItem> file_menu_items(const FileSelection& selection,
                                             const std::string& absolute_path) {
  std::vector<ContextMenuItem> items;
  if (selection.staged) {
    items.push_back(item("Unstage", MenuAction::Unstage{selection.paths}));
  } else {
    items.push_back(item("Stage", MenuAction::Stage{selection.paths}));
  }
  items.push_back(
      item("Discard changes", MenuAction::DiscardChanges{selection.paths, selection.staged}));
  items.push_back(item("Open file", MenuAction::OpenFile{absolute_path}));
  items.push_back(item("Show in Explorer", MenuAction::ShowInExplorer{absolute_path}));
  items.push_back(item("Copy path", MenuAction::CopyPath{absolute_path}));
  return items;
}

void open_context_menu(GitWindowState& w) {
  RepoView& v = w.view;
  v.context_menu.reset();
  // A dialog is modal: nothing behind it offers actions.
  if (v.dialog) return;
  const float x = static_cast<float>(w.pointer_x);
  const float y = static_cast<float>(w.pointer_y);
  const LayoutMetrics m = layout_metrics(w);
  std::vector<ContextMenuItem> items =
      (0 <= x && x <= m.side_width) ? press_side_row(w, y) : press_file_row(w, x, y);
  if (items.empty()) return;
  v.menu_origin = context_menu_origin(x, y, m.width, m.height, items.size(), m.scale);
  v.context_menu = std::move(items);
}

bool click_context_menu(GitWindowState& w, MenuTools tools) {
  if (!w.view.context_menu) return false;
  const std::vector<ContextMenuItem> items = std::move(*w.view.context_menu);
  w.view.context_menu.reset();
  const std::optional<std::size_t> hit =
      context_menu_item_at(w.view.menu_origin, items.size(), w.scale,
                           static_cast<float>(w.pointer_x), static_cast<float>(w.pointer_y));
  if (hit) run_menu_action(w, items[*hit].action, tools);
  return true;
}

void run_menu_action(GitWindowState& w, const MenuAction& action, MenuTools tools) {
  std::visit(
      Overloaded{
          [&](const MenuAction::Stage& a) {
            start_action(w, stage_paths_lines(a.paths, w.view.status));
          },
          [&](const MenuAction::Unstage& a) {
            start_action(w, unstage_paths_lines(a.paths, w.view.status, head_commit_shown(w.view)));
          },
          [&](const MenuAction::DiscardChanges& a) {
            open_discard_files_dialog(w, a.paths, a.staged);
          },
          [&](const MenuAction::OpenFile& a) { open_file_for_user(tools.launcher, a.path); },
          [&](const MenuAction::CopyPath& a) {
            // Without a clipboard, or when the system refuses the text, nothing
            // more can be done; the menu is gone either way.
            if (w.clipboard) static_cast<void>(w.clipboard->set_text(a.path));
          },
          [&](const MenuAction::ShowInExplorer& a) {
            show_in_file_manager(tools.launcher, a.path);
          },
          [&](const MenuAction::Checkout& a) {
            if (a.refusal) {
              show_message(w, *a.refusal);
            } else if (a.tag) {
              start_action(w, checkout_tag_lines(a.name));
            } else if (!a.remote.empty()) {
              // The local branches as they are now: their upstreams decide.
              start_action(
                  w, checkout_remote_branch_lines(a.tracking, {a.remote, a.name}, w.view.branches));
            } else {
              start_action(w, checkout_lines(a.name));
            }
          },
          [&](const MenuAction::MergeIntoCurrent& a) {
            // The lines ask the view to expect conflicts before the job starts.
            start_action(w, merge_into_current_lines(a.branch, w.view.tags));
          },
          [&](const MenuAction::RenameBranch& a) {
            open_rename_branch_dialog(w, a.branch, tools.dialog_input);
          },
          [&](const MenuAction::ApplyStash& a) { open_apply_stash_dialog(w, a.reference); },
          [&](const MenuAction::OpenSubmodule& a) { open_relative_folder(w, a.path); },
          [&](const MenuAction::Confirm& a) {
            if (a.refusal) {
              show_message(w, *a.refusal);
              return;
            }
            open_confirm_dialog(w, a.message, a.commands, a.title, a.ok_label);
          },
      },
      action.value);
}

}  // namespace tolvan
