// Repository tabs: opening (with git's top folder), duplicates, select, cycle,
// close, the per-tab commit draft and parked views, the window title, submodules,
// and the strip's scroll that keeps the active tab in view.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/actions/repo_tabs.h"
#include "app/session/session.h"
#include "app/window_harness.h"
#include "git/runner.h"

namespace tolvan {
namespace {

using testing::ScratchDir;
using testing::ScratchRepo;
using testing::StartedRefresh;
using testing::WindowHarness;

// What to open, relative to a fresh repository (or a plain folder).
struct OpenCase {
  const char* name;
  bool in_repository;
  std::string relative;  // appended to the folder
  bool expect_top;       // the tab's folder is the repository's top folder
};

void PrintTo(const OpenCase& c, std::ostream* os) { *os << c.name; }

class OpenRepositoryTest : public ::testing::TestWithParam<OpenCase> {};

TEST_P(OpenRepositoryTest, OpensOneTabAtGitsTopFolderAndStartsItsFirstRefresh) {
  const OpenCase& c = GetParam();
  ScratchRepo repo;
  ScratchDir plain;
  std::filesystem::create_directories(repo.sub("a/b"));
  const std::string base = c.in_repository ? repo.path() : plain.str();
  const std::string opened = base + c.relative;
  const std::string expected = c.expect_top ? repo.path() : opened;

  WindowHarness h(/*real_git=*/true);
  h.field.value = "typed before any tab";
  open_repository(h.w, opened);

  EXPECT_EQ(h.tab_folders(), std::vector<std::string>{expected});
  EXPECT_EQ(h.w.active_tab, 0u);
  EXPECT_EQ(h.w.folder, expected);
  EXPECT_FALSE(h.w.tabs[0].parked);
  EXPECT_EQ(h.window.title, "tolvan - " + std::filesystem::path(base).filename().string());
  EXPECT_EQ(h.jobs.refreshes, (std::vector<StartedRefresh>{{expected, true, 1}}));
  EXPECT_TRUE(h.w.view.refreshing);
  EXPECT_TRUE(h.w.view.first_load);
  EXPECT_EQ(h.field.value, "");  // a new tab starts with an empty message

  const Session stored = load_session(h.w.session_file);
  EXPECT_EQ(stored.tabs, std::vector<std::string>{expected});
  EXPECT_EQ(stored.active_tab, 0u);
}

INSTANTIATE_TEST_SUITE_P(Folders, OpenRepositoryTest,
                         ::testing::Values(OpenCase{"top_folder", true, "", true},
                                           OpenCase{"subfolder", true, "/a/b", true},
                                           OpenCase{"top_folder_with_trailing_slash", true, "/",
                                                    true},
                                           OpenCase{"not_a_repository", false, "", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Opening the repository of an open tab again, by any folder inside it.
// git not answering in time opens nothing and says so; the window goes on.
TEST(OpenRepository, AGitThatTakesTooLongOpensNoTab) {
  WindowHarness h;
  h.jobs.toplevel_times_out = true;
  open_repository(h.w, "/r/a");
  EXPECT_TRUE(h.w.tabs.empty());
  EXPECT_EQ(h.w.status_message, "git took too long");
  EXPECT_TRUE(h.jobs.refreshes.empty());
}

// git names a folder's repository on a worker: until it answers the window keeps
// its tabs, says what it opens and runs nothing else; the answer opens the tab.
TEST(OpenRepository, TheTabComesWithGitsAnswerAndTheWindowSaysWhatItOpens) {
  WindowHarness h;
  h.jobs.answers_at_hand = false;
  h.jobs.toplevels["/r/b/src"] = "/r/b";
  h.add_tabs({"/r/a"});
  h.finish_refreshes();
  h.field.value = "draft of a";
  const std::size_t refreshes = h.jobs.refreshes.size();
  h.draw_frame();

  open_repository(h.w, "/r/b/src");
  EXPECT_EQ(h.tab_folders(), std::vector<std::string>{"/r/a"});
  EXPECT_EQ(h.w.active_tab, 0u);
  EXPECT_EQ(h.window.title, "tolvan - a");
  EXPECT_EQ(h.jobs.lookups, (std::vector<TopLevelRequest>{{"/r/b/src", 1}}));
  EXPECT_EQ(opening_message(h.w), "Opening /r/b/src…");
  EXPECT_TRUE(h.w.redraw_pending);  // the status line shows it at once
  EXPECT_EQ(h.jobs.refreshes.size(), refreshes);
  EXPECT_EQ(load_session(h.w.session_file).tabs, std::vector<std::string>{"/r/a"});

  h.answer_lookup("/r/b/src");
  EXPECT_EQ(h.tab_folders(), (std::vector<std::string>{"/r/a", "/r/b"}));
  EXPECT_EQ(h.w.active_tab, 1u);
  EXPECT_EQ(h.window.title, "tolvan - b");
  EXPECT_FALSE(opening_message(h.w));
  EXPECT_EQ(h.jobs.refreshes.back(), (StartedRefresh{"/r/b", true, h.w.view.refresh_started}));
  EXPECT_EQ(h.w.tabs[0].parked->draft, "draft of a");
  EXPECT_EQ(load_session(h.w.session_file).tabs, (std::vector<std::string>{"/r/a", "/r/b"}));
}

// Two opens in a row: both are carried out, in the order they were asked for,
// whichever answer comes first; the last one asked for is the active tab.
TEST(OpenRepository, TwoOpensInARowMakeTheirTabsInTheOrderAsked) {
  struct Case {
    const char* name;
    std::vector<std::string> answer_order;
    std::string second;  // the second folder opened
    std::vector<std::string> tabs;
    std::size_t active;
  };
  const Case cases[] = {
      {"answers in order", {"/r/b", "/r/c"}, "/r/c", {"/r/a", "/r/b", "/r/c"}, 2},
      {"second answer first", {"/r/c", "/r/b"}, "/r/c", {"/r/a", "/r/b", "/r/c"}, 2},
      // The second names the first's repository: its tab is selected, not added.
      {"second in the first's repository", {"/r/b/deep", "/r/b"}, "/r/b/deep", {"/r/a", "/r/b"}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WindowHarness h;
    h.jobs.answers_at_hand = false;
    h.jobs.toplevels = {{"/r/b", "/r/b"}, {"/r/c", "/r/c"}, {"/r/b/deep", "/r/b"}};
    h.add_tabs({"/r/a"});
    open_repository(h.w, "/r/b");
    open_repository(h.w, c.second);
    h.answer_lookup(c.answer_order[0]);
    if (c.answer_order[0] != "/r/b") {
      // The later open waits for the earlier one.
      EXPECT_EQ(h.tab_folders(), std::vector<std::string>{"/r/a"});
      EXPECT_EQ(opening_message(h.w), "Opening /r/b…");
    }
    h.answer_lookup(c.answer_order[1]);
    EXPECT_EQ(h.tab_folders(), c.tabs);
    EXPECT_EQ(h.w.active_tab, c.active);
    EXPECT_FALSE(opening_message(h.w));
  }
}

// What an answer does, whatever asked for the open: a folder in no repository
// (or with git missing) opens as given, a late answer opens nothing and says so.
TEST(OpenRepository, AnAnswerOpensTheTopFolderOrTheFolderAsGivenOrNothing) {
  struct Case {
    const char* name;
    TopLevel answer;
    std::vector<std::string> tabs;
    std::optional<std::string> message;
  };
  const Case cases[] = {
      {"in a repository", {"/r/b"}, {"/r/a", "/r/b"}, std::nullopt},
      {"in no repository, or no git", {}, {"/r/a", "/r/b/src"}, std::nullopt},
      {"git took too long",
       std::unexpected(std::string(kGitTookTooLong)),
       {"/r/a"},
       "git took too long"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WindowHarness h;
    h.jobs.answers_at_hand = false;
    h.add_tabs({"/r/a"});
    open_repository(h.w, "/r/b/src");
    h.answer_lookup("/r/b/src", c.answer);
    EXPECT_EQ(h.tab_folders(), c.tabs);
    EXPECT_EQ(h.w.status_message, c.message);
    EXPECT_FALSE(opening_message(h.w));
  }
}

TEST(OpenRepository, SameRepositoryByAnyFolderSelectsItsTabInsteadOfAddingOne) {
  ScratchRepo a;
  ScratchRepo b;
  std::filesystem::create_directories(a.sub("deep/er"));
  for (const std::string& again : {a.path(), a.path() + "//", a.sub("deep/er")}) {
    SCOPED_TRACE(again);
    WindowHarness h(/*real_git=*/true);
    open_repository(h.w, a.path());
    open_repository(h.w, b.path());
    h.field.value = "draft of b";
    h.finish_refreshes();
    const std::size_t refreshes = h.jobs.refreshes.size();

    open_repository(h.w, again);
    EXPECT_EQ(h.tab_folders(), (std::vector<std::string>{a.path(), b.path()}));
    EXPECT_EQ(h.w.active_tab, 0u);
    EXPECT_EQ(h.jobs.refreshes.size(), refreshes + 1);  // the switch refreshes tab 0
    EXPECT_EQ(h.w.tabs[1].parked->draft, "draft of b");

    // Opening the active tab's repository again changes nothing at all.
    open_repository(h.w, again);
    EXPECT_EQ(h.w.tabs.size(), 2u);
    EXPECT_EQ(h.jobs.refreshes.size(), refreshes + 1);

    open_repository(h.w, b.path() + "/");
    EXPECT_EQ(h.w.active_tab, 1u);
    EXPECT_EQ(h.field.value, "draft of b");
  }
}

struct DuplicateCase {
  const char* name;
  PathStyle style;
  std::string first;
  std::string second;
  std::size_t tabs;
};

void PrintTo(const DuplicateCase& c, std::ostream* os) { *os << c.name; }

class DuplicateFolderTest : public ::testing::TestWithParam<DuplicateCase> {};

// Folders outside any repository are kept as given and compared by normalize_path:
// on Windows letter case, slash direction and trailing slashes do not count; on
// Linux only trailing slashes, since case and backslashes are part of a name.
TEST_P(DuplicateFolderTest, ComparesFoldersByNormalizePath) {
  const DuplicateCase& c = GetParam();
  WindowHarness h;
  h.w.path_style = c.style;
  open_repository(h.w, c.first);
  open_repository(h.w, c.second);
  EXPECT_EQ(h.w.tabs.size(), c.tabs);
  EXPECT_EQ(h.w.tabs[0].folder, c.first);  // never normalised
}

INSTANTIATE_TEST_SUITE_P(
    Styles, DuplicateFolderTest,
    ::testing::Values(
        DuplicateCase{"windows_case_slashes_trailing", PathStyle::Windows, "C:\\Work\\Repo",
                      "c:/work/repo/", 1},
        DuplicateCase{"posix_trailing_slashes", PathStyle::Posix, "/work/repo", "/work/repo///", 1},
        DuplicateCase{"posix_case_differs", PathStyle::Posix, "/work/Repo", "/work/repo", 2},
        DuplicateCase{"posix_backslash_is_a_name", PathStyle::Posix, "/work/a\\b", "/work/a/b", 2}),
    [](const auto& info) { return std::string(info.param.name); });

struct CloseCase {
  const char* name;
  std::size_t tabs;
  std::size_t active;
  std::size_t close;
  std::vector<std::string> remaining;
  std::optional<std::size_t> active_after;
  bool refreshes;  // the active tab changed, so its refresh starts
  std::string field_after;
  std::string title_after;
};

void PrintTo(const CloseCase& c, std::ostream* os) { *os << c.name; }

class CloseTabTest : public ::testing::TestWithParam<CloseCase> {};

TEST_P(CloseTabTest, KeepsTheRightTabActiveWithItsOwnDraft) {
  const CloseCase& c = GetParam();
  const std::vector<std::string> all{"/r/a", "/r/b", "/r/c"};
  WindowHarness h;
  h.add_tabs({all.begin(), all.begin() + static_cast<std::ptrdiff_t>(c.tabs)});
  // Give every tab its own draft, ending on the wanted active tab.
  for (std::size_t i = 0; i < c.tabs; ++i) {
    select_tab(h.w, i);
    h.field.value = "draft " + all[i].substr(3);
  }
  select_tab(h.w, c.active);
  h.finish_refreshes();
  const std::size_t refreshes = h.jobs.refreshes.size();

  close_repo_tab(h.w, c.close);

  EXPECT_EQ(h.tab_folders(), c.remaining);
  EXPECT_EQ(h.w.active_tab, c.active_after);
  EXPECT_EQ(h.w.folder, c.active_after ? h.w.tabs[*c.active_after].folder : "");
  EXPECT_EQ(h.jobs.refreshes.size() > refreshes, c.refreshes);
  EXPECT_EQ(h.field.value, c.field_after);
  EXPECT_EQ(h.window.title, c.title_after);
  for (std::size_t i = 0; i < h.w.tabs.size(); ++i) {
    if (h.w.active_tab == i) {
      EXPECT_FALSE(h.w.tabs[i].parked) << i;
    } else {
      ASSERT_TRUE(h.w.tabs[i].parked) << i;
      EXPECT_EQ(h.w.tabs[i].parked->draft, "draft " + h.w.tabs[i].folder.substr(3));
    }
  }
  EXPECT_EQ(load_session(h.w.session_file).tabs, c.remaining);
  if (h.w.tabs.empty()) {
    EXPECT_EQ(h.w.tab_scroll, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CloseTabTest,
    ::testing::Values(
        CloseCase{
            "active_last_of_three", 3, 2, 2, {"/r/a", "/r/b"}, 1, true, "draft b", "tolvan - b"},
        CloseCase{
            "active_first_of_three", 3, 0, 0, {"/r/b", "/r/c"}, 0, true, "draft b", "tolvan - b"},
        CloseCase{"left_of_active", 3, 2, 0, {"/r/b", "/r/c"}, 1, false, "draft c", "tolvan - c"},
        CloseCase{"right_of_active", 3, 0, 2, {"/r/a", "/r/b"}, 0, false, "draft a", "tolvan - a"},
        CloseCase{"only_tab", 1, 0, 0, {}, std::nullopt, false, "", "tolvan"},
        CloseCase{
            "index_past_the_end", 2, 1, 5, {"/r/a", "/r/b"}, 1, false, "draft b", "tolvan - b"}),
    [](const auto& info) { return std::string(info.param.name); });

// The first `n` of three folders.
std::vector<std::string> folders(std::size_t n) {
  const std::vector<std::string> all{"/r/a", "/r/b", "/r/c"};
  return {all.begin(), all.begin() + static_cast<std::ptrdiff_t>(n)};
}

TEST(CycleTab, WrapsAroundBothWaysAndNeedsTwoTabs) {
  struct Case {
    std::size_t tabs, active;
    bool backwards;
    std::size_t expected;
  };
  const Case cases[] = {{3, 0, true, 2}, {3, 2, false, 0}, {3, 1, false, 2},
                        {2, 0, true, 1}, {1, 0, false, 0}, {1, 0, true, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.tabs << " tabs, from " << c.active
                                      << (c.backwards ? " backwards" : " forwards"));
    WindowHarness h;
    h.add_tabs(folders(c.tabs));
    select_tab(h.w, c.active);
    h.finish_refreshes();
    const std::size_t refreshes = h.jobs.refreshes.size();
    cycle_tab(h.w, c.backwards);
    EXPECT_EQ(h.w.active_tab, c.expected);
    EXPECT_EQ(h.w.folder, h.w.tabs[c.expected].folder);
    EXPECT_EQ(h.jobs.refreshes.size(), refreshes + (c.expected != c.active ? 1 : 0));
  }
}

// Each tab keeps its own view and unsent message; the window-wide layout (column
// widths, folded sections) stays with the window whichever tab is shown.
TEST(TabSwitch, ParksAndRestoresViewAndDraftButKeepsTheWindowLayout) {
  WindowHarness h;
  h.add_tabs({"/r/a", "/r/b"});
  h.field.value = "message in a";
  h.w.view.view_mode = ViewMode::FileStatus;
  h.w.view.diff_text = "diff of a";
  h.w.view.history_scroll = 88;
  DialogState dialog;
  dialog.title = "New branch";
  dialog.has_input = true;
  h.w.view.dialog = dialog;
  h.w.view.context_menu =
      std::vector<ContextMenuItem>{{MenuAction{MenuAction::Checkout{"x"}}, "Checkout"}};

  select_tab(h.w, 1);
  EXPECT_EQ(h.field.value, "");  // b was never shown: empty draft, fresh view
  EXPECT_EQ(h.w.view.view_mode, ViewMode::History);
  EXPECT_FALSE(h.w.view.dialog);
  EXPECT_TRUE(h.w.view.first_load);
  EXPECT_EQ(h.window.title, "tolvan - b");
  h.field.value = "message in b";
  h.w.view.layout.collapsed[2] = true;
  h.w.view.layout.history_column_widths[1] = 400;

  select_tab(h.w, 0);
  EXPECT_EQ(h.field.value, "message in a");
  EXPECT_EQ(h.w.view.view_mode, ViewMode::FileStatus);
  EXPECT_EQ(h.w.view.diff_text, "diff of a");
  EXPECT_EQ(h.w.view.history_scroll, 88);
  ASSERT_TRUE(h.w.view.dialog);
  EXPECT_EQ(h.w.view.dialog->title, "New branch");
  EXPECT_TRUE(h.w.view.context_menu);
  EXPECT_TRUE(h.w.view.layout.collapsed[2]);
  EXPECT_EQ(h.w.view.layout.history_column_widths[1], 400);
  ASSERT_TRUE(h.w.tabs[1].parked);
  EXPECT_EQ(h.w.tabs[1].parked->draft, "message in b");
  EXPECT_FALSE(h.w.tabs[0].parked);
  EXPECT_EQ(h.window.title, "tolvan - a");

  select_tab(h.w, 1);
  EXPECT_EQ(h.field.value, "message in b");
}

TEST(TabSwitch, SelectingTheActiveTabOrPastTheEndDoesNothing) {
  WindowHarness h;
  h.add_tabs({"/r/a", "/r/b"});
  h.field.value = "kept";
  const std::size_t refreshes = h.jobs.refreshes.size();
  select_tab(h.w, 0);
  select_tab(h.w, 2);
  EXPECT_EQ(h.w.active_tab, 0u);
  EXPECT_EQ(h.field.value, "kept");
  EXPECT_EQ(h.jobs.refreshes.size(), refreshes);
}

// The strip scrolls just far enough to show the active tab whole.
TEST(AfterTabChange, ScrollsTheStripToShowTheActiveTab) {
  struct Case {
    float scroll_before;
    std::size_t select;
    float scroll_after;
  };
  // Ten 180 px tabs on a 1000 px window: a 754 px strip, 1046 px of overflow.
  const Case cases[] = {{0, 9, 1046}, {0, 4, 146}, {1046, 5, 900}, {1046, 0, 0}, {300, 3, 300}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "from " << c.scroll_before << " select " << c.select);
    WindowHarness h;
    std::vector<std::string> many;
    for (int i = 0; i < 10; ++i) many.push_back("/r/" + std::to_string(i));
    h.add_tabs(many);
    h.w.tab_scroll = c.scroll_before;
    select_tab(h.w, c.select == 0 ? 9 : 0);  // make the wanted tab a change
    h.w.tab_scroll = c.scroll_before;
    select_tab(h.w, c.select);
    EXPECT_FLOAT_EQ(h.w.tab_scroll, c.scroll_after);
    EXPECT_EQ(h.w.tab_positions.size(), 10u);
    EXPECT_FLOAT_EQ(h.w.tab_positions[9], 9 * 180.0f);
  }
}

// The window title names the folder the way a tab's title does, on one line.
TEST(WindowTitle, NamesTheFolderOnOneLine) {
  WindowHarness h;
  h.add_tabs({"/w/line\nfeed"});
  EXPECT_EQ(h.window.title, "tolvan - line\\nfeed");
  // A bidi override cannot turn the title around: "cod.exe" does not read as "exe.doc".
  WindowHarness reversed;
  reversed.add_tabs({"/w/cod\u202eexe.doc"});
  EXPECT_EQ(reversed.window.title, "tolvan - cod\\u202eexe.doc");
}

TEST(OpenFolderDialog, OpensThePickedFolderAndStartsInTheActiveTabsFolder) {
  struct Case {
    const char* name;
    FolderPick pick;
    bool tab_open;  // the active tab's folder exists
    std::vector<std::string> tabs_after;
    std::optional<std::string> message;
  };
  ScratchDir existing;
  ScratchDir picked;
  const Case cases[] = {
      {"picked",
       {FolderPickOutcome::Picked, picked.path()},
       true,
       {existing.path(), picked.path()},
       {}},
      {"picked_first_tab", {FolderPickOutcome::Picked, picked.path()}, false, {picked.path()}, {}},
      {"cancelled", {FolderPickOutcome::Cancelled, ""}, true, {existing.path()}, {}},
      {"no_picker",
       {FolderPickOutcome::NoPicker, ""},
       true,
       {existing.path()},
       "no folder picker available"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WindowHarness h;
    if (c.tab_open) h.add_tabs({existing.path()});
    h.picker.next = c.pick;
    open_folder_dialog(h.w);
    ASSERT_EQ(h.picker.starts.size(), 1u);
    EXPECT_EQ(h.picker.starts[0], c.tab_open ? std::optional(existing.path()) : std::nullopt);
    EXPECT_EQ(h.tab_folders(), c.tabs_after);
    EXPECT_EQ(h.w.status_message, c.message);
  }
}

struct SubmoduleCase {
  const char* name;
  std::string path;  // "/"-separated, under the superproject
  bool checked_out;
};

void PrintTo(const SubmoduleCase& c, std::ostream* os) { *os << c.name; }

class OpenSubmoduleTest : public ::testing::TestWithParam<SubmoduleCase> {};

TEST_P(OpenSubmoduleTest, OpensACheckedOutSubmoduleAndReportsOneThatIsNot) {
  const SubmoduleCase& c = GetParam();
  ScratchRepo inner;
  inner.commit_file("inner.txt", "x\n", "inner");
  ScratchRepo origin;
  origin.commit_file("top.txt", "y\n", "top");
  origin.git({"submodule", "add", "-q", inner.path(), "libs/inner"});
  origin.git({"commit", "-q", "-m", "add submodule"});
  // A plain clone has the submodule's folder but nothing checked out in it.
  ScratchRepo top = ScratchRepo::clone_of(origin.path());
  if (c.checked_out) top.git({"submodule", "update", "-q", "--init"});

  WindowHarness h(/*real_git=*/true);
  open_repository(h.w, top.path());
  open_relative_folder(h.w, c.path);

  if (c.checked_out) {
    EXPECT_EQ(h.tab_folders(), (std::vector<std::string>{top.path(), top.sub(c.path)}));
    EXPECT_EQ(h.w.active_tab, 1u);
    EXPECT_FALSE(h.w.status_message);
  } else {
    EXPECT_EQ(h.tab_folders(), std::vector<std::string>{top.path()});
    EXPECT_EQ(h.w.status_message, c.path + " isn't checked out (git submodule update --init)");
  }
}

INSTANTIATE_TEST_SUITE_P(Submodules, OpenSubmoduleTest,
                         ::testing::Values(SubmoduleCase{"checked_out", "libs/inner", true},
                                           SubmoduleCase{"not_checked_out", "libs/inner", false},
                                           SubmoduleCase{"no_such_folder", "libs/none", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The answer for a submodule is judged against the tab it was opened from, even
// when another tab has become the active one meanwhile: git answering with that
// tab's repository means the submodule is not checked out.
TEST(OpenSubmodule, TheAnswerIsJudgedAgainstTheTabItWasOpenedFrom) {
  struct Case {
    const char* name;
    std::string answer;
    std::vector<std::string> tabs;
    std::optional<std::string> message;
  };
  const Case cases[] = {
      {"not checked out",
       "/r/a",
       {"/r/a", "/r/b"},
       "lib/core isn't checked out (git submodule update --init)"},
      {"checked out", "/r/a/lib/core", {"/r/a", "/r/b", "/r/a/lib/core"}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WindowHarness h;
    h.jobs.answers_at_hand = false;
    h.add_tabs({"/r/a", "/r/b"});
    open_relative_folder(h.w, "lib/core");
    EXPECT_EQ(opening_message(h.w), "Opening /r/a/lib/core…");
    select_tab(h.w, 1);
    h.answer_lookup("/r/a/lib/core", TopLevel{c.answer});
    EXPECT_EQ(h.tab_folders(), c.tabs);
    EXPECT_EQ(h.w.status_message, c.message);
    EXPECT_EQ(h.w.folder, c.tabs.back());  // the new tab, or the one switched to
  }
}

}  // namespace
}  // namespace tolvan
