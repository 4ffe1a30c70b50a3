/*
 * Builds the Git window's modal dialogs and carries out what they confirm. Each opener fills a
 * DialogState (kind, title, text lines, options, remote choices, input flag, payload, OK label)
 * and stores it in the live view through open_dialog. Some openers also keep data beside it in
 * RepoView (the discard paths and their list, the confirmed command lines) or preset the shared
 * text field. confirm_dialog takes the dialog out of the view first, then dispatches on its kind
 * to start_action, start_git_job or push_current_branch, reading the trimmed input and the options
 * by index. The remaining functions edit the open dialog in place: options, the chosen remote, and
 * the merge picker's picked commit and scroll.
 */
#include "app/input/dialogs.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string_view>
#include <utility>

#include "app/actions/action_lines.h"
#include "app/actions/git_actions.h"
#include "app/actions/push_branch.h"
#include "app/actions/worker_jobs.h"
#include "app/layout/git_window_metrics.h"
#include "app/layout/history_table_layout.h"
#include "app/model/stash_ref.h"
#include "field/text_field.h"
#include "platform/unicode.h"

namespace tolvan {
namespace {

// The name the dialog lines give the current branch; a detached HEAD has none.
std::string branch_text(const RepoView& view) {
  // The name is escaped for display; with no current branch the lines read the literal "HEAD".
  return view.current_branch ? escape_for_display(*view.current_branch) : std::string("HEAD");
}

// A name inside a dialog line: quoted, and drawn on that one line.
std::string in_quotes(const std::string& text) { return "\"" + escape_for_display(text) + "\""; }

// Any dialog already open is replaced, and a redraw is requested so the change shows.
void open_dialog(GitWindowState& w, DialogState dialog) {
  w.view.dialog = std::move(dialog);
  request_redraw(w);
}

DialogState push_dialog(const RepoView& view) {
  DialogState d;
  d.kind = DialogKind::Push;
  d.title = "Push";
  std::string tracking = "Tracking: nothing yet";
  if (view.upstream) tracking = "Tracking: " + escape_for_display(*view.upstream);
  d.lines = {"Branch: " + branch_text(view), std::move(tracking)};
  // The -u option starts checked only when the branch has no upstream yet.
  d.options = {{"Set as upstream (-u)", !view.upstream.has_value()}};
  d.choices = view.remotes;
  // When the default push remote is not among the remotes, selected_choice keeps DialogState's
  // default; confirm_dialog checks it against the choices anyway.
  if (const std::optional<std::string> remote = default_push_remote(view)) {
    for (std::size_t i = 0; i < d.choices.size(); ++i) {
      if (d.choices[i] == *remote) {
        d.selected_choice = i;
        break;
      }
    }
  }
  d.ok_label = "Push";
  return d;
}

DialogState new_branch_dialog(const RepoView& view) {
  DialogState d;
  d.kind = DialogKind::NewBranch;
  d.title = "New branch";
  d.lines = {"From: " + branch_text(view)};
  d.has_input = true;
  d.ok_label = "Create";
  return d;
}

DialogState merge_dialog(const RepoView& view) {
  DialogState d;
  d.kind = DialogKind::Merge;
  d.title = "Pick a commit to merge into your current branch";
  d.lines = {"Into: " + branch_text(view), ""};
  d.options = {{"Commit merge immediately (if no conflicts)", true}};
  d.picker = true;
  // The picker opens where the History view was, so the commit the user was
  // looking at is on screen.
  d.picker_scroll = view.history_scroll;
  d.ok_label = "Merge";
  return d;
}

DialogState stash_dialog() {
  DialogState d;
  d.kind = DialogKind::Stash;
  d.title = "Stash";
  // The order matters: confirm_dialog reads options 0 to 3 by index into StashOptions in this same
  // order.
  d.options = {{"Include untracked", false},
               {"Include ignored (all)", false},
               {"Keep staged in index", false},
               {"Only staged", false}};
  d.has_input = true;
  d.ok_label = "Stash";
  return d;
}

DialogState discard_all_dialog() {
  DialogState d;
  d.kind = DialogKind::DiscardAll;
  d.title = "Discard all changes";
  d.lines = {"Discard ALL uncommitted changes?", "This cannot be undone."};
  d.ok_label = "Discard";
  return d;
}

DialogState new_tag_dialog() {
  DialogState d;
  d.kind = DialogKind::NewTag;
  d.title = "New tag";
  d.has_input = true;
  d.ok_label = "Create";
  return d;
}

// What the Apply stash dialog says about the stash: its list line after the
// reference's ": " (later ": " included), or the reference when it is not listed.
std::string stash_description(const std::vector<std::string>& stashes,
                              const std::string& reference) {
  // The first listed line whose reference matches wins. For "stash@{0}: WIP on main: fix" the text
  // after the first ": " is kept, giving "WIP on main: fix".
  for (const std::string& line : stashes) {
    if (stash_ref_of(line) != reference) continue;
    const std::size_t sep = line.find(": ");
    return sep == std::string::npos ? line : line.substr(sep + 2);
  }
  return reference;
}

// An index past the options reads as unchecked, so a dialog without that option gives false.
bool option_checked(const DialogState& d, std::size_t i) {
  return i < d.options.size() && d.options[i].checked;
}

// Names typed into the dialog are trimmed; an empty one runs nothing at all (not
// even the "open a folder first" of a tab-less window).
void start_named(GitWindowState& w, const std::string& name,
                 ActionLines (*lines)(std::string_view)) {
  if (name.empty()) return;
  start_action(w, lines(name));
}

}  // namespace

// A Push with no remotes, or a Merge with no loaded commits, shows a status message and opens
// nothing. In those cases the text field is left as it was.
void open_toolbar_dialog(GitWindowState& w, ToolbarAction action, DialogInput input) {
  const RepoView& view = w.view;
  std::optional<DialogState> dialog;
  switch (action) {
    case ToolbarAction::Push:
      if (view.remotes.empty()) {
        show_message(w, "no remotes configured");
        return;
      }
      dialog = push_dialog(view);
      break;
    case ToolbarAction::Branch:
      dialog = new_branch_dialog(view);
      break;
    case ToolbarAction::Merge:
      if (view.commits.empty()) {
        show_message(w, "no history to merge from");
        return;
      }
      dialog = merge_dialog(view);
      break;
    case ToolbarAction::Stash:
      dialog = stash_dialog();
      break;
    case ToolbarAction::Discard:
      dialog = discard_all_dialog();
      break;
    case ToolbarAction::Tag:
      dialog = new_tag_dialog();
      break;
    // These toolbar actions have no dialog here, so nothing opens and the field is untouched.
    case ToolbarAction::Commit:
    case ToolbarAction::Fetch:
    case ToolbarAction::Pull:
      return;
  }
  if (!dialog) return;
  // The field is emptied for every toolbar dialog, so typed text from an earlier dialog never
  // reaches this one's confirm.
  input.field.set_text(input.fonts, "");
  open_dialog(w, std::move(*dialog));
}

void open_apply_stash_dialog(GitWindowState& w, const std::string& reference) {
  DialogState d;
  d.kind = DialogKind::ApplyStash;
  d.title = "Apply stash";
  d.lines = {"Apply " + escape_for_display(reference) + " to your working tree?",
             escape_for_display(stash_description(w.view.stashes, reference))};
  // The payload carries the stash reference through to confirm_dialog, which passes it to
  // apply_stash_lines.
  d.payload = reference;
  d.ok_label = "Apply";
  open_dialog(w, std::move(d));
}

void open_discard_files_dialog(GitWindowState& w, std::vector<std::string> paths, bool staged) {
  // An empty path list opens no dialog and leaves the pending paths as they were.
  if (paths.empty()) return;
  DialogState d;
  d.kind = DialogKind::DiscardFiles;
  d.title = "Discard changes";
  // One path "a.txt" gives "Discard changes to \"a.txt\"?"; three paths give "Discard changes to 3
  // files?".
  d.lines = {paths.size() == 1 ? "Discard changes to " + in_quotes(paths.front()) + "?"
                               : "Discard changes to " + std::to_string(paths.size()) + " files?",
             "This cannot be undone."};
  d.ok_label = "Discard";
  // The paths and their list are kept in the view rather than the dialog, and confirm_dialog takes
  // them back out.
  w.view.pending_discard_paths = std::move(paths);
  w.view.pending_discard_staged = staged;
  open_dialog(w, std::move(d));
}

void open_rename_branch_dialog(GitWindowState& w, const std::string& name, DialogInput input) {
  DialogState d;
  d.kind = DialogKind::RenameBranch;
  d.title = "Rename branch";
  d.lines = {"Rename " + in_quotes(name) + " to:"};
  d.has_input = true;
  d.payload = name;
  d.ok_label = "Rename";
  // The old name is prefilled and fully selected, so typing replaces it outright.
  input.field.set_text(input.fonts, name);
  input.field.select_all();
  open_dialog(w, std::move(d));
}

void open_confirm_dialog(GitWindowState& w, const std::string& message,
                         std::vector<CommandLine> commands, const std::string& title,
                         const std::string& ok_label) {
  // With no command lines nothing opens, and the pending commands keep their earlier value.
  if (commands.empty()) return;
  DialogState d;
  d.kind = DialogKind::Confirm;
  d.title = title;
  d.lines = {message};
  d.ok_label = ok_label;
  w.view.pending_commands = std::move(commands);
  open_dialog(w, std::move(d));
}

void confirm_dialog(GitWindowState& w, const TextField& input) {
  if (!w.view.dialog) return;
  // A merge with no picked commit keeps its dialog open and only shows the message.
  if (w.view.dialog->kind == DialogKind::Merge && !w.view.dialog->picked_commit) {
    show_message(w, "pick a commit to merge");
    return;
  }
  // Closed before anything runs, so a job's result never finds its dialog open.
  const DialogState d = std::move(*w.view.dialog);
  w.view.dialog.reset();
  // The text is trimmed once for every kind; kinds without an input never read it.
  const std::string text(trim_white_space(input.text()));
  RepoView& view = w.view;

  switch (d.kind) {
    case DialogKind::Push: {
      std::optional<std::string> remote;
      // An index past the choices leaves the remote empty for push_current_branch to resolve.
      if (d.selected_choice < d.choices.size()) remote = d.choices[d.selected_choice];
      push_current_branch(w, remote, option_checked(d, 0));
      break;
    }
    case DialogKind::NewBranch:
      start_named(w, text, &create_branch_lines);
      break;
    case DialogKind::Stash: {
      const StashOptions options{option_checked(d, 0), option_checked(d, 1), option_checked(d, 2),
                                 option_checked(d, 3)};
      start_action(w, stash_push_lines(options, text));
      break;
    }
    case DialogKind::ApplyStash:
      if (d.payload) start_action(w, apply_stash_lines(d.payload));
      break;
    case DialogKind::DiscardAll:
      start_action(w, discard_all_lines());
      break;
    case DialogKind::DiscardFiles: {
      // The exchange empties the pending list, so a later confirm cannot run these paths a second
      // time.
      const std::vector<std::string> paths = std::exchange(view.pending_discard_paths, {});
      // The diff goes with the selection: a file that comes back after the
      // discard must have its diff fetched again, not the one from before.
      view.file_selection.reset();
      clear_diff(view);
      if (!paths.empty()) {
        start_action(w, discard_files_lines(paths, view.status, view.pending_discard_staged));
      }
      break;
    }
    case DialogKind::Confirm: {
      // The commands are taken out of the view, so a later confirm cannot run the same lines
      // again.
      std::vector<CommandLine> commands = std::exchange(view.pending_commands, {});
      start_git_job(w, std::move(commands));
      break;
    }
    case DialogKind::RenameBranch:
      // A name that is not UTF-8 comes back from the input repaired; left as it
      // was, it is still no rename.
      if (d.payload && !text.empty() && text != *d.payload && text != utf8_lossy(*d.payload)) {
        start_action(w, rename_branch_lines(d.payload, text));
      }
      break;
    case DialogKind::NewTag:
      start_named(w, text, &create_tag_lines);
      break;
    case DialogKind::Merge:
      // The picked commit itself, wherever a refresh has moved its row; one no
      // longer loaded merges nothing.
      start_action(w, merge_commit_lines(view.commits, d.picked_commit, option_checked(d, 0)));
      break;
  }
  // A redraw is requested after every confirm, since the dialog has closed whatever ran.
  request_redraw(w);
}

void close_dialog(GitWindowState& w) {
  w.view.dialog.reset();
  request_redraw(w);
}

void toggle_dialog_option(GitWindowState& w, std::size_t index) {
  if (!w.view.dialog || index >= w.view.dialog->options.size()) return;
  DialogOption& option = w.view.dialog->options[index];
  option.checked = !option.checked;
  request_redraw(w);
}

// The index is not bounded here; an out-of-range choice ends up as no remote at confirm.
void select_dialog_choice(GitWindowState& w, std::size_t index) {
  if (!w.view.dialog) return;
  w.view.dialog->selected_choice = index;
  request_redraw(w);
}

void pick_commit_row(GitWindowState& w, std::size_t row) {
  // The pick is stored as a hash, not a row, so a refresh that moves rows keeps the same commit
  // picked.
  if (!w.view.dialog || row >= w.view.commits.size()) return;
  w.view.dialog->picked_commit = w.view.commits[row].hash;
  request_redraw(w);
}

void move_picked_row(GitWindowState& w, int step) {
  if (!w.view.dialog || !w.view.dialog->picker) return;
  DialogState& d = *w.view.dialog;
  const std::size_t count = w.view.commits.size();
  // With no commits, last is 0 and the row stays 0, which the check below turns into no pick.
  const std::size_t last = count == 0 ? 0 : count - 1;
  std::size_t row = 0;
  // With no pick, or a picked hash no longer loaded, the move lands on row 0.
  if (const std::optional<std::size_t> picked = commit_row(w.view.commits, d.picked_commit)) {
    const std::size_t from = *picked;
    // by is the step's magnitude; the direction is handled by the branches below.
    const auto by = static_cast<std::size_t>(step < 0 ? -static_cast<long long>(step) : step);
    if (step < 0) {
      // Moving up clamps at the first row: from 2 with step -5 gives 0.
      row = from > by ? from - by : 0;
    } else {
      // Moving down clamps at the last row: with 10 commits (last 9), from 7 with step 5, 9 - 7 =
      // 2 < 5, so the row is 9.
      row = from > last || last - from < by ? last : from + by;
    }
    row = std::min(row, last);
  }
  if (row < count) {
    d.picked_commit = w.view.commits[row].hash;
  } else {
    d.picked_commit.reset();  // no commits to pick from
  }

  // The scroll is only adjusted when the history table has a geometry; the pick still changes
  // otherwise.
  if (const std::optional<HistoryTableLayout> table = history_table_geometry(w)) {
    const float s = w.scale;
    const float h = kGitMetrics.row_height * s;
    const float t = static_cast<float>(row) * h;
    const float c = d.picker_scroll;
    const float v = history_rows_height(*table, s);
    std::optional<float> scroll;
    // The scroll moves the least it must. A row above the view is aligned to the top. With rows 20
    // high and a view 100 high, row 7 (t = 140) at scroll 0 gives 0 + 100 < 160, so the scroll
    // becomes 60.
    if (c > t) {
      scroll = t;
    } else if (c + v < t + h) {
      scroll = t + h - v;
    }
    if (scroll) {
      // The scroll is clamped between 0 and the rows' total height less the view, so it never runs
      // past either end.
      const float max_scroll = std::fmax(0.0f, static_cast<float>(count) * h - v);
      d.picker_scroll = std::fmin(std::fmax(*scroll, 0.0f), max_scroll);
    }
  }
  request_redraw(w);
}

}  // namespace tolvan
