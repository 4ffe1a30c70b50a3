// Every action touches exactly what the user named: the window is driven as the
// user drives it (row presses, stage boxes, menu items, dialog OK, side-panel
// double presses) over scratch repositories made with real git, its jobs are run
// by real git, and the outcome is read back from git's own state.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/draw/drawing_helpers.h"
#include "app/input/context_menu.h"
#include "app/input/dialogs.h"
#include "app/input/file_status_press.h"
#include "app/input/mouse_input.h"
#include "app/input/ref_navigation.h"
#include "app/layout/file_status_layout.h"
#include "app/layout/git_window_metrics.h"
#include "app/layout/history_table_layout.h"
#include "app/layout/main_layout.h"
#include "app/layout/scrollbars.h"
#include "app/layout/side_panel_rows.h"
#include "app/layout/toolbar_buttons.h"
#include "app/window_harness.h"
#include "app/worker_results.h"
#include "field/text_field.h"
#include "git/classify.h"
#include "git/jobs.h"
#include "git/refresh.h"
#include "platform/launch/recording_launch.h"
#include "platform/process.h"
#include "support/files.h"
#include "support/fixed_fonts.h"

namespace tolvan {
namespace {

using testing::read_file;
using testing::ScratchRepo;
using testing::WindowHarness;

// "XY path|" per entry, git's order, untracked and ignored files included.
std::string porcelain(const ScratchRepo& repo, bool ignored = false) {
  std::vector<std::string> args = {"status", "--porcelain=v1", "-z", "-uall"};
  if (ignored) args.push_back("--ignored");
  std::string out = repo.git(args).out;
  std::replace(out.begin(), out.end(), '\0', '|');
  return out;
}

// The Git window on one scratch repository, showing File Status.
struct RepoWindow {
  ScratchRepo repo;
  WindowHarness h{true};
  RecordingLauncher launcher;
  TextField input{testing::kMetrics, "JetBrains Mono"};
  std::uint64_t sequence = 1000;

  RepoWindow() {
    h.w.surface_width = 1000;
    h.w.surface_height = 700;
  }

  GitWindowState& w() { return h.w; }
  RepoView& view() { return h.w.view; }

  void open() {
    h.add_tabs({repo.path()});
    h.jobs.jobs.clear();
    h.jobs.refreshes.clear();
    refresh();
    // The first snapshot shows the current branch's commit in History.
    view().view_mode = ViewMode::FileStatus;
  }

  // What the refresh thread would post for the repository, applied, and the diff
  // it asks for loaded.
  void refresh() {
    const RefreshResults results =
        refresh_fan_out(repo.path(), log_arguments(true), repo.path() + "/.gitmodules");
    apply_job_result(
        h.w, GitEvent{GitEvent::RepoLoaded{repo.path(), assemble_snapshot(results), ++sequence}});
    h.finish_diffs();
  }

  // Runs the jobs the window started with real git, as the worker would, and
  // applies their results and the refresh that follows.
  std::vector<GitOutcome> run_jobs() {
    std::vector<GitOutcome> outcomes;
    for (const testing::StartedJob& job : h.jobs.jobs) {
      outcomes.push_back(run_command_list(job.folder, job.lines));
      handle_git_event(h.w, GitEvent{GitEvent::GitDone{job.folder, outcomes.back(), job.job_id}});
    }
    h.jobs.jobs.clear();
    refresh();
    return outcomes;
  }

  std::vector<std::string> list(bool staged) { return status_list_paths(view().status, staged); }

  std::size_t row_of(bool staged, const std::string& path) {
    const std::vector<std::string> paths = list(staged);
    const auto it = std::find(paths.begin(), paths.end(), path);
    EXPECT_NE(it, paths.end()) << "no row for " << path;
    return static_cast<std::size_t>(it - paths.begin());
  }

  LayoutRect list_rect(bool staged) {
    const FileStatusLayout l = layout_file_status(h.w);
    return staged ? l.staged_list : l.unstaged_list;
  }
  float scroll(bool staged) { return staged ? view().staged_scroll : view().unstaged_scroll; }

  void point_at_row(bool staged, std::size_t row) {
    const LayoutRect r = list_rect(staged);
    h.w.pointer_x = r.x + 30 * h.w.scale;
    h.w.pointer_y = r.y + (static_cast<float>(row) + 0.5f) * kGitMetrics.row_height * h.w.scale -
                    scroll(staged);
  }

  // A left press on the row (its label, not its box), and its diff as the worker
  // loads it.
  void press_row(bool staged, const std::string& path) {
    point_at_row(staged, row_of(staged, path));
    click_file_status(h.w, false, {});
    h.finish_diffs();
  }

  // A press on the row's stage ("+") or unstage ("−") box.
  void press_box(bool staged, const std::string& path) {
    const LayoutRect box =
        file_row_box(list_rect(staged), scroll(staged), row_of(staged, path), h.w.scale);
    h.w.pointer_x = box.x + box.w / 2;
    h.w.pointer_y = box.y + box.h / 2;
    click_file_status(h.w, false, {});
  }

  MenuTools tools() { return {launcher, {input, testing::fixed_fonts()}}; }

  // Presses the item labelled `label` of the open context menu.
  void press_menu_item(const std::string& label) {
    ASSERT_TRUE(view().context_menu);
    const std::vector<ContextMenuItem>& items = *view().context_menu;
    const auto it = std::find_if(items.begin(), items.end(),
                                 [&](const ContextMenuItem& i) { return i.label == label; });
    ASSERT_NE(it, items.end()) << "no menu item " << label;
    const auto index = static_cast<float>(it - items.begin());
    h.w.pointer_x = view().menu_origin[0] + 10;
    h.w.pointer_y = view().menu_origin[1] + (index + 0.5f) * kMenuRowHeight * h.w.scale;
    click_context_menu(h.w, tools());
  }

  // A right press on a file row, then the menu's item.
  void file_menu(bool staged, const std::string& path, const std::string& label) {
    point_at_row(staged, row_of(staged, path));
    open_context_menu(h.w);
    press_menu_item(label);
  }

  // The side-panel row standing for `selection`, pressed (once or twice).
  void press_side_row(const SideSelection& selection, bool double_press) {
    const std::vector<SidePanelRow> rows = build_side_panel_rows(h.w);
    const std::optional<std::size_t> row = selected_side_row(rows, selection);
    ASSERT_TRUE(row) << "no side-panel row for " << selection.name;
    const float y = main_layout_rects(h.w).side_list.y +
                    (static_cast<float>(*row) + 0.5f) * kGitMetrics.row_height * h.w.scale -
                    view().side_scroll;
    h.w.pointer_x = 20;
    h.w.pointer_y = y;
    click_side_panel(h.w, y, double_press);
  }

  void side_menu(const SideSelection& selection, const std::string& label) {
    const std::vector<SidePanelRow> rows = build_side_panel_rows(h.w);
    const std::optional<std::size_t> row = selected_side_row(rows, selection);
    ASSERT_TRUE(row) << "no side-panel row for " << selection.name;
    h.w.pointer_x = 20;
    h.w.pointer_y = main_layout_rects(h.w).side_list.y +
                    (static_cast<float>(*row) + 0.5f) * kGitMetrics.row_height * h.w.scale -
                    view().side_scroll;
    open_context_menu(h.w);
    press_menu_item(label);
  }

  void ok() { confirm_dialog(h.w, input); }
};

// Discard from the Unstaged list changes only the work tree: a staged change of
// the same file stays staged and is what the file holds afterwards; an added file
// keeps its staged content; an untracked file is deleted.
TEST(ExactActions, DiscardFromTheUnstagedListKeepsStagedWork) {
  RepoWindow r;
  r.repo.commit_file("f.txt", "base\n", "base");
  r.repo.write("f.txt", "staged\n");
  r.repo.write("a.txt", "added\n");
  r.repo.git({"add", "--", "f.txt", "a.txt"});
  r.repo.write("f.txt", "staged\nand more\n");
  r.repo.write("a.txt", "added\nand more\n");
  r.repo.write("u.txt", "untracked\n");
  r.open();
  ASSERT_EQ(r.list(false), (std::vector<std::string>{"a.txt", "f.txt", "u.txt"}));

  r.press_row(false, "a.txt");
  r.w().modifiers = Modifiers::kControl;
  r.press_row(false, "f.txt");
  r.press_row(false, "u.txt");
  r.w().modifiers = 0;
  r.file_menu(false, "f.txt", "Discard changes");
  ASSERT_TRUE(r.view().dialog);
  r.ok();
  for (const GitOutcome& o : r.run_jobs()) EXPECT_TRUE(o.ok) << o.message;

  EXPECT_EQ(porcelain(r.repo), "A  a.txt|M  f.txt|");
  EXPECT_EQ(read_file(r.repo.sub("f.txt")), "staged\n");
  EXPECT_EQ(read_file(r.repo.sub("a.txt")), "added\n");
  EXPECT_FALSE(std::filesystem::exists(r.repo.sub("u.txt")));
}

// A conflicted file has no one version in the index: its discard from the
// Unstaged list takes HEAD's and ends the conflict for that file.
TEST(ExactActions, DiscardOfAConflictedFileTakesHeadsVersion) {
  RepoWindow r;
  r.repo.commit_file("f.txt", "base\n", "base");
  r.repo.git({"checkout", "-q", "-b", "other"});
  r.repo.commit_file("f.txt", "theirs\n", "theirs");
  r.repo.git({"checkout", "-q", "main"});
  r.repo.commit_file("f.txt", "ours\n", "ours");
  EXPECT_NE(r.repo.try_git({"merge", "other"}).exit_code, 0);
  r.open();
  ASSERT_EQ(conflicted_paths(r.view().status), std::vector<std::string>{"f.txt"});
  r.file_menu(false, "f.txt", "Discard changes");
  r.ok();
  for (const GitOutcome& o : r.run_jobs()) EXPECT_TRUE(o.ok) << o.message;
  EXPECT_EQ(porcelain(r.repo), "");
  EXPECT_EQ(read_file(r.repo.sub("f.txt")), "ours\n");
}

// Names keep their bytes: two untracked files that draw alike stay two rows,
// each acting on its own file, and a name that is not UTF-8 stages.
TEST(ExactActions, NamesThatAreNotUtf8ActOnTheirOwnFile) {
  const std::string latin1 = "new\xE9.txt";
  const std::string lookalike = "new\xEF\xBF\xBD.txt";
  const std::string bad = "bad\xFF\xFE.txt";
  struct Case {
    const char* name;
    std::string path;
    bool discard;  // else stage with the row's box
    std::string after;
  };
  const Case cases[] = {
      {"discard_latin1", latin1, true, " M " + bad + "|?? " + lookalike + "|"},
      {"discard_lookalike", lookalike, true, " M " + bad + "|?? " + latin1 + "|"},
      {"stage_latin1", latin1, false, " M " + bad + "|A  " + latin1 + "|?? " + lookalike + "|"},
      {"stage_bad", bad, false, "M  " + bad + "|?? " + latin1 + "|?? " + lookalike + "|"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RepoWindow r;
    r.repo.commit_file(bad, "one\n", "base");
    r.repo.write(bad, "two\n");
    r.repo.write(latin1, "latin-1\n");
    r.repo.write(lookalike, "replacement character\n");
    r.open();
    ASSERT_EQ(r.list(false).size(), 3u);
    if (c.discard) {
      r.file_menu(false, c.path, "Discard changes");
      r.ok();
    } else {
      r.press_box(false, c.path);
    }
    for (const GitOutcome& o : r.run_jobs()) EXPECT_TRUE(o.ok) << o.message;
    // git sorts by bytes; the order of the expectations follows it.
    std::string got = porcelain(r.repo);
    EXPECT_EQ(got, c.after);
  }
}

// One name, one row: a name with a line feed or a tab draws as one escaped line,
// so the labels drawn count the rows that are pressed; pressing the box on the
// row drawn "zz" stages zz.
TEST(ExactActions, ANameWithALineFeedIsOneRow) {
  RepoWindow r;
  r.repo.commit_file("zz", "z\n", "base");
  // A submodule is what the index records as one: a gitlink at "sub\nmod", its
  // folder there and empty (not checked out), so the tree stays clean.
  const std::string head = r.repo.git({"rev-parse", "HEAD"}).out.substr(0, 40);
  r.repo.git({"update-index", "--add", "--cacheinfo", "160000," + head + ",sub\nmod"});
  r.repo.git({"commit", "-q", "-m", "gitlink"});
  std::filesystem::create_directory(r.repo.sub("sub\nmod"));
  r.repo.write("a\nb", "line feed\n");
  r.repo.write("b\tc", "tab\n");
  r.repo.write("zz", "changed\n");
  r.repo.write(".gitmodules", "[submodule \"s\"]\n\tpath = \"sub\\nmod\"\n\turl = ./x\n");
  r.open();
  const std::vector<ChangedFile> files = unstaged_entries(r.view().status);
  ASSERT_EQ(files.size(), 4u);

  // The labels as drawn: one line each, in the rows' order.
  const std::vector<TextSpan> spans = collect_panel_row_labels(files, {}, 0, 0, 200);
  Buffer buffer(testing::kMetrics);
  set_buffer_spans(buffer, testing::fixed_fonts(), spans, "JetBrains Mono");
  EXPECT_EQ(buffer.line_count(), files.size() + 1);  // the last line feed starts an empty line
  std::vector<std::string> drawn;
  for (const TextSpan& s : spans) drawn.push_back(s.text);
  EXPECT_EQ(drawn,
            (std::vector<std::string>{"M  zz\n", "?  .gitmodules\n", "?  a\\nb\n", "?  b\\tc\n"}));

  const auto zz_row =
      static_cast<std::size_t>(std::find(drawn.begin(), drawn.end(), "M  zz\n") - drawn.begin());
  const LayoutRect box = file_row_box(r.list_rect(false), 0, zz_row, r.w().scale);
  r.w().pointer_x = box.x + box.w / 2;
  r.w().pointer_y = box.y + box.h / 2;
  click_file_status(r.w(), false, {});
  r.run_jobs();
  EXPECT_EQ(r.list(true), std::vector<std::string>{"zz"});

  // The side panel: the submodule's path is one row, its label escaped.
  ASSERT_EQ(r.view().submodules, std::vector<std::string>{"sub\nmod"});
  for (const SidePanelRow& row : build_side_panel_rows(r.w())) {
    EXPECT_EQ(row.label.find('\n'), std::string::npos) << row.label;
  }
  const std::vector<SidePanelRow> rows = build_side_panel_rows(r.w());
  EXPECT_EQ(rows.back().label, "  sub\\nmod");
}

// Diff text with lone CR line ends: drawn and scrolled by the same line count,
// so the pane scrolls to its last line.
TEST(ExactActions, DiffWithLoneCarriageReturnsScrollsToItsEnd) {
  RepoWindow r;
  std::string before;
  std::string after;
  for (int i = 0; i < 60; ++i) {
    before += "line " + std::to_string(i) + "\r";
    after += "LINE " + std::to_string(i) + "\r";
  }
  r.repo.commit_file("mac.txt", before + "\n", "old mac line ends");
  r.repo.write("mac.txt", after + "\n");
  r.open();
  r.press_row(false, "mac.txt");
  const std::string& diff = r.view().diff_text;
  ASSERT_NE(diff.find("LINE 59"), std::string::npos);

  const std::size_t lines = diff_line_count(diff);
  const std::vector<TextSpan> all = collect_diff_lines(diff, 0, lines + 10, {});
  ASSERT_EQ(all.size(), lines);
  Buffer buffer(testing::kMetrics);
  set_buffer_spans(buffer, testing::fixed_fonts(), all, "JetBrains Mono");
  EXPECT_EQ(buffer.line_count(), lines + 1);
  EXPECT_GT(lines, 120u);  // both sides' 60 lines each are lines of their own

  const std::optional<DiffContentExtent> extent = diff_content_extent(r.w());
  ASSERT_TRUE(extent);
  // Every line a row, and the text's inset above and below them.
  EXPECT_FLOAT_EQ(extent->content_height, (static_cast<float>(lines) * 22 + 12) * r.w().scale);
  const std::vector<TextSpan> last = collect_diff_lines(diff, lines - 1, 1, {});
  ASSERT_EQ(last.size(), 1u);
  EXPECT_EQ(last[0].text, "LINE 59\n");
}

// A branch and a tag of the same name: the tag's actions check out the tag, the
// branch's merge merges the branch.
TEST(ExactActions, BranchAndTagOfTheSameNameActOnTheirOwnCommit) {
  struct Case {
    const char* name;
    SideSelection row;
    bool double_press;  // else the menu item
    const char* item;
    const char* check;  // what git reads afterwards
    bool want_tag;      // the tag's commit, else the branch's
  };
  const Case cases[] = {
      {"tag_double_press", {SideKind::Tag, "release"}, true, "", "HEAD", true},
      {"tag_menu_checkout", {SideKind::Tag, "release"}, false, "Checkout", "HEAD", true},
      {"branch_merge",
       {SideKind::LocalBranch, "release"},
       false,
       "Merge into current",
       "HEAD^2",
       false},
      {"branch_double_press", {SideKind::LocalBranch, "release"}, true, "", "HEAD", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RepoWindow r;
    r.repo.commit_file("a.txt", "a\n", "base");
    r.repo.git({"checkout", "-q", "-b", "release"});
    const std::string branch_commit = r.repo.commit_file("b.txt", "branch\n", "on the branch");
    r.repo.git({"checkout", "-q", "main"});
    r.repo.git({"checkout", "-q", "-b", "tagged"});
    const std::string tag_commit = r.repo.commit_file("t.txt", "tag\n", "tagged commit");
    r.repo.git({"tag", "release"});
    r.repo.git({"checkout", "-q", "main"});
    r.repo.commit_file("m.txt", "main\n", "on main");
    r.open();

    if (c.double_press) {
      r.press_side_row(c.row, false);
      // The first press already shows the row's own commit in History.
      EXPECT_EQ(r.view().history_selection, c.want_tag ? tag_commit : branch_commit);
      r.press_side_row(c.row, true);
    } else {
      r.side_menu(c.row, c.item);
    }
    for (const GitOutcome& o : r.run_jobs()) EXPECT_TRUE(o.ok) << o.message;
    const std::string got = r.repo.git({"rev-parse", "--short", c.check}).out;
    EXPECT_EQ(got, (c.want_tag ? tag_commit : branch_commit) + "\n");
  }
}

// The menu's Checkout of a remote branch names the branch on its server, and git
// makes a local branch that tracks it. When a tag has that name (and no local
// branch does) git would check out the tag instead; the branch it was asked for
// is what the user gets. A local branch of the name is checked out only when it
// tracks this remote branch; otherwise HEAD stays and the message says why.
TEST(ExactActions, CheckoutOfARemoteBranchNamedLikeATagTakesTheBranch) {
  struct Case {
    const char* name;
    bool tag;           // a tag "release" on another commit
    bool local;         // a local branch "release" on a third commit
    bool local_tracks;  // ... that tracks origin/release
    const char* head;   // the branch HEAD is on afterwards
    bool at_local;      // HEAD at the local branch's commit, else at the remote branch's
    const char* message;
  };
  const Case cases[] = {
      {"tag of the same name", true, false, false, "release", false, "done"},
      {"no tag: git's own tracking branch", false, false, false, "release", false, "done"},
      // git says how the local branch stands to the one it tracks.
      {"a local branch tracking it comes first, tag or not", true, true, true, "release", true,
       "Your branch and 'origin/release' have diverged,"},
      {"a local branch tracking nothing stays where it is", true, true, false, "main", false,
       "local branch release has no upstream"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RepoWindow r;
    r.repo.commit_file("a.txt", "a\n", "base");
    r.repo.git({"checkout", "-q", "-b", "upstream"});
    const std::string remote_commit = r.repo.commit_file("b.txt", "remote\n", "on the remote");
    r.repo.git({"checkout", "-q", "main"});
    // A remote of this repository itself whose "release" is the commit above.
    r.repo.git({"remote", "add", "origin", r.repo.path()});
    r.repo.git({"update-ref", "refs/remotes/origin/release", remote_commit});
    r.repo.git({"branch", "-q", "-D", "upstream"});
    if (c.tag) {
      r.repo.git({"checkout", "-q", "-b", "tagged"});
      r.repo.commit_file("t.txt", "tag\n", "tagged commit");
      r.repo.git({"tag", "release"});
      r.repo.git({"checkout", "-q", "main"});
    }
    std::string local_commit;
    if (c.local) {
      r.repo.git({"checkout", "-q", "-b", "release"});
      local_commit = r.repo.commit_file("l.txt", "local\n", "local release");
      r.repo.git({"checkout", "-q", "main"});
      if (c.local_tracks) r.repo.git({"branch", "-q", "-u", "origin/release", "release"});
    }
    const std::string main_commit = r.repo.commit_file("m.txt", "main\n", "on main");
    r.open();

    r.side_menu({SideKind::RemoteBranch, "origin/release"}, "Checkout");
    for (const GitOutcome& o : r.run_jobs()) EXPECT_TRUE(o.ok) << o.message;
    EXPECT_EQ(r.w().status_message, c.message);
    EXPECT_EQ(r.repo.git({"symbolic-ref", "HEAD"}).out, "refs/heads/" + std::string(c.head) + "\n");
    const std::string want_commit = std::string(c.head) == "main" ? main_commit
                                    : c.at_local                  ? local_commit
                                                                  : remote_commit;
    EXPECT_EQ(r.repo.git({"rev-parse", "--short", "HEAD"}).out, want_commit + "\n");
    if (!c.local) {
      EXPECT_EQ(r.repo.git({"config", "branch.release.merge"}).out, "refs/heads/release\n");
      EXPECT_EQ(r.repo.git({"config", "branch.release.remote"}).out, "origin\n");
    }
  }
}

// Two bare servers behind the remotes "up" and "up/stream" of the window's
// repository, each holding the given branches at the first commit, both
// fetched. "up" may hold "stream/..." branches: the very names a ref cut at its
// first "/" would wrongly pick there.
struct TwoServers {
  ScratchRepo up{true};
  ScratchRepo stream{true};

  TwoServers(const ScratchRepo& repo, const std::vector<std::string>& on_up,
             const std::vector<std::string>& on_stream) {
    repo.commit_file("a.txt", "a\n", "base");
    const auto push = [&](const ScratchRepo& server, const std::vector<std::string>& branches) {
      std::vector<std::string> args = {"push", "-q", server.path()};
      for (const std::string& b : branches) args.push_back("main:refs/heads/" + b);
      repo.git(args);
    };
    push(up, on_up);
    push(stream, on_stream);
    repo.git({"remote", "add", "up", up.path()});
    repo.git({"remote", "add", "up/stream", stream.path()});
    repo.git({"fetch", "-q", "up"});
    repo.git({"fetch", "-q", "up/stream"});
  }

  static bool has(const ScratchRepo& server, const std::string& ref) {
    return server.try_git({"rev-parse", "--verify", "--quiet", ref}).exit_code == 0;
  }
};

// Delete on a remote branch's row deletes that branch on the server of the one
// remote whose fetch refspecs produce the row. "up/stream/feature" is produced by
// both remotes (up/stream's feature, up's stream/feature): git refuses such a
// ref, and so does Delete, without touching either server.
TEST(ExactActions, DeleteOnARemoteBranchReachesTheServerOfItsRemote) {
  struct Case {
    const char* name;
    const char* row;
    const char* confirmation;  // none: refused with `message`, no dialog
    const char* message;
    const char* gone_from;  // "up" or "stream": the server that loses the branch, or none
    const char* gone;       // the ref deleted there
  };
  const Case cases[] = {
      {"two_remotes_produce_the_row", "up/stream/feature", nullptr,
       "ambiguous remote for up/stream/feature: up, up/stream", nullptr, nullptr},
      {"the_shorter_remotes_own_branch", "up/topic",
       "Delete \"topic\" on remote \"up\"? This deletes it on the server.", "done", "up",
       "refs/heads/topic"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RepoWindow r;
    TwoServers servers(r.repo, {"main", "stream/feature", "topic"}, {"main", "feature"});
    r.open();

    r.side_menu({SideKind::RemoteBranch, c.row}, "Delete");
    if (c.confirmation) {
      ASSERT_TRUE(r.view().dialog);
      EXPECT_EQ(r.view().dialog->lines, std::vector<std::string>{c.confirmation});
      r.ok();
    } else {
      EXPECT_FALSE(r.view().dialog);
      EXPECT_TRUE(r.h.jobs.jobs.empty());
    }
    for (const GitOutcome& o : r.run_jobs()) EXPECT_TRUE(o.ok) << o.message;
    EXPECT_EQ(r.w().status_message, c.message);

    for (const std::string ref : {"refs/heads/stream/feature", "refs/heads/topic"}) {
      const bool gone = c.gone_from && std::string(c.gone_from) == "up" && ref == c.gone;
      EXPECT_EQ(TwoServers::has(servers.up, ref), !gone) << ref;
    }
    for (const std::string ref : {"refs/heads/feature", "refs/heads/main"}) {
      const bool gone = c.gone_from && std::string(c.gone_from) == "stream" && ref == c.gone;
      EXPECT_EQ(TwoServers::has(servers.stream, ref), !gone) << ref;
    }
  }
}

// Checkout on a remote branch's row with no local branch of its name makes one,
// named for the branch on the server and tracking the remote branch, from the
// remote-tracking ref itself. git's own guesses fail here: "--track" names the
// branch by the ref's first "/", and the bare name matches a branch on both
// servers. A row both remotes produce is refused; a local branch of the name
// that tracks another remote branch is left alone.
TEST(ExactActions, CheckoutOfARemoteBranchTracksItUnderTheBranchsOwnName) {
  struct Case {
    const char* name;
    const char* row;
    const char* head;      // the branch HEAD is on afterwards
    const char* upstream;  // what it tracks
    const char* message;
  };
  const Case cases[] = {
      {"branch_on_both_servers", "up/shared", "shared", "up/shared", "done"},
      {"two_remotes_produce_the_row", "up/stream/shared", "main", nullptr,
       "ambiguous remote for up/stream/shared: up, up/stream"},
      // main tracks up/stream's main; up's main is another commit.
      {"local_branch_tracks_another_remote_branch", "up/main", "main", "up/stream/main",
       "local branch main tracks up/stream/main"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RepoWindow r;
    TwoServers servers(r.repo, {"main", "shared"}, {"main", "feature/x", "shared"});
    const std::string main_commit = r.repo.commit_file("m.txt", "m\n", "main moves on");
    r.repo.git({"push", "-q", "up/stream", "main"});
    r.repo.git({"fetch", "-q", "up/stream"});
    // git's own "branch -u" refuses a ref two remotes produce; the config it
    // would write is written by hand.
    r.repo.git({"config", "branch.main.remote", "up/stream"});
    r.repo.git({"config", "branch.main.merge", "refs/heads/main"});
    r.open();

    r.side_menu({SideKind::RemoteBranch, c.row}, "Checkout");
    for (const GitOutcome& o : r.run_jobs()) EXPECT_TRUE(o.ok) << o.message;
    EXPECT_EQ(r.w().status_message, c.message);
    EXPECT_EQ(r.repo.git({"symbolic-ref", "HEAD"}).out, "refs/heads/" + std::string(c.head) + "\n");
    if (std::string(c.head) == "main") {
      EXPECT_EQ(r.repo.git({"rev-parse", "--short", "HEAD"}).out, main_commit + "\n");
    }
    if (c.upstream) {
      EXPECT_EQ(r.repo.git({"rev-parse", "--abbrev-ref", "@{upstream}"}).out,
                std::string(c.upstream) + "\n");
    }
    EXPECT_EQ(r.view().current_branch, c.head);
  }
}

// A fetch refspec that stores the server's feature/* as custom/*: the row
// custom/x is the server's feature/x, which Checkout tracks under its own name
// and Delete deletes; the server's own x stays.
TEST(ExactActions, RemoteBranchOfACustomRefspecActsOnItsSource) {
  RepoWindow r;
  ScratchRepo server(true);
  r.repo.commit_file("a.txt", "a\n", "base");
  r.repo.git({"push", "-q", server.path(), "main:refs/heads/feature/x", "main:refs/heads/x"});
  r.repo.git({"remote", "add", "custom", server.path()});
  r.repo.git({"config", "remote.custom.fetch", "+refs/heads/feature/*:refs/remotes/custom/*"});
  r.repo.git({"fetch", "-q", "custom"});
  r.open();

  r.side_menu({SideKind::RemoteBranch, "custom/x"}, "Checkout");
  for (const GitOutcome& o : r.run_jobs()) EXPECT_TRUE(o.ok) << o.message;
  EXPECT_EQ(r.repo.git({"symbolic-ref", "HEAD"}).out, "refs/heads/feature/x\n");
  EXPECT_EQ(r.repo.git({"rev-parse", "--abbrev-ref", "@{upstream}"}).out, "custom/x\n");

  r.side_menu({SideKind::RemoteBranch, "custom/x"}, "Delete");
  ASSERT_TRUE(r.view().dialog);
  EXPECT_EQ(r.view().dialog->lines,
            std::vector<std::string>{
                "Delete \"feature/x\" on remote \"custom\"? This deletes it on the server."});
  r.ok();
  for (const GitOutcome& o : r.run_jobs()) EXPECT_TRUE(o.ok) << o.message;
  EXPECT_FALSE(TwoServers::has(server, "refs/heads/feature/x"));
  EXPECT_TRUE(TwoServers::has(server, "refs/heads/x"));
}

// origin/v1 is still listed after v1 went from the server, where v1 is now a tag.
// Delete names the branch, so the server's tag stays; git removes the stale row.
TEST(ExactActions, DeleteOfARemoteBranchNeverDeletesATagOfItsName) {
  RepoWindow r;
  ScratchRepo origin(true);
  r.repo.commit_file("a.txt", "a\n", "base");
  r.repo.git({"remote", "add", "origin", origin.path()});
  r.repo.git({"push", "-q", "origin", "main", "main:refs/heads/v1"});
  r.repo.git({"fetch", "-q", "origin"});
  origin.git({"branch", "-D", "v1"});
  origin.git({"tag", "v1", "main"});
  r.open();

  r.side_menu({SideKind::RemoteBranch, "origin/v1"}, "Delete");
  r.ok();
  for (const GitOutcome& o : r.run_jobs()) EXPECT_TRUE(o.ok) << o.message;
  EXPECT_TRUE(TwoServers::has(origin, "refs/tags/v1"));
  EXPECT_TRUE(TwoServers::has(origin, "refs/heads/main"));
  const auto listed = [&](const std::string& name) {
    const std::vector<BranchRef>& b = r.view().branches;
    return std::any_of(b.begin(), b.end(), [&](const BranchRef& x) { return x.name == name; });
  };
  EXPECT_FALSE(listed("origin/v1"));
  EXPECT_TRUE(listed("origin/main"));
}

// What plain git does for one stash: the command's success, the state of the
// tree and index, the stash list and the stash's content.
struct StashOutcome {
  bool ok = false;
  std::string status;
  std::string stashes;
  std::string content;
  std::string files;
  friend bool operator==(const StashOutcome&, const StashOutcome&) = default;
};

void PrintTo(const StashOutcome& o, std::ostream* os) {
  *os << "ok=" << o.ok << " status=" << o.status << " stashes=" << o.stashes << " files=" << o.files
      << "\n"
      << o.content;
}

void make_stash_fixture(const ScratchRepo& repo) {
  repo.commit_file(".gitignore", "*.log\n", "ignore logs");
  repo.commit_file("a.txt", "a\n", "base");
  repo.commit_file("s.txt", "s\n", "second");
  repo.write("a.txt", "changed\n");
  repo.write("s.txt", "staged\n");
  repo.git({"add", "--", "s.txt"});
  repo.write("s.txt", "staged\nand more\n");
  repo.write("u.txt", "untracked\n");
  repo.write("ign.log", "ignored\n");
}

StashOutcome stash_outcome(const ScratchRepo& repo, bool ok) {
  StashOutcome o;
  o.ok = ok;
  o.status = porcelain(repo, true);
  o.stashes = repo.git({"stash", "list", "--format=%gs"}).out;
  if (!o.stashes.empty()) {
    o.content = repo.git({"stash", "show", "-p", "--include-untracked", "stash@{0}"}).out;
  }
  for (const char* f : {"a.txt", "s.txt", "u.txt", "ign.log"}) {
    o.files += std::string(f) + "=" + read_file(repo.sub(f)) + ";";
  }
  return o;
}

// Every combination of the Stash dialog's boxes, through the dialog's OK, does
// what plain git does with the same options (no literal pathspecs, no "--").
TEST(ExactActions, StashDialogMatchesPlainGitForEveryOptionCombination) {
  const char* const flags[] = {"--include-untracked", "--all", "--keep-index", "--staged"};
  for (unsigned bits = 0; bits < 16; ++bits) {
    SCOPED_TRACE("options " + std::to_string(bits));
    RepoWindow r;
    make_stash_fixture(r.repo);
    r.open();
    open_toolbar_dialog(r.w(), ToolbarAction::Stash, {r.input, testing::fixed_fonts()});
    for (std::size_t i = 0; i < 4; ++i) {
      if (bits & (1u << i)) toggle_dialog_option(r.w(), i);
    }
    r.input.set_text(testing::fixed_fonts(), "wip");
    r.ok();
    const std::vector<GitOutcome> outcomes = r.run_jobs();
    ASSERT_EQ(outcomes.size(), 1u);
    const StashOutcome ours = stash_outcome(r.repo, outcomes[0].ok);

    ScratchRepo plain;
    make_stash_fixture(plain);
    ProcessSpec launch;
    launch.program = "git";
    launch.args = {"-C", plain.path(), "stash", "push"};
    for (std::size_t i = 0; i < 4; ++i) {
      if (bits & (1u << i)) launch.args.push_back(flags[i]);
    }
    launch.args.push_back("-m");
    launch.args.push_back("wip");
    const ProcessResult p = run_process(launch);
    ASSERT_TRUE(p.started);
    const StashOutcome theirs = stash_outcome(plain, p.exit_code == 0);
    EXPECT_EQ(ours, theirs);
  }
}

// A staged rename is one entry with both paths: its diff is the rename, its
// unstage box unstages both ends, Discard from the Staged list brings the old
// file back and removes the new one, and a rename in the Unstaged list stages
// both ends.
TEST(ExactActions, RenamesActOnBothPaths) {
  const std::string content = "a file long enough\nfor rename detection\nto see it\n";
  struct Case {
    const char* name;
    bool staged_rename;  // else a work-tree rename (the new name added with -N)
    const char* action;
    std::string after;
  };
  const Case cases[] = {
      {"diff", true, "diff", "R  old.txt -> new.txt"},
      {"unstage_box", true, "unstage", " D old.txt|?? new.txt|"},
      {"discard_staged", true, "discard", ""},
      {"stage_box", false, "stage", "R  new.txt|old.txt|"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RepoWindow r;
    r.repo.commit_file("old.txt", content, "base");
    r.repo.git({"mv", "--", "old.txt", "new.txt"});
    if (!c.staged_rename) {
      r.repo.git({"reset", "-q", "--", "old.txt", "new.txt"});
      r.repo.git({"add", "-N", "--", "new.txt"});
    }
    r.open();
    const std::string action = c.action;
    if (action == "diff") {
      r.press_row(true, "new.txt");
      EXPECT_NE(r.view().diff_text.find("rename from old.txt\nrename to new.txt\n"),
                std::string::npos)
          << r.view().diff_text;
      continue;
    }
    if (action == "unstage") r.press_box(true, "new.txt");
    if (action == "stage") r.press_box(false, "new.txt");
    if (action == "discard") {
      r.file_menu(true, "new.txt", "Discard changes");
      r.ok();
    }
    for (const GitOutcome& o : r.run_jobs()) EXPECT_TRUE(o.ok) << o.message;
    std::string got = r.repo.git({"status", "--porcelain=v1", "-z", "-uall"}).out;
    std::replace(got.begin(), got.end(), '\0', '|');
    EXPECT_EQ(got, c.after);
    if (action == "discard") {
      EXPECT_EQ(read_file(r.repo.sub("old.txt")), content);
      EXPECT_FALSE(std::filesystem::exists(r.repo.sub("new.txt")));
    }
  }
}

// The server has a commit that the last fetch did not see, so nothing shows as
// behind; Pull still brings it in.
TEST(ExactActions, PullBringsInWhatTheLastFetchDidNotSee) {
  RepoWindow r;
  ScratchRepo server;
  server.commit_file("a.txt", "a\n", "base");
  r.repo.git({"remote", "add", "origin", server.path()});
  r.repo.git({"fetch", "-q", "origin"});
  r.repo.git({"checkout", "-q", "-B", "main", "--track", "origin/main"});
  const std::string news = server.commit_file("a.txt", "b\n", "news on the server");
  r.open();
  ASSERT_EQ(r.view().upstream, "origin/main");
  ASSERT_EQ(r.view().behind, 0u);

  std::size_t pull = 0;
  while (kToolbarButtons[pull].action != ToolbarAction::Pull) ++pull;
  const LayoutRect button = toolbar_slot_rect(r.w(), pull);
  r.w().pointer_x = button.x + button.w / 2;
  r.w().pointer_y = button.y + button.h / 2;
  TextField commit_field{testing::kMetrics, "JetBrains Mono"};
  handle_mouse_down(r.w(), false, {commit_field, r.input, testing::fixed_fonts(), r.launcher});
  const std::vector<GitOutcome> outcomes = r.run_jobs();
  ASSERT_EQ(outcomes.size(), 1u);
  EXPECT_TRUE(outcomes[0].ok) << outcomes[0].message;
  EXPECT_EQ(r.repo.head_short(), news);
}

// The History selection is a commit, not a row. A commit made outside moves the
// selected commit's row down: the highlight moves with it, and a double press
// there checks out that commit. The Merge picker's pick follows its commit the
// same way. A commit no longer loaded is selected nowhere.
TEST(ExactActions, TheHistorySelectionStaysOnItsCommitAcrossRefreshes) {
  struct Case {
    const char* name;
    const char* act;  // "checkout", "merge" or "gone"
  };
  const Case cases[] = {
      {"double_press_checks_out_the_selected_commit", "checkout"},
      {"merge_takes_the_picked_commit", "merge"},
      {"a_commit_no_longer_loaded_is_not_selected", "gone"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RepoWindow r;
    r.repo.commit_file("a.txt", "a\n", "base");
    r.repo.git({"checkout", "-q", "-b", "topic"});
    const std::string topic = r.repo.commit_file("t.txt", "t\n", "on topic");
    r.repo.git({"checkout", "-q", "main"});
    r.repo.commit_file("m.txt", "1\n", "on main");
    r.open();
    r.view().view_mode = ViewMode::History;
    ASSERT_EQ(r.view().commits.size(), 3u);
    ASSERT_EQ(r.view().commits[1].hash, topic);  // newest first: main, topic, base

    const std::string act = c.act;
    const auto row_y = [&](std::size_t row) {
      const std::optional<HistoryTableLayout> table = history_table_geometry(r.w());
      const float s = r.w().scale;
      return history_rows_top(*table, s) +
             (static_cast<float>(row) + 0.5f) * kGitMetrics.row_height * s - table->scroll;
    };
    if (act == "merge") {
      open_toolbar_dialog(r.w(), ToolbarAction::Merge, {r.input, testing::fixed_fonts()});
      pick_commit_row(r.w(), 1);
    } else {
      click_history_table(r.w(), row_y(1), false);
    }
    if (act == "gone") {
      r.repo.git({"branch", "-q", "-D", "topic"});
    } else {
      r.repo.commit_file("m.txt", "2\n", "made outside");
    }
    r.refresh();

    // Where the window draws the highlight.
    const std::optional<HistoryTableLayout> table = history_table_geometry(r.w());
    ASSERT_TRUE(table);
    if (act == "gone") {
      EXPECT_FALSE(table->selected_row);
      continue;
    }
    ASSERT_TRUE(table->selected_row);
    EXPECT_EQ(r.view().commits.at(*table->selected_row).hash, topic);
    if (act == "merge") {
      r.ok();
    } else {
      click_history_table(r.w(), row_y(*table->selected_row), false);
      click_history_table(r.w(), row_y(*table->selected_row), true);
    }
    for (const GitOutcome& o : r.run_jobs()) EXPECT_TRUE(o.ok) << o.message;
    const std::string checked =
        r.repo.git({"rev-parse", "--short", act == "merge" ? "HEAD^2" : "HEAD"}).out;
    EXPECT_EQ(checked, topic + "\n");
  }
}

// "Amend last commit" acts once: ticked, Commit rewords the last commit; the
// next Commit, with new work staged, makes a commit of its own instead of
// folding the work into the reworded one and replacing its message.
TEST(ExactActions, AmendActsOnce) {
  RepoWindow r;
  r.repo.commit_file("a.txt", "a\n", "base");
  r.repo.commit_file("a.txt", "b\n", "tyop");
  r.open();
  const auto press = [&](const LayoutRect& target) {
    r.w().pointer_x = target.x + 2 * r.w().scale;
    r.w().pointer_y = target.y + 2 * r.w().scale;
    click_file_status(r.w(), false, {});
  };
  press(layout_file_status(r.w()).amend_box);
  ASSERT_TRUE(r.view().amend);
  r.h.field.value = "typo fixed";
  press(layout_file_status(r.w()).commit_button);
  for (const GitOutcome& o : r.run_jobs()) EXPECT_TRUE(o.ok) << o.message;
  EXPECT_FALSE(r.view().amend);

  r.repo.write("a.txt", "c\n");
  r.refresh();
  r.press_box(false, "a.txt");
  for (const GitOutcome& o : r.run_jobs()) EXPECT_TRUE(o.ok) << o.message;
  r.h.field.value = "more work";
  press(layout_file_status(r.w()).commit_button);
  for (const GitOutcome& o : r.run_jobs()) EXPECT_TRUE(o.ok) << o.message;
  EXPECT_EQ(r.repo.git({"log", "--format=%s"}).out, "more work\ntypo fixed\nbase\n");
  EXPECT_EQ(r.repo.git({"show", "HEAD~1:a.txt"}).out, "b\n");
}

// Before the first commit every way to unstage takes the file out of the index
// and leaves the other staged file alone (git's "restore --staged" cannot: it
// needs HEAD). When the first commit is made outside after the refresh, the same
// press still unstages: the file goes back to that commit's version.
TEST(ExactActions, UnstageBeforeTheFirstCommit) {
  struct Case {
    const char* name;
    const char* how;  // the row's box, "Unstage Selected" or the menu's Unstage
    bool first_commit_outside;
    std::string after;
  };
  const Case cases[] = {
      {"box", "box", false, "A  b.txt|?? a.txt|"},
      {"unstage_selected", "selected", false, "A  b.txt|?? a.txt|"},
      {"menu", "menu", false, "A  b.txt|?? a.txt|"},
      {"box_after_a_first_commit_outside", "box", true, " M a.txt|"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RepoWindow r;
    r.repo.write("a.txt", "a\n");
    r.repo.write("b.txt", "b\n");
    r.repo.git({"add", "--", "a.txt", "b.txt"});
    r.open();
    ASSERT_TRUE(r.view().commits.empty());
    ASSERT_EQ(r.list(true), (std::vector<std::string>{"a.txt", "b.txt"}));
    if (c.first_commit_outside) {
      r.repo.git({"commit", "-q", "-m", "first"});
      r.repo.write("a.txt", "a changed\n");
      r.repo.git({"add", "--", "a.txt"});
    }
    const std::string how = c.how;
    if (how == "box") r.press_box(true, "a.txt");
    if (how == "selected") {
      r.press_row(true, "a.txt");
      const LayoutRect button = *layout_file_status(r.w()).unstage_selected_button;
      r.w().pointer_x = button.x + button.w / 2;
      r.w().pointer_y = button.y + button.h / 2;
      click_file_status(r.w(), false, {});
    }
    if (how == "menu") r.file_menu(true, "a.txt", "Unstage");
    const std::vector<GitOutcome> outcomes = r.run_jobs();
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_TRUE(outcomes[0].ok) << outcomes[0].message;
    EXPECT_EQ(porcelain(r.repo), c.after);
  }
}

// A status that git cannot read is no clean tree: git's message is shown and the
// lists stay as they were.
TEST(ExactActions, AFailedStatusKeepsTheListsAndSaysWhy) {
  RepoWindow r;
  r.repo.commit_file("f.txt", "one\n", "base");
  r.repo.write("f.txt", "two\n");
  r.repo.write("n.txt", "new\n");
  r.open();
  const std::vector<StatusEntry> before = r.view().status;
  ASSERT_EQ(before.size(), 2u);

  std::ofstream(r.repo.sub(".git/index"), std::ios::binary | std::ios::trunc) << "DIRC";
  r.refresh();
  EXPECT_EQ(r.view().status, before);
  ASSERT_TRUE(r.w().status_message);
  EXPECT_NE(r.w().status_message->find("index file smaller than expected"), std::string::npos)
      << *r.w().status_message;
}

// After a discard empties the selection, the same file coming back and pressed
// shows its new diff, not the one from before the discard.
TEST(ExactActions, AFileBackAfterDiscardShowsItsNewDiff) {
  RepoWindow r;
  r.repo.commit_file("f.txt", "base\n", "base");
  r.repo.write("f.txt", "first change\n");
  r.open();
  r.press_row(false, "f.txt");
  ASSERT_NE(r.view().diff_text.find("+first change"), std::string::npos);

  r.file_menu(false, "f.txt", "Discard changes");
  r.ok();
  r.run_jobs();
  EXPECT_TRUE(r.list(false).empty());
  EXPECT_FALSE(r.view().file_selection);

  r.repo.write("f.txt", "second change\n");
  r.refresh();
  r.press_row(false, "f.txt");
  EXPECT_NE(r.view().diff_text.find("+second change"), std::string::npos) << r.view().diff_text;
}

}  // namespace
}  // namespace tolvan
