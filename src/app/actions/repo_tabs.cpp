#include "app/actions/repo_tabs.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "app/actions/worker_jobs.h"
#include "app/layout/tab_strip.h"
#include "app/model/pending_open.h"
#include "app/model/session_persist.h"
#include "git/runner.h"
#include "platform/launch/folder_picker.h"
#include "platform/path.h"
#include "platform/shell/window.h"
#include "platform/unicode.h"

namespace tolvan {
namespace {

// Scrolls the strip just far enough to show the active tab whole.
void scroll_active_tab_into_view(GitWindowState& w) {
  if (!w.active_tab) {
    w.tab_scroll = 0;
    return;
  }
  const TabStripMetrics m = tab_strip_metrics(w);
  const float left = static_cast<float>(*w.active_tab) * m.tab_width;
  const float right = left + m.tab_width;
  float scroll = w.tab_scroll;
  if (left < scroll) {
    scroll = left;
  } else if (right > scroll + m.visible_width) {
    scroll = right - m.visible_width;
  }
  w.tab_scroll = std::clamp(scroll, 0.0f, m.overflow);
}

std::optional<std::size_t> tab_with_key(const GitWindowState& w, const std::string& key) {
  for (std::size_t i = 0; i < w.tabs.size(); ++i) {
    if (normalize_path(w.tabs[i].folder, w.path_style) == key) return i;
  }
  return std::nullopt;
}

}  // namespace

void park_active_tab(GitWindowState& w, std::optional<std::string> draft) {
  const std::optional<std::size_t> index = std::exchange(w.active_tab, std::nullopt);
  if (!index) return;
  RepoView old = std::exchange(w.view, fresh_view(w.view.layout));
  std::string text = draft ? std::move(*draft) : w.ports.commit_field->text();
  w.tabs[*index].parked = ParkedView{std::move(old), std::move(text)};
}

std::string activate_tab(GitWindowState& w, std::size_t index, bool set_commit_field) {
  RepoTab& tab = w.tabs[index];
  std::optional<ParkedView> parked = std::exchange(tab.parked, std::nullopt);
  RepoView next = parked ? std::move(parked->view) : RepoView{};
  std::string draft = parked ? std::move(parked->draft) : std::string{};
  next.layout = w.view.layout;
  w.view = std::move(next);
  w.folder = tab.folder;
  w.active_tab = index;
  if (set_commit_field) w.ports.commit_field->set_text(draft);
  return draft;
}

std::string window_title(const GitWindowState& w) {
  if (!w.active_tab) return "tolvan";
  // The title is one line like the tab's label: a folder named with a line feed
  // shows it as an escape instead of ending the title there.
  return "tolvan - " + escape_for_display(folder_name(w.folder));
}

void after_tab_change(GitWindowState& w) {
  if (w.ports.window != nullptr) w.ports.window->set_title(window_title(w));
  if (w.tab_positions.size() != w.tabs.size())
    w.tab_positions = tab_slot_positions(w.tab_width, 0, w.tabs.size());
  scroll_active_tab_into_view(w);
  persist_session(w);
  refresh_repository_async(w);
  request_redraw(w);
}

void select_tab(GitWindowState& w, std::size_t index) {
  if (index >= w.tabs.size() || w.active_tab == index) return;
  park_active_tab(w);
  activate_tab(w, index, true);
  after_tab_change(w);
}

void cycle_tab(GitWindowState& w, bool backwards) {
  const std::size_t n = w.tabs.size();
  if (n < 2 || !w.active_tab) return;
  const std::size_t a = *w.active_tab;
  select_tab(w, backwards ? (a + n - 1) % n : (a + 1) % n);
}

namespace {

// A tab for the repository at `folder`: the open tab of the same repository is
// selected instead of adding a second one. False when that tab is already the
// active one, so nothing changed.
bool show_repository(GitWindowState& w, std::string folder) {
  if (auto existing = tab_with_key(w, normalize_path(folder, w.path_style))) {
    if (w.active_tab == *existing) return false;
    select_tab(w, *existing);
    return true;
  }
  w.tabs.push_back(RepoTab{std::move(folder), std::nullopt});
  park_active_tab(w);
  activate_tab(w, w.tabs.size() - 1, true);
  after_tab_change(w);
  return true;
}

// What an answered open does, by what asked for it.
void carry_out_open(GitWindowState& w, PendingOpen open) {
  const TopLevel& answer = *open.answer;
  // The open was the window's, not the active tab's work: its messages show on
  // every tab. A git that did not answer in time said nothing about the folder,
  // so nothing opens.
  if (!answer) show_window_message(w, answer.error());
  switch (open.kind) {
    case PendingOpen::Kind::Folder:
    case PendingOpen::Kind::StartFolder: {
      // A folder in no repository opens as it was given; its refresh says so.
      const bool changed = answer && show_repository(w, answer->value_or(open.folder));
      // The start folder may be the restored active tab's repository: the title,
      // the session and that tab's first refresh still follow.
      if (open.kind == PendingOpen::Kind::StartFolder && !changed) after_tab_change(w);
      break;
    }
    case PendingOpen::Kind::CurrentDirectory:
      if (!answer || !*answer || !show_repository(w, **answer)) after_tab_change(w);
      break;
    case PendingOpen::Kind::Submodule:
      if (!answer) break;
      // git answers with the outer repository when the submodule's folder is
      // there but not checked out; that is not a repository to open.
      if (*answer &&
          normalize_path(**answer, w.path_style) != normalize_path(open.parent, w.path_style)) {
        show_repository(w, **answer);
        break;
      }
      show_window_message(w, open.relative + " isn't checked out (git submodule update --init)");
      break;
  }
}

}  // namespace

void open_repository(GitWindowState& w, std::string_view folder) {
  PendingOpen open;
  open.kind = PendingOpen::Kind::Folder;
  open.folder = folder;
  request_open(w, std::move(open));
}

void request_open(GitWindowState& w, PendingOpen open) {
  open.id = ++w.last_open_id;
  // An answer at hand is taken at once, unless an earlier open still waits: the
  // later one must not overtake it.
  if (w.opening.empty()) {
    if (std::optional<TopLevel> known = w.ports.jobs->toplevel_at_hand(open.folder)) {
      open.answer = std::move(*known);
      carry_out_open(w, std::move(open));
      return;
    }
  }
  TopLevelRequest request{open.folder, open.id};
  w.opening.push_back(std::move(open));
  if (std::expected<void, std::string> started =
          w.ports.jobs->start_toplevel(w.git_events, std::move(request));
      !started) {
    // No answer will come: this open is dropped (it is the last waiting, so
    // none behind it waits on it), and the window goes on. A start's open
    // still ends as one that changed nothing: in the active tab's title,
    // session and first refresh.
    const PendingOpen::Kind kind = w.opening.back().kind;
    w.opening.pop_back();
    show_window_message(w, std::move(started.error()));
    if (kind == PendingOpen::Kind::StartFolder || kind == PendingOpen::Kind::CurrentDirectory)
      after_tab_change(w);
  }
  request_redraw(w);
}

void take_toplevel_answer(GitWindowState& w, const TopLevelRequest& request, TopLevel answer) {
  const auto waiting = std::find_if(w.opening.begin(), w.opening.end(),
                                    [&](const PendingOpen& o) { return o.id == request.id; });
  if (waiting == w.opening.end()) return;
  waiting->answer = std::move(answer);
  while (!w.opening.empty() && w.opening.front().answer) {
    PendingOpen open = std::move(w.opening.front());
    w.opening.erase(w.opening.begin());
    carry_out_open(w, std::move(open));
  }
  request_redraw(w);
}

std::optional<std::string> opening_message(const GitWindowState& w) {
  if (w.opening.empty()) return std::nullopt;
  return "Opening " + escape_for_display(w.opening.front().folder) + "…";
}

void close_repo_tab(GitWindowState& w, std::size_t index) {
  if (index >= w.tabs.size()) return;
  if (w.active_tab == index) {
    w.view = fresh_view(w.view.layout);
    w.folder.clear();
    w.active_tab.reset();
    w.tabs.erase(w.tabs.begin() + static_cast<std::ptrdiff_t>(index));
    if (!w.tabs.empty()) {
      activate_tab(w, std::min(index, w.tabs.size() - 1), true);
    } else {
      w.ports.commit_field->set_text("");
    }
    after_tab_change(w);
    return;
  }
  w.tabs.erase(w.tabs.begin() + static_cast<std::ptrdiff_t>(index));
  if (w.active_tab && *w.active_tab > index) --*w.active_tab;
  persist_session(w);
  request_redraw(w);
}

void open_relative_folder(GitWindowState& w, std::string_view relative) {
  PendingOpen open;
  open.kind = PendingOpen::Kind::Submodule;
  open.folder = join_path(w.folder, relative, w.path_style);
  open.relative = relative;
  open.parent = w.folder;
  request_open(w, std::move(open));
}

void open_folder_dialog(GitWindowState& w) {
  if (w.ports.folder_picker == nullptr) {
    show_window_message(w, std::string(kNoFolderPickerMessage));
    return;
  }
  std::optional<std::string> start;
  std::error_code ec;
  if (!w.folder.empty() && std::filesystem::is_directory(w.folder, ec)) start = w.folder;
  const FolderPick pick = w.ports.folder_picker->pick_folder(start);
  switch (pick.outcome) {
    case FolderPickOutcome::Picked:
      open_repository(w, pick.folder);
      break;
    case FolderPickOutcome::NoPicker:
      show_window_message(w, std::string(kNoFolderPickerMessage));
      break;
    case FolderPickOutcome::Cancelled:
      break;
  }
}

}  // namespace tolvan
