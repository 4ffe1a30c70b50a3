// The command lines of the Git window's actions: exact argument lists per group of
// actions, the conditions that run nothing or show a message instead, names that
// git would read as options, and the follow-up of merges and stash applies.
#include "app/actions/action_lines.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace tolvan {

// Readable failures: each line in brackets, then the message.
void PrintTo(const ActionLines& a, std::ostream* os) {
  // gtest finds this through ActionLines' namespace when an EXPECT_EQ on it fails. Lines
  // {{"fetch", "--all"}} print as "[ 'fetch' '--all' ] ".
  for (const auto& line : a.lines) {
    *os << "[";
    for (const auto& arg : line) *os << " '" << arg << "'";
    *os << " ] ";
  }
  // The message and the conflicts flag are printed only when set, so kNothing prints as nothing at
  // all.
  if (a.message) *os << "message '" << *a.message << "' ";
  if (a.expect_conflicts) *os << "expect_conflicts";
}

namespace {

// A table row: got is computed when the table is built, want is the expected value, and name tells
// the rows apart in failures.
struct Case {
  const char* name;
  ActionLines got;
  ActionLines want;
};

// Builds an expected result that carries no message. Conflicts default to false, and only the
// merge and stash-apply rows pass true.
ActionLines lines(std::vector<CommandLine> l, bool conflicts = false) {
  ActionLines a;
  a.lines = std::move(l);
  a.expect_conflicts = conflicts;
  return a;
}

// Builds an expected refusal: no lines, and expect_conflicts left false, so a refused merge
// expects no conflicts either.
ActionLines message(std::string m) {
  ActionLines a;
  a.message = std::move(m);
  return a;
}

// A value-initialised result with no lines, no message and no conflicts: the action runs nothing
// and says nothing.
const ActionLines kNothing{};

// Each row is compared on its own. SCOPED_TRACE adds the row's name to any failure, and EXPECT_EQ
// does not stop the loop, so every failing row of a table is reported in one run.
void check(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.got, c.want);
  }
}

// Only the hash and refs are set; the tests below match commits by hash and branches by ref name.
CommitEntry commit(std::string hash, std::vector<std::string> refs) {
  CommitEntry c;
  c.hash = std::move(hash);
  c.refs = std::move(refs);
  return c;
}

// Empty names, a rename to the same name and a rename without an old name all expect nothing to
// run. Only the stash apply expects conflicts.
TEST(ActionLines, ToolbarAndDialogActions) {
  check({
      {"fetch", fetch_lines(), lines({{"fetch", "--all"}})},
      {"pull", pull_lines(), lines({{"pull"}})},
      {"branch", create_branch_lines("feature/a b"), lines({{"checkout", "-b", "feature/a b"}})},
      {"branch_empty", create_branch_lines(""), kNothing},
      {"tag", create_tag_lines("v1.0"), lines({{"tag", "v1.0"}})},
      {"tag_empty", create_tag_lines(""), kNothing},
      {"apply_stash", apply_stash_lines("stash@{1}"),
       lines({{"stash", "apply", "stash@{1}"}}, true)},
      {"apply_stash_without_reference", apply_stash_lines(std::nullopt), kNothing},
      {"discard_all", discard_all_lines(), lines({{"reset", "--hard"}, {"clean", "-fd"}})},
      {"rename", rename_branch_lines("old", "new"), lines({{"branch", "-m", "old", "new"}})},
      {"rename_to_same", rename_branch_lines("old", "old"), kNothing},
      {"rename_to_empty", rename_branch_lines("old", ""), kNothing},
      {"rename_without_old", rename_branch_lines(std::nullopt, "new"), kNothing},
  });
}

// StashOptions takes four flags by position. The rows show their order: include untracked, ignored
// (--all), keep index, staged. E.g. {false, true, false, true} gives --all --staged. Options come
// before -m, and "-- ." always ends the line.
TEST(ActionLines, StashTakesTheTickedOptionsInTheDialogsOrder) {
  check({
      {"plain", stash_push_lines({}, ""), lines({{"stash", "push", "--", "."}})},
      {"message_only", stash_push_lines({}, "wip: parser"),
       lines({{"stash", "push", "-m", "wip: parser", "--", "."}})},
      {"every_box_and_message", stash_push_lines({true, true, true, true}, "all of it"),
       lines({{"stash", "push", "--include-untracked", "--all", "--keep-index", "--staged", "-m",
               "all of it", "--", "."}})},
      {"ignored_and_staged", stash_push_lines({false, true, false, true}, ""),
       lines({{"stash", "push", "--all", "--staged", "--", "."}})},
      {"keep_index", stash_push_lines({false, false, true, false}, ""),
       lines({{"stash", "push", "--keep-index", "--", "."}})},
      // "-m" consumes its argument, so a message may begin with "-".
      {"message_like_an_option", stash_push_lines({}, "--all"),
       lines({{"stash", "push", "-m", "--all", "--", "."}})},
  });
}

// The expected outcomes differ by case. Empty history gives one message, and history without a
// pick gives another. A pick whose hash is absent from history gives kNothing. Every merge that
// runs expects conflicts.
TEST(ActionLines, MergeNeedsHistoryAndAPickedCommit) {
  // ccc333 is in neither entry, which makes the picked-no-longer-loaded row.
  const std::vector<CommitEntry> history = {commit("aaa111", {}), commit("bbb222", {"main"})};
  check({
      {"commit_immediately", merge_commit_lines(history, "bbb222", true),
       lines({{"merge", "bbb222"}}, true)},
      {"no_commit", merge_commit_lines(history, "aaa111", false),
       lines({{"merge", "--no-commit", "aaa111"}}, true)},
      {"no_history", merge_commit_lines({}, std::nullopt, true),
       message("no history to merge from")},
      {"nothing_picked", merge_commit_lines(history, std::nullopt, true),
       message("pick a commit to merge")},
      {"picked_no_longer_loaded", merge_commit_lines(history, "ccc333", true), kNothing},
      {"into_current", merge_into_current_lines("feature", {"v1"}),
       lines({{"merge", "feature"}}, true)},
      // A tag of the same name would win in git; the branch is named in full.
      {"into_current_shared_with_a_tag", merge_into_current_lines("release", {"v1", "release"}),
       lines({{"merge", "refs/heads/release"}}, true)},
      {"tag_checkout", checkout_tag_lines("release"),
       lines({{"checkout", "refs/tags/release", "--"}})},
      {"tag_checkout_like_an_option", checkout_tag_lines("-x"), message("invalid name: -x")},
  });
}

// Staging reads only a selection whose last flag is false, and unstaging only one whose flag is
// true. Every path list follows "--", so "-x" stays a path.
TEST(ActionLines, FilesAreStagedAndUnstagedOnlyFromTheirOwnList) {
  // The fourth value is false for the unstaged list and true for the staged one; the rows expect
  // each action to take only its own kind.
  const FileSelection unstaged{{"b.txt", "a b.txt"}, "b.txt", 0, false};
  // Each entry is a path, two status characters and an optional old path. Staging c.txt names only
  // c.txt, while unstaging it names "old c.txt" too.
  const FileSelection staged{{"c.txt"}, "c.txt", 0, true};
  // A staged rename with a further change in the work tree.
  const std::vector<StatusEntry> status = {{"c.txt", U'R', U'M', "old c.txt"},
                                           {"b.txt", U' ', U'M'}};
  // The last argument of the unstage calls chooses the form: true gives "restore --staged", false
  // gives "reset -q". Both name the paths after "--".
  check({
      {"stage_all", stage_all_lines(), lines({{"add", "-A"}})},
      {"stage_one", stage_paths_lines({"dir/x.txt"}, status), lines({{"add", "--", "dir/x.txt"}})},
      {"stage_selected", stage_selected_lines(unstaged, status),
       lines({{"add", "--", "b.txt", "a b.txt"}})},
      // The work-tree change of a renamed file is only its own.
      {"stage_renamed_files_change", stage_paths_lines({"c.txt"}, status),
       lines({{"add", "--", "c.txt"}})},
      {"stage_selected_from_staged_list", stage_selected_lines(staged, status), kNothing},
      {"stage_without_selection", stage_selected_lines(std::nullopt, status), kNothing},
      {"unstage_all", unstage_all_lines(), lines({{"reset"}})},
      {"unstage_one", unstage_paths_lines({"-x"}, status, true),
       lines({{"restore", "--staged", "--", "-x"}})},
      {"unstage_selected_rename_names_both_ends", unstage_selected_lines(staged, status, true),
       lines({{"restore", "--staged", "--", "c.txt", "old c.txt"}})},
      {"unstage_selected_from_unstaged_list", unstage_selected_lines(unstaged, status, true),
       kNothing},
      // No commit of HEAD's on screen: "restore --staged" would need one.
      {"unstage_one_without_head", unstage_paths_lines({"-x"}, status, false),
       lines({{"reset", "-q", "--", "-x"}})},
      {"unstage_selected_without_head", unstage_selected_lines(staged, status, false),
       lines({{"reset", "-q", "--", "c.txt", "old c.txt"}})},
  });
}

// Staged and unstaged discards each take a different path through git, chosen by each file's two
// status characters.
TEST(ActionLines, DiscardFilesRestoresTrackedFilesAndRemovesNewOnes) {
  const std::vector<StatusEntry> status = {{"mod.txt", U' ', U'M'},
                                           {"new.txt", U'?', U'?'},
                                           {"added.txt", U'A', U'M'},
                                           {"staged.txt", U'M', U'M'},
                                           {"to.txt", U'R', U' ', "from.txt"},
                                           {"both.txt", U'U', U'U'}};
  // Lines are grouped by kind, not by the order of the paths given. In the staged rename row,
  // staged.txt and from.txt share one checkout from HEAD, and to.txt is then reset and cleaned. In
  // the unstaged row, new.txt comes first yet its clean runs last.
  check({
      // From the Staged list: tracked files back to HEAD, new ones removed.
      {"staged_modified", discard_files_lines({"staged.txt"}, status, true),
       lines({{"checkout", "HEAD", "--", "staged.txt"}})},
      {"staged_added", discard_files_lines({"added.txt"}, status, true),
       lines({{"reset", "-q", "--", "added.txt"}, {"clean", "-fq", "--", "added.txt"}})},
      {"staged_rename_restores_the_old_and_removes_the_new",
       discard_files_lines({"to.txt", "staged.txt"}, status, true),
       lines({{"checkout", "HEAD", "--", "staged.txt", "from.txt"},
              {"reset", "-q", "--", "to.txt"},
              {"clean", "-fq", "--", "to.txt"}})},
      // From the Unstaged list: only the work tree, from the index; untracked
      // files deleted.
      {"unstaged_modified_and_untracked",
       discard_files_lines({"new.txt", "mod.txt", "staged.txt"}, status, false),
       lines({{"checkout", "--", "mod.txt", "staged.txt"}, {"clean", "-fq", "--", "new.txt"}})},
      {"unstaged_added_file_keeps_its_staged_content",
       discard_files_lines({"added.txt"}, status, false), lines({{"checkout", "--", "added.txt"}})},
      {"unstaged_only_untracked", discard_files_lines({"new.txt"}, status, false),
       lines({{"clean", "-fq", "--", "new.txt"}})},
      {"unstaged_conflict_takes_heads_version",
       discard_files_lines({"both.txt", "mod.txt"}, status, false),
       lines({{"checkout", "--", "mod.txt"}, {"checkout", "HEAD", "--", "both.txt"}})},
      {"nothing", discard_files_lines({}, status, false), kNothing},
  });
}

// The message goes verbatim after -m, newlines and a leading dash included. Only an empty message
// without amend is refused.
TEST(ActionLines, CommitMessageAndAmend) {
  check({
      {"message", commit_lines("Fix the parser\n\nDetails", false),
       lines({{"commit", "-m", "Fix the parser\n\nDetails"}})},
      {"amend_with_message", commit_lines("Better words", true),
       lines({{"commit", "--amend", "-m", "Better words"}})},
      // Amend with no message keeps the commit's own message.
      {"amend_without_message", commit_lines("", true),
       lines({{"commit", "--amend", "--no-edit"}})},
      {"empty", commit_lines("", false), message("empty commit message")},
      {"message_like_an_option", commit_lines("-v", false), lines({{"commit", "-m", "-v"}})},
  });
}

// A remote branch is always named under refs/heads/, and a remote holding a slash is passed as it
// stands. An empty remote or branch gives kNothing. A submodule takes two lines, deinit then rm,
// each with "--" before its path.
TEST(ActionLines, ConfirmedDeletions) {
  check({
      {"branch", delete_branch_lines("topic"), lines({{"branch", "-d", "topic"}})},
      // Named as a branch on the server: a tag "feature/x" there is never what goes.
      {"remote_branch", delete_remote_branch_lines("origin", "feature/x"),
       lines({{"push", "origin", "--delete", "refs/heads/feature/x"}})},
      {"remote_holding_a_slash", delete_remote_branch_lines("up/stream", "feature"),
       lines({{"push", "up/stream", "--delete", "refs/heads/feature"}})},
      {"remote_branch_without_branch", delete_remote_branch_lines("origin", ""), kNothing},
      {"remote_branch_without_remote", delete_remote_branch_lines("", "x"), kNothing},
      {"tag", delete_tag_lines("v1"), lines({{"tag", "-d", "v1"}})},
      {"stash", delete_stash_lines("stash@{0}"), lines({{"stash", "drop", "stash@{0}"}})},
      {"submodule", delete_submodule_lines("libs/sub"),
       lines({{"submodule", "deinit", "-f", "--", "libs/sub"}, {"rm", "-f", "--", "libs/sub"}})},
  });
}

// The trailing "--" makes git read the name as a revision and never as a path; the real-git test
// shows a changed file named "notes" left untouched.
TEST(ActionLines, CheckoutOfANameEndsWithDoubleDash) {
  check({
      {"local_branch", checkout_lines("main"), lines({{"checkout", "main", "--"}})},
      {"remote_branch_whole_name", checkout_lines("origin/feature"),
       lines({{"checkout", "origin/feature", "--"}})},
      {"tag", checkout_lines("v1.0"), lines({{"checkout", "v1.0", "--"}})},
  });
}

// A remote branch from the menu: a local branch of its name only when that
// branch tracks this very remote branch, otherwise nothing switches and the
// message says why; without a local branch of the name, a new one of the server
// branch's name, started from the listed ref named in full and set to track it;
// a double press detaches at that ref.
TEST(ActionLines, CheckoutOfARemoteBranchStartsFromItsRemoteTrackingRef) {
  // The third value is true for the remote entries. The fourth is the upstream ref: absent for
  // loose, a local branch for dev, and another remote for main.
  const std::vector<BranchRef> branches = {{"main", true, false, "refs/remotes/up/stream/main"},
                                           {"topic", false, false, "refs/remotes/origin/topic"},
                                           {"loose", false, false},
                                           {"dev", false, false, "refs/heads/base"},
                                           {"origin/feature/x", false, true},
                                           {"up/stream/feature/x", false, true}};
  // For ref origin/x, remote origin and branch feature/x, this builds: checkout --no-track -b
  // feature/x refs/remotes/origin/x --, then two config lines. They set branch.feature/x.remote to
  // origin and branch.feature/x.merge to refs/heads/feature/x.
  const auto tracking = [](std::string ref, std::string remote, std::string branch) {
    return lines({{"checkout", "--no-track", "-b", branch, "refs/remotes/" + ref, "--"},
                  {"config", "branch." + branch + ".remote", remote},
                  {"config", "branch." + branch + ".merge", "refs/heads/" + branch}});
  };
  // The remote and branch come as a separate pair, so the split of a listed name such as
  // up/stream/feature/x is never guessed from its slashes.
  check({
      {"new_tracking_branch",
       checkout_remote_branch_lines("origin/feature/x", {"origin", "feature/x"}, branches),
       tracking("origin/feature/x", "origin", "feature/x")},
      {"remote_holding_a_slash",
       checkout_remote_branch_lines("up/stream/feature/x", {"up/stream", "feature/x"}, branches),
       tracking("up/stream/feature/x", "up/stream", "feature/x")},
      // A refspec stores the server's feature/x as origin/x: the new branch is
      // named for the server's branch and starts from the listed ref.
      {"branch_stored_under_another_name",
       checkout_remote_branch_lines("origin/x", {"origin", "feature/x"}, {}),
       tracking("origin/x", "origin", "feature/x")},
      {"local_branch_tracking_this_ref",
       checkout_remote_branch_lines("origin/topic", {"origin", "topic"}, branches),
       lines({{"checkout", "topic", "--"}})},
      // main tracks up/stream's main: up's main is another commit, never
      // reached by switching to main.
      {"local_branch_tracking_another_ref",
       checkout_remote_branch_lines("up/main", {"up", "main"}, branches),
       message("local branch main tracks up/stream/main")},
      {"local_branch_tracking_a_local_branch",
       checkout_remote_branch_lines("origin/dev", {"origin", "dev"}, branches),
       message("local branch dev tracks base")},
      {"local_branch_without_upstream",
       checkout_remote_branch_lines("origin/loose", {"origin", "loose"}, branches),
       message("local branch loose has no upstream")},
      // A remote branch of the whole name is no local branch.
      {"remote_branch_is_not_a_local_one",
       checkout_remote_branch_lines(
           "up/stream/feature/x", {"up", "stream/feature/x"},
           {{"origin/feature/x", false, true}, {"stream/feature/x", false, true}}),
       tracking("up/stream/feature/x", "up", "stream/feature/x")},
      {"branch_read_as_option", checkout_remote_branch_lines("origin/-f", {"origin", "-f"}, {}),
       message("invalid name: -f")},
      {"remote_read_as_option",
       checkout_remote_branch_lines("x/main", {"--upload-pack=x", "main"}, {}),
       message("invalid name: --upload-pack=x")},
      {"double_press_detaches_at_the_ref", checkout_remote_ref_lines("up/stream/feature/x"),
       lines({{"checkout", "refs/remotes/up/stream/feature/x", "--"}})},
      {"double_press_name_read_as_option", checkout_remote_ref_lines("-x"),
       message("invalid name: -x")},
  });
}

// A History commit checks out its one local branch; otherwise the commit itself.
TEST(ActionLines, HistoryCommitChecksOutItsOnlyLocalBranchOrItself) {
  // main and topic are local; origin/main and origin/topic are marked remote.
  const std::vector<BranchRef> branches = {{"main", true, false},
                                           {"topic", false, false},
                                           {"origin/main", false, true},
                                           {"origin/topic", false, true}};
  // h0 has one local branch and its remote, h1 has two local branches, h2 has only a remote branch
  // and tag v1, which is not in branches, and h3 has no refs.
  const std::vector<CommitEntry> history = {
      commit("h0", {"main", "origin/main"}),
      commit("h1", {"main", "topic"}),
      commit("h2", {"origin/topic", "v1"}),
      commit("h3", {}),
  };
  // Only refs naming a local entry are kept, in the ref list's order. h1 keeps main and topic, and
  // h0 drops origin/main.
  EXPECT_EQ(local_branch_refs(history[1].refs, branches),
            (std::vector<std::string>{"main", "topic"}));
  EXPECT_EQ(local_branch_refs(history[0].refs, branches), std::vector<std::string>{"main"});
  // Exactly one local branch is checked out by name. With none or with two, the hash itself is
  // checked out, and a hash not in history runs nothing.
  check({
      {"one_local_and_its_remote", checkout_history_commit_lines(history, branches, "h0"),
       lines({{"checkout", "main", "--"}})},
      {"two_local", checkout_history_commit_lines(history, branches, "h1"),
       lines({{"checkout", "h1", "--"}})},
      {"remote_and_tag_only", checkout_history_commit_lines(history, branches, "h2"),
       lines({{"checkout", "h2", "--"}})},
      {"no_refs", checkout_history_commit_lines(history, branches, "h3"),
       lines({{"checkout", "h3", "--"}})},
      {"no_longer_loaded", checkout_history_commit_lines(history, branches, "h4"), kNothing},
  });
}

// A name that begins with "-" never reaches git, whichever action carries it.
TEST(ActionLines, NamesThatReadAsOptionsAreRefused) {
  // The commit's hash and its one ref both begin with "-". The merge row refuses the hash, and the
  // history checkout refuses the branch "-b" it would switch to.
  const std::vector<CommitEntry> history = {commit("-h", {"-b"})};
  // As the only local branch of the commit, "-b" is the name the history checkout picks, so it is
  // the one refused.
  const std::vector<BranchRef> branches = {{"-b", false, false}};
  // Each refusal reads "invalid name: " followed by the offending name. For a remote branch
  // deletion, either the remote or the branch part is refused and named.
  check({
      {"create_branch", create_branch_lines("-f"), message("invalid name: -f")},
      {"create_tag", create_tag_lines("--force"), message("invalid name: --force")},
      {"apply_stash", apply_stash_lines("-q"), message("invalid name: -q")},
      {"rename_from", rename_branch_lines("-old", "new"), message("invalid name: -old")},
      {"rename_to", rename_branch_lines("old", "-D"), message("invalid name: -D")},
      {"merge_into_current", merge_into_current_lines("--abort"), message("invalid name: --abort")},
      {"merge_commit", merge_commit_lines(history, "-h", true), message("invalid name: -h")},
      {"checkout", checkout_lines("-p"), message("invalid name: -p")},
      {"checkout_history_branch", checkout_history_commit_lines(history, branches, "-h"),
       message("invalid name: -b")},
      {"delete_branch", delete_branch_lines("-D"), message("invalid name: -D")},
      {"delete_remote", delete_remote_branch_lines("--mirror", "x"),
       message("invalid name: --mirror")},
      {"delete_remote_branch_part", delete_remote_branch_lines("origin", "-x"),
       message("invalid name: -x")},
      {"delete_tag", delete_tag_lines("-l"), message("invalid name: -l")},
      {"delete_stash", delete_stash_lines("--all"), message("invalid name: --all")},
      // A dash inside a name is ordinary.
      {"inner_dash", create_branch_lines("fix-1"), lines({{"checkout", "-b", "fix-1"}})},
  });
}

}  // namespace
}  // namespace tolvan
