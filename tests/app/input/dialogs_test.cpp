// The modal dialogs: what each one opens with, what its OK starts (recorded, not
// run), Cancel, names that read as options, the commit picker's row and scroll,
// and the Apply stash description read from real "git stash list".
#include "app/input/dialogs.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "app/layout/git_window_metrics.h"
#include "app/layout/history_table_layout.h"
#include "app/model/stash_ref.h"
#include "app/window_harness.h"
#include "field/text_field.h"
#include "support/fixed_fonts.h"
#include "support/marked_text.h"

namespace tolvan {

void PrintTo(const DialogState& d, std::ostream* os) {
  *os << "dialog(kind=" << static_cast<int>(d.kind) << " title=\"" << d.title << "\" lines=[";
  for (const auto& l : d.lines) *os << "\"" << l << "\" ";
  *os << "] options=[";
  for (const auto& o : d.options) *os << "\"" << o.label << "\":" << o.checked << " ";
  *os << "] choices=[";
  for (const auto& c : d.choices) *os << c << " ";
  *os << "] selected=" << d.selected_choice << " payload=" << d.payload.value_or("<none>")
      << " ok=\"" << d.ok_label << "\" input=" << d.has_input << " picker=" << d.picker
      << " scroll=" << d.picker_scroll << " picked=" << d.picked_commit.value_or("<none>") << ")";
}

namespace {

using testing::fixed_fonts;
using testing::ScratchRepo;
using testing::StartedJob;
using testing::WindowHarness;

constexpr const char* kFolder = "/r/a";

// Only the hash is set; the dialogs under test read nothing else from a commit.
CommitEntry commit(std::string hash) {
  CommitEntry c;
  c.hash = std::move(hash);
  return c;
}

// Row i gets the hash "c" followed by i, so {"c0", "c1", "c2"} for n = 3; the picker tests name a
// picked row by this hash.
std::vector<CommitEntry> commits(std::size_t n) {
  std::vector<CommitEntry> out;
  for (std::size_t i = 0; i < n; ++i) out.push_back(commit("c" + std::to_string(i)));
  return out;
}

// A window with one tab open and the dialog input beside it.
struct DialogHarness {
  WindowHarness h;
  TextField input{testing::kMetrics, "JetBrains Mono"};

  // The tab is opened first, then whatever jobs that recorded are dropped, so later checks on
  // jobs() see only what a dialog starts.
  DialogHarness() {
    h.add_tabs({kFolder});
    h.jobs.jobs.clear();
  }
  GitWindowState& w() { return h.w; }
  RepoView& view() { return h.w.view; }
  DialogInput dialog_input() { return {input, fixed_fonts()}; }
  // Replaces the whole input text, standing in for what the user typed into the dialog's field.
  void type(const std::string& text) { input.set_text(fixed_fonts(), text); }
  // OK reads the typed text from this same input, so type() must come before ok() for the text to
  // count.
  void ok() { confirm_dialog(h.w, input); }
  std::vector<StartedJob>& jobs() { return h.jobs.jobs; }
};

// Fills only kind, title and OK label; each case sets the lines, options, choices and other fields
// it expects on top of this.
DialogState base(DialogKind kind, std::string title, std::string ok) {
  DialogState d;
  d.kind = kind;
  d.title = std::move(title);
  d.ok_label = std::move(ok);
  return d;
}

TEST(OpenToolbarDialog, OpensEachButtonsDialogOrSaysWhyNot) {
  struct Case {
    const char* name;
    std::function<void(RepoView&)> setup;
    ToolbarAction action;
    std::optional<DialogState> want;
    std::optional<std::string> message;
  };
  // Sets a current branch; setups without it leave the view detached, which the dialogs show as
  // HEAD.
  const auto on_main = [](RepoView& v) { v.current_branch = "main"; };

  DialogState push_no_upstream = base(DialogKind::Push, "Push", "Push");
  push_no_upstream.lines = {"Branch: main", "Tracking: nothing yet"};
  push_no_upstream.options = {{"Set as upstream (-u)", true}};
  push_no_upstream.choices = {"upstream", "origin"};
  push_no_upstream.selected_choice = 1;  // origin is preferred without a tracking branch

  DialogState push_tracking = base(DialogKind::Push, "Push", "Push");
  push_tracking.lines = {"Branch: main", "Tracking: upstream/main"};
  push_tracking.options = {{"Set as upstream (-u)", false}};
  push_tracking.choices = {"origin", "upstream"};
  push_tracking.selected_choice = 1;  // the upstream's remote

  // Same as the no-upstream push except the branch line; with no current branch set, the dialog
  // shows HEAD.
  DialogState push_detached = push_no_upstream;
  push_detached.lines[0] = "Branch: HEAD";

  // A branch starts from the current branch, or from HEAD when detached, and takes its name from
  // the input.
  DialogState branch = base(DialogKind::NewBranch, "New branch", "Create");
  branch.lines = {"From: main"};
  branch.has_input = true;
  DialogState branch_detached = branch;
  branch_detached.lines = {"From: HEAD"};

  DialogState merge =
      base(DialogKind::Merge, "Pick a commit to merge into your current branch", "Merge");
  merge.lines = {"Into: main", ""};
  merge.options = {{"Commit merge immediately (if no conflicts)", true}};
  merge.picker = true;
  // Matches the history_scroll of 44 that with_history sets, so the picker opens where the History
  // list was scrolled.
  merge.picker_scroll = 44;
  DialogState merge_detached = merge;
  merge_detached.lines[0] = "Into: HEAD";

  // Four boxes, all unticked at first; ConfirmDialog toggles them by index 0 to 3 and checks the
  // matching stash flags.
  DialogState stash = base(DialogKind::Stash, "Stash", "Stash");
  stash.options = {{"Include untracked", false},
                   {"Include ignored (all)", false},
                   {"Keep staged in index", false},
                   {"Only staged", false}};
  stash.has_input = true;

  DialogState discard = base(DialogKind::DiscardAll, "Discard all changes", "Discard");
  discard.lines = {"Discard ALL uncommitted changes?", "This cannot be undone."};

  DialogState tag = base(DialogKind::NewTag, "New tag", "Create");
  tag.has_input = true;

  const auto with_history = [](RepoView& v) {
    v.commits = commits(5);
    v.history_scroll = 44;
  };
  // Each case runs in a fresh harness: setup, open, then the dialog or the status message
  // expected. When want is empty, message is the reason no dialog opened; Fetch gives neither.
  const Case cases[] = {
      {"push_without_upstream",
       [&](RepoView& v) {
         on_main(v);
         v.remotes = {"upstream", "origin"};
       },
       ToolbarAction::Push, push_no_upstream, std::nullopt},
      {"push_tracking",
       [&](RepoView& v) {
         on_main(v);
         v.remotes = {"origin", "upstream"};
         v.fetch_refspecs = {{"origin", {"+refs/heads/*:refs/remotes/origin/*"}},
                             {"upstream", {"+refs/heads/*:refs/remotes/upstream/*"}}};
         v.upstream = "upstream/main";
         v.branches = {{"main", true, false, "refs/remotes/upstream/main"}};
       },
       ToolbarAction::Push, push_tracking, std::nullopt},
      {"push_detached",
       [](RepoView& v) {
         // No current branch and no upstream: the lines read HEAD, and origin is still preferred
         // among the remotes.
         v.remotes = {"upstream", "origin"};
       },
       ToolbarAction::Push, push_detached, std::nullopt},
      {"push_without_remotes", on_main, ToolbarAction::Push, std::nullopt, "no remotes configured"},
      {"branch", on_main, ToolbarAction::Branch, branch, std::nullopt},
      {"branch_detached", [](RepoView&) {}, ToolbarAction::Branch, branch_detached, std::nullopt},
      {"merge",
       [&](RepoView& v) {
         on_main(v);
         with_history(v);
       },
       ToolbarAction::Merge, merge, std::nullopt},
      {"merge_detached", with_history, ToolbarAction::Merge, merge_detached, std::nullopt},
      {"merge_without_history", on_main, ToolbarAction::Merge, std::nullopt,
       "no history to merge from"},
      {"stash", on_main, ToolbarAction::Stash, stash, std::nullopt},
      {"discard", on_main, ToolbarAction::Discard, discard, std::nullopt},
      {"tag", on_main, ToolbarAction::Tag, tag, std::nullopt},
      {"fetch_has_no_dialog", on_main, ToolbarAction::Fetch, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DialogHarness d;
    c.setup(d.view());
    // Leaves text in the input so the check below can tell whether opening cleared it.
    d.type("left over");
    // Draws a frame first so a pending redraw from setup is gone; the fetch case then expects
    // redraw_pending to stay false.
    d.h.draw_frame();
    open_toolbar_dialog(d.w(), c.action, d.dialog_input());
    EXPECT_EQ(d.view().dialog, c.want);
    EXPECT_EQ(d.w().status_message, c.message);
    // The input is emptied only for a dialog that opens.
    EXPECT_EQ(d.input.text(), c.want ? "" : "left over");
    EXPECT_EQ(d.w().redraw_pending, c.want.has_value() || c.message.has_value());
    // Opening any dialog only records state; a job starts only on OK.
    EXPECT_TRUE(d.jobs().empty());
  }
}

TEST(OpenOtherDialogs, TextsPayloadsAndWaitingLists) {
  {
    SCOPED_TRACE("apply_stash");
    struct Case {
      const char* name;
      std::vector<std::string> stashes;
      std::string second_line;
    };
    // The second line is the listed entry's text after its first ": ", with later colons kept. For
    // example, "stash@{1}: WIP on main: abc: fix: it" gives "WIP on main: abc: fix: it". An entry
    // without ": ", or a ref not in the list, shows the ref itself.
    const Case cases[] = {
        {"listed_later_colons_kept",
         {"stash@{0}: On main: first", "stash@{1}: WIP on main: abc: fix: it"},
         "WIP on main: abc: fix: it"},
        {"listed_without_separator", {"stash@{0}: x", "stash@{1}"}, "stash@{1}"},
        {"no_longer_listed", {"stash@{0}: On main: first"}, "stash@{1}"},
        {"empty_list", {}, "stash@{1}"},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      DialogHarness d;
      d.view().stashes = c.stashes;
      open_apply_stash_dialog(d.w(), "stash@{1}");
      DialogState want = base(DialogKind::ApplyStash, "Apply stash", "Apply");
      want.lines = {"Apply stash@{1} to your working tree?", c.second_line};
      want.payload = "stash@{1}";
      EXPECT_EQ(d.view().dialog, want);
      EXPECT_TRUE(d.w().redraw_pending);
    }
  }
  {
    SCOPED_TRACE("discard_files");
    struct Case {
      const char* name;
      std::vector<std::string> paths;
      std::optional<std::string> first_line;  // none: no dialog
    };
    // One path is quoted by name; several are counted, so three paths read "3 files".
    const Case cases[] = {
        {"one", {"dir/a b.txt"}, "Discard changes to \"dir/a b.txt\"?"},
        {"three", {"a", "b", "c"}, "Discard changes to 3 files?"},
        // A name is drawn on the dialog's one line, escapes for control bytes.
        {"line_feed", {"a\nb"}, "Discard changes to \"a\\nb\"?"},
        {"none", {}, std::nullopt},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      DialogHarness d;
      // Seeded so the empty case can show that a refused dialog leaves the earlier waiting paths
      // alone, while an opened one replaces them.
      d.view().pending_discard_paths = {"earlier"};
      open_discard_files_dialog(d.w(), c.paths, false);
      if (!c.first_line) {
        EXPECT_FALSE(d.view().dialog);
        EXPECT_EQ(d.view().pending_discard_paths, std::vector<std::string>{"earlier"});
        continue;
      }
      DialogState want = base(DialogKind::DiscardFiles, "Discard changes", "Discard");
      want.lines = {*c.first_line, "This cannot be undone."};
      EXPECT_EQ(d.view().dialog, want);
      EXPECT_EQ(d.view().pending_discard_paths, c.paths);
    }
  }
  {
    SCOPED_TRACE("rename_branch");
    DialogHarness d;
    // Other text is in the input beforehand; opening must replace it with the old branch name.
    d.type("something else");
    open_rename_branch_dialog(d.w(), "topic", d.dialog_input());
    DialogState want = base(DialogKind::RenameBranch, "Rename branch", "Rename");
    want.lines = {"Rename \"topic\" to:"};
    want.has_input = true;
    want.payload = "topic";
    EXPECT_EQ(d.view().dialog, want);
    // All of the old name is selected, so typing replaces it.
    EXPECT_EQ(testing::render_marked(d.input.edit_cursor()), "[topic|]");
  }
  {
    // The dialog holds only the text; the commands wait in pending_commands until OK.
    SCOPED_TRACE("confirm");
    DialogHarness d;
    open_confirm_dialog(d.w(), "Delete branch \"x\"?", {{"branch", "-d", "x"}}, "Delete branch",
                        "Delete");
    DialogState want = base(DialogKind::Confirm, "Delete branch", "Delete");
    want.lines = {"Delete branch \"x\"?"};
    EXPECT_EQ(d.view().dialog, want);
    EXPECT_EQ(d.view().pending_commands, (std::vector<CommandLine>{{"branch", "-d", "x"}}));
    // No commands: nothing opens over the one already open, nothing is replaced.
    open_confirm_dialog(d.w(), "other", {}, "Other", "OK");
    EXPECT_EQ(d.view().dialog, want);
    EXPECT_EQ(d.view().pending_commands, (std::vector<CommandLine>{{"branch", "-d", "x"}}));
  }
}

// OK of a dialog as the user leaves it: which job starts, which message shows,
// and what the view holds afterwards.
TEST(ConfirmDialog, EachKindStartsItsActionOrNothing) {
  struct Case {
    const char* name;
    std::function<void(DialogHarness&)> open;  // opens the dialog and fills it in
    std::string typed;
    std::vector<CommandLine> job;  // empty: no job
    std::optional<std::string> message;
    // Defaults to false, so only the stash-apply and merge cases expect the view to look for
    // conflicts afterwards.
    bool expect_conflicts = false;
  };
  // Sets main as the current branch, then runs the optional extra setup, then opens the toolbar
  // dialog for action a.
  const auto toolbar = [](ToolbarAction a, std::function<void(RepoView&)> setup = {}) {
    return [a, setup](DialogHarness& d) {
      d.view().current_branch = "main";
      if (setup) setup(d.view());
      open_toolbar_dialog(d.w(), a, d.dialog_input());
    };
  };
  // Opens a dialog, then flips each listed box once by index; a box toggled twice would end where
  // it started.
  const auto tick = [](std::function<void(DialogHarness&)> open, std::vector<std::size_t> boxes) {
    return [open, boxes](DialogHarness& d) {
      open(d);
      for (std::size_t i : boxes) toggle_dialog_option(d.w(), i);
    };
  };
  // No upstream: the -u box starts ticked and origin is preselected, giving "push -u origin main".
  const auto remotes = [](RepoView& v) { v.remotes = {"upstream", "origin"}; };
  // Tracks origin/main: the -u box starts unticked, so the plain push goes to origin without -u
  // unless the box is ticked.
  const auto tracking = [](RepoView& v) {
    v.remotes = {"origin", "upstream"};
    v.upstream = "origin/main";
  };
  const auto history = [](RepoView& v) { v.commits = commits(3); };
  // Opens Merge over three commits c0, c1 and c2, picks the given row (row 1 gives "c1"), then
  // toggles the listed boxes.
  const auto picked = [&](std::size_t row, std::vector<std::size_t> boxes = {}) {
    return [=](DialogHarness& d) {
      toolbar(ToolbarAction::Merge, history)(d);
      pick_commit_row(d.w(), row);
      for (std::size_t i : boxes) toggle_dialog_option(d.w(), i);
    };
  };

  // Names are trimmed before use, and a name that starts with "-" is refused with an "invalid
  // name" message. Blank input starts nothing and shows no message.
  const Case cases[] = {
      {"push_new_branch_to_default",
       toolbar(ToolbarAction::Push, remotes),
       "",
       {{"push", "-u", "origin", "main"}},
       std::nullopt},
      {"push_other_choice",
       [&](DialogHarness& d) {
         toolbar(ToolbarAction::Push, remotes)(d);
         select_dialog_choice(d.w(), 0);
       },
       "",
       {{"push", "-u", "upstream", "main"}},
       std::nullopt},
      {"push_tracking_unticked",
       toolbar(ToolbarAction::Push, tracking),
       "",
       {{"push", "origin", "main"}},
       std::nullopt},
      {"push_tracking_ticked",
       tick(toolbar(ToolbarAction::Push, tracking), {0}),
       "",
       {{"push", "-u", "origin", "main"}},
       std::nullopt},
      {"push_choice_outside_list",
       [&](DialogHarness& d) {
         toolbar(ToolbarAction::Push, tracking)(d);
         select_dialog_choice(d.w(), 7);  // no remote chosen and the box unticked: to the upstream
       },
       "",
       {{"push"}},
       std::nullopt},
      {"branch_trimmed",
       toolbar(ToolbarAction::Branch),
       "  feature/x \t",
       {{"checkout", "-b", "feature/x"}},
       std::nullopt},
      {"branch_only_spaces", toolbar(ToolbarAction::Branch), "   ", {}, std::nullopt},
      {"branch_option_like", toolbar(ToolbarAction::Branch), " -f", {}, "invalid name: -f"},
      {"tag", toolbar(ToolbarAction::Tag), "v1.0", {{"tag", "v1.0"}}, std::nullopt},
      {"tag_empty", toolbar(ToolbarAction::Tag), "", {}, std::nullopt},
      {"tag_option_like", toolbar(ToolbarAction::Tag), "--delete", {}, "invalid name: --delete"},
      {"stash_plain",
       toolbar(ToolbarAction::Stash),
       "  ",
       {{"stash", "push", "--", "."}},
       std::nullopt},
      {"stash_message_and_boxes",
       tick(toolbar(ToolbarAction::Stash), {0, 2}),
       " wip: -x ",
       {{"stash", "push", "--include-untracked", "--keep-index", "-m", "wip: -x", "--", "."}},
       std::nullopt},
      {"stash_ignored_only_staged",
       tick(toolbar(ToolbarAction::Stash), {1, 3}),
       "",
       {{"stash", "push", "--all", "--staged", "--", "."}},
       std::nullopt},
      {"discard_all",
       toolbar(ToolbarAction::Discard),
       "ignored",
       {{"reset", "--hard"}, {"clean", "-fd"}},
       std::nullopt},
      {"apply_stash",
       [](DialogHarness& d) { open_apply_stash_dialog(d.w(), "stash@{2}"); },
       "",
       {{"stash", "apply", "stash@{2}"}},
       std::nullopt,
       true},
      {"apply_stash_option_like",
       [](DialogHarness& d) { open_apply_stash_dialog(d.w(), "-q"); },
       "",
       {},
       "invalid name: -q"},
      {"apply_stash_without_payload",
       [](DialogHarness& d) {
         open_apply_stash_dialog(d.w(), "stash@{0}");
         d.view().dialog->payload.reset();
       },
       "",
       {},
       std::nullopt},
      {"rename",
       [](DialogHarness& d) { open_rename_branch_dialog(d.w(), "old", d.dialog_input()); },
       " new ",
       {{"branch", "-m", "old", "new"}},
       std::nullopt},
      {"rename_unchanged",
       [](DialogHarness& d) { open_rename_branch_dialog(d.w(), "old", d.dialog_input()); },
       " old ",
       {},
       std::nullopt},
      {"rename_emptied",
       [](DialogHarness& d) { open_rename_branch_dialog(d.w(), "old", d.dialog_input()); },
       "",
       {},
       std::nullopt},
      {"rename_to_option_like",
       [](DialogHarness& d) { open_rename_branch_dialog(d.w(), "old", d.dialog_input()); },
       "-D",
       {},
       "invalid name: -D"},
      {"merge_picked_commits", picked(1), "", {{"merge", "c1"}}, std::nullopt, true},
      {"merge_picked_waits_in_index",
       picked(2, {0}),
       "",
       {{"merge", "--no-commit", "c2"}},
       std::nullopt,
       true},
      {"merge_pick_gone_after_refresh",
       [&](DialogHarness& d) {
         picked(2)(d);
         d.view().commits.resize(2);
       },
       "",
       {},
       std::nullopt},
      {"confirm_runs_waiting_lines",
       [](DialogHarness& d) {
         open_confirm_dialog(d.w(), "m", {{"branch", "-d", "a"}, {"tag", "-d", "b"}}, "T", "OK");
       },
       "",
       {{"branch", "-d", "a"}, {"tag", "-d", "b"}},
       std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DialogHarness d;
    c.open(d);
    ASSERT_TRUE(d.view().dialog);
    d.type(c.typed);
    // Clears any pending redraw so the check at 453 shows that OK itself asked for one.
    d.h.draw_frame();
    d.ok();
    // After each of these OKs the dialog is closed, whether or not a job started.
    EXPECT_FALSE(d.view().dialog);
    EXPECT_TRUE(d.w().redraw_pending);
    if (c.job.empty()) {
      EXPECT_TRUE(d.jobs().empty());
    } else {
      ASSERT_EQ(d.jobs().size(), 1u);
      EXPECT_EQ(d.jobs()[0].lines, c.job);
      EXPECT_EQ(d.jobs()[0].folder, kFolder);
    }
    EXPECT_EQ(d.w().status_message, c.message);
    EXPECT_EQ(d.view().expect_conflicts, c.expect_conflicts);
    // OK empties the waiting commands in every case, even when nothing ran.
    EXPECT_TRUE(d.view().pending_commands.empty());
  }
}

TEST(ConfirmDialog, DiscardFilesTakesTheWaitingPathsAndTheSelection) {
  DialogHarness d;
  // new.txt is untracked (both columns '?'); old.txt is modified in the work tree only.
  d.view().status = {StatusEntry{"new.txt", U'?', U'?'}, StatusEntry{"old.txt", U' ', U'M'}};
  FileSelection selection;
  selection.paths = {"old.txt"};
  d.view().file_selection = selection;
  d.view().diff_key = DiffKey{false, "old.txt", {}};
  d.view().diff_text = "diff --git a/old.txt b/old.txt";
  // The paths are passed as old.txt then new.txt, with true. The OK below also clears the file
  // selection and the diff shown for it.
  open_discard_files_dialog(d.w(), {"old.txt", "new.txt"}, true);
  d.ok();
  EXPECT_FALSE(d.view().dialog);
  EXPECT_FALSE(d.view().file_selection);
  // The diff goes with the selection, so a file that comes back is fetched anew.
  EXPECT_FALSE(d.view().diff_key);
  EXPECT_EQ(d.view().diff_text, "");
  EXPECT_TRUE(d.view().pending_discard_paths.empty());
  ASSERT_EQ(d.jobs().size(), 1u);
  // The tracked file is restored from HEAD; the untracked one is unstaged quietly, then removed
  // with clean.
  EXPECT_EQ(d.jobs()[0].lines, (std::vector<CommandLine>{{"checkout", "HEAD", "--", "old.txt"},
                                                         {"reset", "-q", "--", "new.txt"},
                                                         {"clean", "-fq", "--", "new.txt"}}));
}

TEST(ConfirmDialog, MergeWaitsForAPickedCommit) {
  DialogHarness d;
  d.view().commits = commits(3);
  // Merge opens with no commit picked, so the first OK has nothing to merge.
  open_toolbar_dialog(d.w(), ToolbarAction::Merge, d.dialog_input());
  d.ok();
  EXPECT_EQ(d.w().status_message, "pick a commit to merge");
  // The first OK leaves the dialog open, starts no job and asks for a pick through the status
  // message.
  ASSERT_TRUE(d.view().dialog);
  EXPECT_TRUE(d.jobs().empty());
  EXPECT_FALSE(d.view().expect_conflicts);
  // Down picks the first commit; a second Enter merges it.
  move_picked_row(d.w(), +1);
  EXPECT_EQ(d.view().dialog->picked_commit, "c0");
  d.ok();
  EXPECT_FALSE(d.view().dialog);
  ASSERT_EQ(d.jobs().size(), 1u);
  EXPECT_EQ(d.jobs()[0].lines, (std::vector<CommandLine>{{"merge", "c0"}}));
}

TEST(CloseDialog, CancelRunsNothingAndTheNextDeleteReplacesTheWaitingLines) {
  DialogHarness d;
  // The pending line here is "branch -d a"; Cancel must neither run it nor clear it.
  open_confirm_dialog(d.w(), "Delete?", {{"branch", "-d", "a"}}, "Delete branch", "Delete");
  d.h.draw_frame();
  close_dialog(d.w());
  EXPECT_FALSE(d.view().dialog);
  EXPECT_TRUE(d.w().redraw_pending);
  EXPECT_TRUE(d.jobs().empty());
  EXPECT_FALSE(d.w().status_message);
  // Cancel leaves the waiting lines; the next confirmation replaces them.
  EXPECT_EQ(d.view().pending_commands, (std::vector<CommandLine>{{"branch", "-d", "a"}}));
  open_confirm_dialog(d.w(), "Delete?", {{"tag", "-d", "t"}}, "Delete tag", "Delete");
  d.ok();
  ASSERT_EQ(d.jobs().size(), 1u);
  EXPECT_EQ(d.jobs()[0].lines, (std::vector<CommandLine>{{"tag", "-d", "t"}}));

  // OK and Cancel with no dialog open do nothing.
  d.h.draw_frame();
  d.ok();
  close_dialog(d.w());
  // Still the single job from the confirmation above; nothing was added.
  EXPECT_EQ(d.jobs().size(), 1u);
}

TEST(DialogWidgets, OptionsChoicesAndPickedRows) {
  DialogHarness d;
  d.view().current_branch = "main";
  d.view().remotes = {"a", "b"};
  // With no upstream, push opens with its one box ticked and two remote choices.
  open_toolbar_dialog(d.w(), ToolbarAction::Push, d.dialog_input());
  toggle_dialog_option(d.w(), 0);
  EXPECT_FALSE(d.view().dialog->options[0].checked);
  toggle_dialog_option(d.w(), 0);
  EXPECT_TRUE(d.view().dialog->options[0].checked);
  toggle_dialog_option(d.w(), 5);  // no such box
  EXPECT_EQ(d.view().dialog->options.size(), 1u);
  // Index 1 is inside the two remotes, so it becomes the selected choice.
  select_dialog_choice(d.w(), 1);
  EXPECT_EQ(d.view().dialog->selected_choice, 1u);

  d.view().commits = commits(2);
  // Opening Merge replaces the push dialog that is still open.
  open_toolbar_dialog(d.w(), ToolbarAction::Merge, d.dialog_input());
  pick_commit_row(d.w(), 1);
  EXPECT_EQ(d.view().dialog->picked_commit, "c1");
  pick_commit_row(d.w(), 2);  // below the last commit
  EXPECT_EQ(d.view().dialog->picked_commit, "c1");
}

// The picker's rows and scroll as Up and Down move through them. The visible
// body height comes from the picker's own layout in a 1000 × 700 window.
TEST(MovePickedRow, RowStaysInTheListAndScrollsIntoView) {
  struct Case {
    const char* name;
    float scale;
    std::size_t commits;
    std::optional<std::size_t> picked;  // the row of the picked commit "c<row>"
    float scroll;
    int step;
    std::optional<std::size_t> want_row;
    // The scroll wanted, from the row height h and the visible body height v.
    std::function<float(float h, float v)> want_scroll;
  };
  // Builds a want_scroll that ignores h and v and expects the scroll to stay at s.
  const auto unchanged = [](float s) { return [s](float, float) { return s; }; };
  // When nothing is picked, either direction picks row 0. Otherwise the row moves by step and is
  // kept within the list. The scroll changes only when the row would leave the visible body.
  const Case cases[] = {
      {"none_picked_down", 1, 40, std::nullopt, 0, +1, 0, unchanged(0)},
      {"none_picked_up", 1, 40, std::nullopt, 0, -1, 0, unchanged(0)},
      {"down", 1, 40, 3u, 0, +1, 4, unchanged(0)},
      {"up_at_first", 1, 40, 0u, 0, -1, 0, unchanged(0)},
      {"down_at_last", 1, 40, 39u, 10000, +1, 39, [](float h, float v) { return 40 * h - v; }},
      // A commit that is not loaded counts as no pick.
      {"picked_not_loaded", 1, 5, 9u, 0, -1, 0, unchanged(0)},
      {"no_commits", 1, 0, std::nullopt, 0, +1, std::nullopt, unchanged(0)},
      // Above the view: the row's top becomes the scroll.
      {"up_above_view", 1, 40, 10u, 400, -1, 9, [](float h, float) { return 9 * h; }},
      // Below the view: the row's bottom lines up with the body's bottom.
      {"down_below_view", 1, 40, 29u, 0, +1, 30, [](float h, float v) { return 31 * h - v; }},
      {"down_below_view_scaled", 2, 40, 29u, 0, +1, 30,
       [](float h, float v) { return 31 * h - v; }},
      // Taken over from a History scroll past what the picker can show: the
      // row's top, still within the list.
      {"up_from_far_scroll", 1, 40, 38u, 5000, -1, 37,
       [](float h, float v) { return std::fmin(37 * h, 40 * h - v); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DialogHarness d;
    d.w().scale = c.scale;
    d.w().surface_width = 1000;
    d.w().surface_height = 700;
    d.view().commits = commits(c.commits);
    DialogState dialog;
    dialog.kind = DialogKind::Merge;
    dialog.picker = true;
    // Rows are found by hash, so the picked row i is stored as "c" followed by i.
    if (c.picked) dialog.picked_commit = "c" + std::to_string(*c.picked);
    dialog.picker_scroll = c.scroll;
    d.view().dialog = dialog;
    // Computes the picker's table rect for the 1000 × 700 surface at the case's scale, the same
    // geometry the move uses.
    const std::optional<HistoryTableLayout> table = history_table_geometry(d.w());
    ASSERT_TRUE(table);
    const float h = kGitMetrics.row_height * c.scale;
    // The body is the table height minus the scaled header and the bottom inset, floored at zero.
    const float v =
        std::fmax(0.0f, table->rect.h - kGitMetrics.header_height * c.scale - table->bottom_inset);
    ASSERT_GT(v, 5 * h);  // a few rows show, so the cases above mean what they say
    ASSERT_LT(v, 25 * h);

    // For down_below_view: the pick moves from 29 to 30, whose bottom is 31h. Since v < 25h, row
    // 30 lies below a view at scroll 0, so the scroll becomes 31h − v. In up_from_far_scroll, row
    // 37's top 37h is capped at the list's end 40h − v, which is below 35h because v > 5h.
    move_picked_row(d.w(), c.step);
    ASSERT_TRUE(d.view().dialog);
    EXPECT_EQ(
        d.view().dialog->picked_commit,
        c.want_row ? std::optional<std::string>("c" + std::to_string(*c.want_row)) : std::nullopt);
    EXPECT_FLOAT_EQ(d.view().dialog->picker_scroll, c.want_scroll(h, v));
  }
}

// Branch opens a dialog without a picker, so Down must not set a picked commit.
TEST(MovePickedRow, OnlyInAPicker) {
  DialogHarness d;
  d.view().commits = commits(3);
  open_toolbar_dialog(d.w(), ToolbarAction::Branch, d.dialog_input());
  move_picked_row(d.w(), +1);
  EXPECT_FALSE(d.view().dialog->picked_commit);
}

// The Apply stash dialog's description read from what git itself lists, with a
// message that holds ": " of its own.
TEST(OpenApplyStashDialog, DescribesAStashFromGitsOwnList) {
  // Two stashes: the one with a colon in its message is pushed first, so it ends up as stash@{1}
  // once "later" is pushed on top.
  ScratchRepo repo;
  repo.commit_file("a.txt", "1\n", "first");
  repo.write("a.txt", "2\n");
  repo.git({"stash", "push", "-m", "fix: the thing"});
  repo.write("a.txt", "3\n");
  repo.git({"stash", "push", "-m", "later"});
  const std::string listed = repo.git({"stash", "list"}).out;

  DialogHarness d;
  // Splits git's output on line feeds; a trailing line feed ends the loop without adding an empty
  // entry, and a last line without one runs to the end.
  std::size_t start = 0;
  while (start < listed.size()) {
    const std::size_t end = listed.find('\n', start);
    d.view().stashes.push_back(listed.substr(start, end - start));
    start = end == std::string::npos ? listed.size() : end + 1;
  }
  ASSERT_EQ(d.view().stashes.size(), 2u);
  open_apply_stash_dialog(d.w(), "stash@{1}");
  ASSERT_TRUE(d.view().dialog);
  EXPECT_EQ(d.view().dialog->lines,
            (std::vector<std::string>{"Apply stash@{1} to your working tree?",
                                      "On main: fix: the thing"}));
  // The ref is the entry's text before its first ": ", here from the newest stash.
  EXPECT_EQ(stash_ref_of(d.view().stashes[0]), "stash@{0}");
}

}  // namespace
}  // namespace tolvan
