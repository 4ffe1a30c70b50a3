// Starting the Git window's actions: no tab, refusals and lists as jobs; the commit
// from the commit field with its push and the message given back when it fails;
// and the action lines run by real git on scratch repositories, checked through
// git's own state.
#include "app/actions/git_actions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/actions/repo_tabs.h"
#include "app/window_harness.h"
#include "app/worker_results.h"
#include "field/text_field.h"
#include "git/jobs.h"
#include "support/files.h"

namespace tolvan {
namespace {

using testing::read_file;
using testing::ScratchRepo;
using testing::StartedJob;
using testing::WindowHarness;

GitEvent done(std::string folder, bool ok, std::uint64_t job_id) {
  return GitEvent{
      GitEvent::GitDone{std::move(folder), GitOutcome{ok, ok ? "" : "error: x"}, job_id}};
}

TEST(StartAction, RunsLinesAsOneJobOrShowsWhyNot) {
  struct Case {
    const char* name;
    bool with_tab;
    ActionLines action;
    std::vector<CommandLine> job;  // empty: no job
    std::optional<std::string> message;
    bool expect_conflicts;
  };
  const Case cases[] = {
      {"no_tab", false, pull_lines(), {}, "open a folder first", false},
      {"no_tab_even_when_refused",
       false,
       create_branch_lines("-x"),
       {},
       "open a folder first",
       false},
      {"refused", true, create_branch_lines("-x"), {}, "invalid name: -x", false},
      {"nothing", true, create_branch_lines(""), {}, std::nullopt, false},
      {"one_line", true, fetch_lines(), {{"fetch", "--all"}}, std::nullopt, false},
      {"list",
       true,
       discard_all_lines(),
       {{"reset", "--hard"}, {"clean", "-fd"}},
       std::nullopt,
       false},
      {"merge", true, merge_into_current_lines("topic"), {{"merge", "topic"}}, std::nullopt, true},
      {"refused_merge_expects_nothing",
       true,
       merge_into_current_lines("-x"),
       {},
       "invalid name: -x",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WindowHarness h;
    if (c.with_tab) h.add_tabs({"/r/a"});
    const std::optional<std::uint64_t> id = start_action(h.w, c.action);
    if (c.job.empty()) {
      EXPECT_FALSE(id);
      EXPECT_TRUE(h.jobs.jobs.empty());
    } else {
      ASSERT_EQ(h.jobs.jobs.size(), 1u);
      EXPECT_EQ(h.jobs.jobs[0], (StartedJob{c.job, "/r/a", *id}));
    }
    EXPECT_EQ(h.w.status_message, c.message);
    EXPECT_EQ(h.w.view.expect_conflicts, c.expect_conflicts);
  }
}

TEST(CheckoutHistorySelection, UsesTheLiveViewsHistoryAndBranches) {
  WindowHarness h;
  h.add_tabs({"/r/a"});
  CommitEntry c;
  c.hash = "abc123";
  c.refs = {"topic", "origin/topic"};
  h.w.view.commits = {c};
  h.w.view.branches = {{"topic", false, false}, {"origin/topic", false, true}};
  checkout_history_selection(h.w);
  EXPECT_TRUE(h.jobs.jobs.empty());
  h.w.view.history_selection = "abc123";
  checkout_history_selection(h.w);
  ASSERT_EQ(h.jobs.jobs.size(), 1u);
  EXPECT_EQ(h.jobs.jobs[0].lines, (std::vector<CommandLine>{{"checkout", "topic", "--"}}));
}

TEST(CommitChanges, CommitsTheTrimmedFieldAndEmptiesIt) {
  struct Case {
    const char* name;
    std::string field;
    bool amend;
    bool push_after_commit;
    std::vector<CommandLine> job;  // empty: no job
    std::optional<std::string> message;
    std::string field_after;
    bool push_pending;
  };
  const Case cases[] = {
      {"message",
       "  Fix it\n\nbecause\n ",
       false,
       false,
       {{"commit", "-m", "Fix it\n\nbecause"}},
       std::nullopt,
       "",
       false},
      {"push_after", "Fix", false, true, {{"commit", "-m", "Fix"}}, std::nullopt, "", true},
      {"amend",
       "Reworded",
       true,
       false,
       {{"commit", "--amend", "-m", "Reworded"}},
       std::nullopt,
       "",
       false},
      {"amend_blank_keeps_message",
       " \n ",
       true,
       false,
       {{"commit", "--amend", "--no-edit"}},
       std::nullopt,
       "",
       false},
      {"blank", " \n\t", false, true, {}, "empty commit message", " \n\t", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WindowHarness h;
    h.add_tabs({"/r/a"});
    h.field.value = c.field;
    h.w.view.amend = c.amend;
    h.w.view.push_after_commit = c.push_after_commit;
    commit_changes(h.w);
    if (c.job.empty()) {
      EXPECT_TRUE(h.jobs.jobs.empty());
    } else {
      ASSERT_EQ(h.jobs.jobs.size(), 1u);
      EXPECT_EQ(h.jobs.jobs[0].lines, c.job);
    }
    EXPECT_EQ(h.w.status_message, c.message);
    EXPECT_EQ(h.field.value, c.field_after);
    EXPECT_EQ(h.w.view.push_pending.has_value(), c.push_pending);
    if (c.push_pending) {
      EXPECT_EQ(h.w.view.push_pending, h.jobs.jobs[0].job_id);
    }
  }
}

TEST(CommitChanges, WithoutATabAsksForAFolder) {
  WindowHarness h;
  h.field.value = "Fix";
  commit_changes(h.w);
  EXPECT_EQ(h.w.status_message, "open a folder first");
  EXPECT_EQ(h.field.value, "Fix");
}

// A failed commit gives its message back to an empty field; text typed meanwhile,
// a successful commit and another job's failure leave the field alone.
TEST(CommitChanges, FailedCommitGivesItsMessageBack) {
  struct Case {
    const char* name;
    bool other_job;  // the result is that of a fetch started before the commit
    bool ok;
    std::string typed_meanwhile;
    std::string field_after;
  };
  const Case cases[] = {
      {"failed", false, false, "", "Fix it"},
      {"failed_but_field_in_use", false, false, "new text", "new text"},
      {"succeeded", false, true, "", ""},
      {"other_job_failed", true, false, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WindowHarness h;
    h.add_tabs({"/r/a"});
    const std::optional<std::uint64_t> fetch = start_action(h.w, fetch_lines());
    h.field.value = "Fix it ";
    commit_changes(h.w);
    const std::uint64_t commit = h.jobs.jobs.back().job_id;
    h.field.value = c.typed_meanwhile;
    handle_git_event(h.w, done("/r/a", c.ok, c.other_job ? *fetch : commit));
    EXPECT_EQ(h.field.value, c.field_after);
  }
}

// "Amend last commit" acts once: the amend's own success unticks it. A failed
// amend, another job's result and a plain commit (the box ticked while it ran)
// leave it ticked; "Push after commit" keeps its state throughout.
TEST(CommitChanges, ASuccessfulAmendUnticksAmend) {
  struct Case {
    const char* name;
    bool amend_at_commit;
    bool tick_meanwhile;  // the user ticks Amend while the commit runs
    bool other_job;       // the result is that of a fetch started before the commit
    bool ok;
    bool amend_after;
  };
  const Case cases[] = {
      {"amend_succeeded", true, false, false, true, false},
      {"amend_failed", true, false, false, false, true},
      {"other_job_finished_first", true, false, true, true, true},
      {"plain_commit_with_amend_ticked_meanwhile", false, true, false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WindowHarness h;
    h.add_tabs({"/r/a"});
    const std::optional<std::uint64_t> fetch = start_action(h.w, fetch_lines());
    h.field.value = "Fix it";
    h.w.view.amend = c.amend_at_commit;
    h.w.view.push_after_commit = true;
    commit_changes(h.w);
    const std::uint64_t commit = h.jobs.jobs.back().job_id;
    if (c.tick_meanwhile) h.w.view.amend = true;
    handle_git_event(h.w, done("/r/a", c.ok, c.other_job ? *fetch : commit));
    EXPECT_EQ(h.w.view.amend, c.amend_after);
    EXPECT_TRUE(h.w.view.push_after_commit);
  }
}

// The amend of a tab in the background unticks that tab's box, not the one shown.
TEST(CommitChanges, AnAmendOfABackgroundTabUnticksThatTabsBox) {
  WindowHarness h;
  h.add_tabs({"/r/a", "/r/b"});
  h.field.value = "Fix it";
  h.w.view.amend = true;
  commit_changes(h.w);
  const std::uint64_t commit = h.jobs.jobs.back().job_id;
  select_tab(h.w, 1);
  h.w.view.amend = true;
  handle_git_event(h.w, done("/r/a", true, commit));
  EXPECT_TRUE(h.w.view.amend);
  select_tab(h.w, 0);
  EXPECT_FALSE(h.w.view.amend);
}

TEST(CommitChanges, FailedCommitOfABackgroundTabGoesBackToThatTabsDraft) {
  WindowHarness h;
  h.add_tabs({"/r/a", "/r/b"});
  h.field.value = "Message of a";
  commit_changes(h.w);
  const std::uint64_t commit = h.jobs.jobs.back().job_id;
  select_tab(h.w, 1);
  h.field.value = "";
  handle_git_event(h.w, done("/r/a", false, commit));
  EXPECT_EQ(h.field.value, "");
  select_tab(h.w, 0);
  EXPECT_EQ(h.field.value, "Message of a");
}

// The message comes back into the real field with the caret after its end, so
// the user goes on typing where the message ends.
TEST(CommitChanges, AMessageGivenBackKeepsTypingAtItsEnd) {
  WindowHarness h;
  h.add_tabs({"/r/a"});
  FontSystem fonts{FixedAdvance{}};
  TextField field{Metrics{19, 22}, "JetBrains Mono"};
  TextFieldDraft draft(field, fonts);
  h.w.ports.commit_field = &draft;
  draft.set_text("Fix it\n\nwith a body");
  commit_changes(h.w);
  EXPECT_EQ(field.text(), "");
  handle_git_event(h.w, done("/r/a", false, h.jobs.jobs.back().job_id));
  field.insert_text(fonts, "!");
  EXPECT_EQ(field.text(), "Fix it\n\nwith a body!");
}

// ---- Real git ----

// What git says is staged and what is not, one "XY path" per entry.
std::string porcelain(const ScratchRepo& repo) {
  std::string out = repo.git({"status", "--porcelain=v1", "-z", "-uall"}).out;
  for (char& ch : out) {
    if (ch == '\0') ch = '|';
  }
  return out;
}

GitOutcome run(const ScratchRepo& repo, const ActionLines& action) {
  EXPECT_FALSE(action.message) << *action.message;
  return run_command_list(repo.path(), action.lines);
}

// File names that are pathspec magic to git ("*" matches every file, ":!x"
// excludes x) name only themselves.
TEST(ActionsInGit, StageUnstageAndDiscardTakePathsLiterally) {
  ScratchRepo repo;
  repo.commit_file("a.txt", "a\n", "base");
  repo.commit_file(":!x", "x\n", "magic name");
  repo.write("a.txt", "a changed\n");
  repo.write(":!x", "x changed\n");
  repo.write("*", "star\n");
  repo.write("keep.txt", "untracked, to keep\n");

  ASSERT_TRUE(run(repo, stage_paths_lines({":!x"}, {})).ok);
  EXPECT_EQ(porcelain(repo), "M  :!x| M a.txt|?? *|?? keep.txt|");
  ASSERT_TRUE(run(repo, stage_paths_lines({"*"}, {})).ok);
  EXPECT_EQ(porcelain(repo), "A  *|M  :!x| M a.txt|?? keep.txt|");
  ASSERT_TRUE(run(repo, unstage_paths_lines({"*", ":!x"}, {}, true)).ok);
  EXPECT_EQ(porcelain(repo), " M :!x| M a.txt|?? *|?? keep.txt|");

  const std::vector<StatusEntry> status = {
      {":!x", U' ', U'M'}, {"a.txt", U' ', U'M'}, {"*", U'?', U'?'}, {"keep.txt", U'?', U'?'}};
  ASSERT_TRUE(run(repo, discard_files_lines({"*", ":!x"}, status, false)).ok);
  EXPECT_EQ(porcelain(repo), " M a.txt|?? keep.txt|");
  EXPECT_EQ(read_file(repo.sub(":!x")), "x\n");
  EXPECT_EQ(read_file(repo.sub("a.txt")), "a changed\n");
}

// Unstaging without HEAD's commit on screen: before the first commit the file
// leaves the index (and only that file, named literally); when a first commit
// was made since the refresh, the file goes back to that commit's version, as
// "restore --staged" would do, and the work tree keeps the change.
TEST(ActionsInGit, UnstageWithoutHeadsCommitOnScreen) {
  struct Case {
    const char* name;
    bool first_commit_since_refresh;
    std::string after;
  };
  const Case cases[] = {
      {"no_commit_yet", false, "A  keep.txt|?? *|"},
      {"first_commit_since_the_refresh", true, " M *|M  keep.txt|"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchRepo repo;
    repo.write("*", "star\n");
    repo.write("keep.txt", "keep\n");
    if (c.first_commit_since_refresh) {
      repo.git({"add", "--", "*", "keep.txt"});
      repo.git({"commit", "-q", "-m", "first"});
      repo.write("*", "star changed\n");
      repo.write("keep.txt", "keep changed\n");
    }
    repo.git({"add", "--", "*", "keep.txt"});
    const GitOutcome outcome = run(repo, unstage_paths_lines({"*"}, {}, false));
    EXPECT_TRUE(outcome.ok) << outcome.message;
    EXPECT_EQ(porcelain(repo), c.after);
    EXPECT_EQ(read_file(repo.sub("*")), c.first_commit_since_refresh ? "star changed\n" : "star\n");
  }
}

TEST(ActionsInGit, DiscardRemovesAStagedNewFile) {
  ScratchRepo repo;
  repo.commit_file("a.txt", "a\n", "base");
  repo.write("new.txt", "new\n");
  repo.git({"add", "--", "new.txt"});
  ASSERT_TRUE(run(repo, discard_files_lines({"new.txt"}, {{"new.txt", U'A', U' '}}, true)).ok);
  EXPECT_EQ(porcelain(repo), "");
  EXPECT_FALSE(std::filesystem::exists(repo.sub("new.txt")));
}

TEST(ActionsInGit, CommitAndAmend) {
  ScratchRepo repo;
  repo.commit_file("a.txt", "a\n", "base");
  repo.write("a.txt", "b\n");
  ASSERT_TRUE(run(repo, stage_all_lines()).ok);
  ASSERT_TRUE(run(repo, commit_lines("Change a\n\nWhy it changed", false)).ok);
  EXPECT_EQ(repo.git({"log", "-1", "--format=%B"}).out, "Change a\n\nWhy it changed\n\n");

  // Amend without a message keeps the commit's message and takes the new change.
  repo.write("a.txt", "c\n");
  ASSERT_TRUE(run(repo, stage_paths_lines({"a.txt"}, {})).ok);
  ASSERT_TRUE(run(repo, commit_lines("", true)).ok);
  EXPECT_EQ(repo.git({"log", "-1", "--format=%B"}).out, "Change a\n\nWhy it changed\n\n");
  EXPECT_EQ(repo.git({"show", "HEAD:a.txt"}).out, "c\n");

  ASSERT_TRUE(run(repo, commit_lines("Reworded", true)).ok);
  EXPECT_EQ(repo.git({"log", "--format=%s"}).out, "Reworded\nbase\n");

  // Nothing staged: git refuses, and the refusal is the job's message.
  const GitOutcome nothing = run(repo, commit_lines("Empty", false));
  EXPECT_FALSE(nothing.ok);
  EXPECT_FALSE(nothing.message.empty());
}

TEST(ActionsInGit, BranchCreateRenameCheckoutAndDelete) {
  ScratchRepo repo;
  repo.commit_file("a.txt", "a\n", "base");
  ASSERT_TRUE(run(repo, create_branch_lines("topic")).ok);
  EXPECT_EQ(repo.git({"branch", "--show-current"}).out, "topic\n");
  ASSERT_TRUE(run(repo, rename_branch_lines("topic", "feature")).ok);
  EXPECT_EQ(repo.git({"branch", "--show-current"}).out, "feature\n");
  ASSERT_TRUE(run(repo, checkout_lines("main")).ok);
  EXPECT_EQ(repo.git({"branch", "--show-current"}).out, "main\n");
  ASSERT_TRUE(run(repo, delete_branch_lines("feature")).ok);
  EXPECT_EQ(repo.git({"branch", "--format=%(refname:short)"}).out, "main\n");
}

// A name that is no branch but a changed file must not make git restore the file.
TEST(ActionsInGit, CheckoutOfANameNeverRestoresAFile) {
  ScratchRepo repo;
  repo.commit_file("notes", "kept\n", "base");
  repo.write("notes", "unsaved work\n");
  EXPECT_FALSE(run(repo, checkout_lines("notes")).ok);
  EXPECT_EQ(read_file(repo.sub("notes")), "unsaved work\n");
}

// The menu's Checkout of origin/feature checks out "feature", which git makes a
// local branch tracking the remote one.
TEST(ActionsInGit, CheckoutOfARemoteBranchsNameTracksIt) {
  ScratchRepo origin;
  origin.commit_file("a.txt", "a\n", "base");
  origin.git({"branch", "feature"});
  ScratchRepo clone = ScratchRepo::clone_of(origin.path());
  ASSERT_TRUE(run(clone, checkout_lines("feature")).ok);
  EXPECT_EQ(clone.git({"rev-parse", "--abbrev-ref", "feature@{upstream}"}).out, "origin/feature\n");
}

TEST(ActionsInGit, HistoryRowWithTwoBranchesDetachesAtItsCommit) {
  ScratchRepo repo;
  repo.commit_file("a.txt", "a\n", "base");
  repo.git({"branch", "other"});
  const std::string hash = repo.git({"rev-parse", "HEAD"}).out.substr(0, 40);
  CommitEntry row;
  row.hash = hash;
  row.refs = {"main", "other"};
  const std::vector<BranchRef> branches = {{"main", true, false}, {"other", false, false}};
  ASSERT_TRUE(run(repo, checkout_history_commit_lines({row}, branches, hash)).ok);
  EXPECT_EQ(repo.git({"branch", "--show-current"}).out, "");
  EXPECT_EQ(repo.git({"rev-parse", "HEAD"}).out.substr(0, 40), hash);
}

// Each stash takes what its boxes say out of the work tree and gives it back on
// apply; porcelain with ignored files ("!!") shows what stays behind.
TEST(ActionsInGit, StashPushAndApply) {
  struct Case {
    const char* name;
    StashOptions options;
    std::string after_push;
  };
  const Case cases[] = {
      {"tracked_only", {}, "?? u.txt|!! ign.log|"},
      {"untracked", {true, false, false, false}, "!! ign.log|"},
      {"ignored_too", {false, true, false, false}, ""},
      {"untracked_keep_index", {true, false, true, false}, "M  s.txt|!! ign.log|"},
      {"only_staged", {false, false, false, true}, " M a.txt|?? u.txt|!! ign.log|"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchRepo repo;
    repo.commit_file(".gitignore", "*.log\n", "ignore logs");
    repo.commit_file("a.txt", "a\n", "base");
    repo.commit_file("s.txt", "s\n", "second");
    repo.write("a.txt", "changed\n");
    repo.write("s.txt", "staged\n");
    repo.git({"add", "--", "s.txt"});
    repo.write("u.txt", "untracked\n");
    repo.write("ign.log", "ignored\n");
    const std::string before =
        repo.git({"status", "--porcelain=v1", "-z", "-uall", "--ignored"}).out;

    ASSERT_TRUE(run(repo, stash_push_lines(c.options, "wip parser")).ok);
    std::string after = repo.git({"status", "--porcelain=v1", "-z", "-uall", "--ignored"}).out;
    std::replace(after.begin(), after.end(), '\0', '|');
    EXPECT_EQ(after, c.after_push);
    EXPECT_EQ(repo.git({"stash", "list", "--format=%gs"}).out, "On main: wip parser\n");

    // Applied over what the stash left, everything is back as it was (apply
    // leaves the index alone, so the staged file is staged again by hand).
    ASSERT_TRUE(run(repo, apply_stash_lines("stash@{0}")).ok);
    repo.git({"add", "--", "s.txt"});
    EXPECT_EQ(repo.git({"status", "--porcelain=v1", "-z", "-uall", "--ignored"}).out, before);
    EXPECT_EQ(read_file(repo.sub("ign.log")), "ignored\n");
    ASSERT_TRUE(run(repo, delete_stash_lines("stash@{0}")).ok);
    EXPECT_EQ(repo.git({"stash", "list"}).out, "");
  }
}

// Git refuses "--staged" with untracked files; its refusal is the job's message
// and nothing is stashed.
TEST(ActionsInGit, StashWithEveryBoxIsRefusedByGit) {
  ScratchRepo repo;
  repo.commit_file("a.txt", "a\n", "base");
  repo.write("a.txt", "changed\n");
  const GitOutcome outcome = run(repo, stash_push_lines({true, true, true, true}, "all"));
  EXPECT_FALSE(outcome.ok);
  EXPECT_FALSE(outcome.message.empty());
  EXPECT_EQ(repo.git({"stash", "list"}).out, "");
  EXPECT_EQ(read_file(repo.sub("a.txt")), "changed\n");
}

TEST(ActionsInGit, MergeOfAPickedCommitAndIntoCurrent) {
  ScratchRepo repo;
  repo.commit_file("a.txt", "a\n", "base");
  repo.git({"checkout", "-q", "-b", "topic"});
  repo.commit_file("t.txt", "t\n", "on topic");
  repo.git({"checkout", "-q", "main"});
  repo.commit_file("m.txt", "m\n", "on main");
  CommitEntry picked;
  picked.hash = repo.git({"rev-parse", "topic"}).out.substr(0, 40);

  // Without "Commit merge immediately" the merge waits in the index.
  ASSERT_TRUE(run(repo, merge_commit_lines({picked}, picked.hash, false)).ok);
  EXPECT_TRUE(std::filesystem::exists(repo.sub(".git/MERGE_HEAD")));
  EXPECT_EQ(porcelain(repo), "A  t.txt|");
  repo.git({"merge", "--abort"});

  ASSERT_TRUE(run(repo, merge_into_current_lines("topic")).ok);
  EXPECT_EQ(repo.git({"rev-list", "--count", "--merges", "HEAD"}).out, "1\n");
  EXPECT_EQ(porcelain(repo), "");
}

TEST(ActionsInGit, TagCreateAndDelete) {
  ScratchRepo repo;
  repo.commit_file("a.txt", "a\n", "base");
  ASSERT_TRUE(run(repo, create_tag_lines("v1.0")).ok);
  EXPECT_EQ(repo.git({"tag", "--list"}).out, "v1.0\n");
  EXPECT_EQ(repo.git({"rev-parse", "v1.0"}).out, repo.git({"rev-parse", "HEAD"}).out);
  ASSERT_TRUE(run(repo, delete_tag_lines("v1.0")).ok);
  EXPECT_EQ(repo.git({"tag", "--list"}).out, "");
}

TEST(ActionsInGit, DiscardAllStopsAtAFailedReset) {
  ScratchRepo repo;
  repo.commit_file("a.txt", "a\n", "base");
  repo.write("a.txt", "changed\n");
  repo.write("u.txt", "untracked\n");
  ASSERT_TRUE(run(repo, discard_all_lines()).ok);
  EXPECT_EQ(porcelain(repo), "");

  // A held index lock makes "reset" fail; "clean" must then not delete anything.
  repo.write("u.txt", "untracked\n");
  repo.write(".git/index.lock", "");
  EXPECT_FALSE(run(repo, discard_all_lines()).ok);
  EXPECT_TRUE(std::filesystem::exists(repo.sub("u.txt")));
}

}  // namespace
}  // namespace tolvan
