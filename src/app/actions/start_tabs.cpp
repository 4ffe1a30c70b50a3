/*
 * Builds the start's tabs. restore_tabs keeps the stored session's folders that exist and are
 * distinct, then activates the stored active tab. open_start_folder then hands the start folder,
 * or with no tabs the current directory, to request_open; otherwise it ends with after_tab_change.
 * open_handed_folder opens a folder passed on by a later instance. folder_to_open turns a file
 * path into its folder and rejects anything that is not an existing folder.
 */
#include "app/actions/start_tabs.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

#include "app/actions/repo_tabs.h"
#include "app/actions/worker_jobs.h"
#include "platform/path.h"
#include "platform/shell/window.h"

namespace tolvan {
namespace {

namespace fs = std::filesystem;

// The system reads a path only up to a NUL byte: a text holding one would be
// checked, and later run git, as the folder before it.
bool is_folder(const std::string& path) {
  std::error_code ec;
  return !path.empty() && path.find('\0') == std::string::npos && fs::is_directory(path, ec);
}

}  // namespace

void restore_tabs(GitWindowState& w, const Session& session) {
  if (!w.restore_tabs) return;
  std::vector<std::string> list = session.tabs;
  // A session with no tab list but a stored dir restores that one folder.
  if (list.empty() && session.dir) list.push_back(*session.dir);
  std::optional<std::string> wanted;
  // The active tab is remembered by folder key, not by index, since skipped folders shift indices:
  // with tabs a (missing), b, c and active_tab 2, c ends up at index 1.
  if (session.active_tab && *session.active_tab < list.size())
    wanted = normalize_path(list[*session.active_tab], w.path_style);
  // Restored tabs are told apart as every other tab is, by the platform's folder
  // key: on Linux "Case" and "case" are two repositories, and each keeps its tab.
  std::vector<std::string> keys;
  for (const std::string& folder : list) {
    if (!is_folder(folder)) continue;
    std::string key = normalize_path(folder, w.path_style);
    if (std::find(keys.begin(), keys.end(), key) != keys.end()) continue;
    keys.push_back(std::move(key));
    w.tabs.push_back(RepoTab{folder, std::nullopt});
  }
  // Nothing survived the filter, so nothing is activated and open_start_folder decides what opens.
  if (w.tabs.empty()) return;
  std::size_t active = 0;
  if (wanted) {
    for (std::size_t i = 0; i < w.tabs.size(); ++i) {
      if (normalize_path(w.tabs[i].folder, w.path_style) == *wanted) {
        active = i;
        break;
      }
    }
  }
  // Passing true puts the chosen tab's draft into the commit field.
  activate_tab(w, active, true);
}

std::optional<std::string> folder_to_open(std::string_view text) {
  if (text.empty()) return std::nullopt;
  std::string folder(text);
  std::error_code ec;
  const fs::path path(folder);
  // A file path such as "repo/src/main.c" stands for "repo/src". A bare file name has no parent,
  // stays as given and then fails is_folder.
  if (fs::is_regular_file(path, ec) && path.has_parent_path()) folder = path.parent_path().string();
  if (!is_folder(folder)) return std::nullopt;
  return folder;
}

void open_start_folder(GitWindowState& w, std::optional<std::string> start_folder) {
  if (start_folder) {
    if (auto folder = folder_to_open(*start_folder)) {
      PendingOpen open;
      open.kind = PendingOpen::Kind::StartFolder;
      open.folder = std::move(*folder);
      request_open(w, std::move(open));
      return;
    }
  }
  // There is no start folder, or it named no folder. Restored tabs then need only what
  // after_tab_change brings: the title, the session and a refresh.
  if (!w.tabs.empty()) {
    after_tab_change(w);
    return;
  }
  std::error_code ec;
  const fs::path cwd = fs::current_path(ec);
  // When the current directory cannot be read, after_tab_change still runs, so the window gets its
  // title and session without a tab.
  if (!ec) {
    PendingOpen open;
    open.kind = PendingOpen::Kind::CurrentDirectory;
    open.folder = cwd.string();
    request_open(w, std::move(open));
    return;
  }
  after_tab_change(w);
}

void open_handed_folder(GitWindowState& w, const std::optional<std::string>& folder) {
  if (folder) {
    if (const auto target = folder_to_open(*folder)) {
      if (!w.view.dialog)
        open_repository(w, *target);
      else
        show_message(w, "close the dialog to open another repo");
    }
  }
  // The window is brought forward even when nothing was opened.
  if (Window* window = w.ports.window) {
    window->set_minimized(false);
    window->focus_window();
  }
  request_redraw(w);
}

}  // namespace tolvan
