// apply_config: init.lua copied into the Git window and the open editor, with
// its defaults, clamps and error messages; and the file-change notice that
// reloads an unedited editor before applying.
#include "app/config_apply.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "app/actions/repo_tabs.h"
#include "app/config_test_env.h"
#include "support/full_tmpfs.h"
#include "support/poll_until.h"
#include "support/processes.h"
#include "text/helpers.h"

namespace tolvan {
namespace {

using testing::ConfigEnv;
namespace fs = std::filesystem;

TEST(FirstErrorLine, StopsAtTheFirstLineFeed) {
  struct Case {
    std::string_view error, line;
  };
  for (const Case& c : std::vector<Case>{{"", ""},
                                         {"one", "one"},
                                         {"one\ntwo", "one"},
                                         {"one\r\ntwo", "one"},
                                         {"one\r", "one\r"},
                                         {"\ntwo", ""},
                                         {"one\r\r\ntwo", "one\r"}}) {
    EXPECT_EQ(first_error_line(c.error), c.line) << c.error;
  }
}

struct Expected {
  std::optional<std::string> theme;  // built-in name; none: the fallback
  std::string ui_font = "JetBrains Mono";
  bool cursor_blink = true;
  int blink_ms = 530;
  bool flags = true;  // tab_reorder, animations, restore_tabs, all_branches
  float tab_width = 180;
  float tab_bar_height = 30;
};

TEST(ApplyConfig, CopiesOptionsWithDefaultsAndLimits) {
  struct Case {
    const char* name;
    std::optional<std::string> init;  // none: no init.lua
    Expected expected;
  };
  const std::vector<Case> cases = {
      {"no file gives the defaults", std::nullopt, {.theme = "eink"}},
      {"every option set",
       "return { theme = 'mars', ui_font = 'Fira Code', cursor_blink = false,\n"
       "  cursor_blink_ms = 800, tab_reorder = false, animations = false,\n"
       "  restore_tabs = false, git_history_all_branches = false,\n"
       "  tab_bar_width = 250.5, tab_bar_height = 40 }",
       {.theme = "mars",
        .ui_font = "Fira Code",
        .cursor_blink = false,
        .blink_ms = 800,
        .flags = false,
        .tab_width = 250.5f,
        .tab_bar_height = 40}},
      {"sizes and period below their floors",
       "return { tab_bar_width = 10, tab_bar_height = 12, cursor_blink_ms = 0 }",
       {.theme = "eink", .blink_ms = 50, .tab_width = 48, .tab_bar_height = 20}},
      {"a size that is not a number gives the floor, an infinite one counts as unset",
       "return { tab_bar_width = 0/0, tab_bar_height = math.huge }",
       {.theme = "eink", .tab_width = 48, .tab_bar_height = 30}},
      {"an infinitely small size gives the floor",
       "return { tab_bar_width = -math.huge, tab_bar_height = -math.huge }",
       {.theme = "eink", .tab_width = 48, .tab_bar_height = 20}},
      {"a Lua error gives the defaults",
       "return { theme = 'mars', tab_bar_width = 300, ui_font = {} }",
       {.theme = "eink"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ConfigEnv env;
    if (c.init) env.write_init(*c.init);
    // Start from values that differ from every expectation.
    GitWindowState& w = env.h.w;
    w.theme = Theme::fallback();
    w.ui_font = "Old Font";
    w.blink_period = std::chrono::milliseconds(1234);
    w.tab_width = 77;
    w.tab_bar_height = 33;
    w.editor_title_height = 33;

    env.apply();

    const Expected& e = c.expected;
    EXPECT_EQ(w.theme, e.theme ? *builtin_theme(*e.theme) : Theme::fallback());
    EXPECT_EQ(w.ui_font, e.ui_font);
    EXPECT_EQ(w.cursor_blink, e.cursor_blink);
    EXPECT_EQ(w.blink_period, std::chrono::milliseconds(e.blink_ms));
    EXPECT_EQ(w.tab_reorder, e.flags);
    EXPECT_EQ(w.animations, e.flags);
    EXPECT_EQ(w.restore_tabs, e.flags);
    EXPECT_EQ(w.all_branches, e.flags);
    EXPECT_EQ(w.tab_width, e.tab_width);
    EXPECT_EQ(w.tab_bar_height, e.tab_bar_height);
    EXPECT_EQ(w.editor_title_height, e.tab_bar_height);
    EXPECT_EQ(env.git_texts.families, std::vector<std::string>{e.ui_font});
  }
}

TEST(ApplyConfig, TakesTheKeyChordsOfTheFile) {
  ConfigEnv env;
  env.write_init("return { keys = { open_folder = 'ctrl+p' } }");
  env.apply();
  EXPECT_EQ(lookup_key_chord(env.h.w.key_chords, U'p', true, false, false), KeyAction::OpenFolder);
  EXPECT_EQ(lookup_key_chord(env.h.w.key_chords, U'o', true, false, false), KeyAction::None);

  // Removing the remap brings the default chord back.
  env.write_init("return {}");
  env.apply();
  EXPECT_EQ(lookup_key_chord(env.h.w.key_chords, U'o', true, false, false), KeyAction::OpenFolder);
}

TEST(ApplyConfig, StatusMessageFollowsTheLoad) {
  using namespace std::chrono_literals;
  struct Case {
    const char* name;
    std::optional<std::string> before;
    std::string init;
    // none: no message; otherwise its text, and whether it was stamped now.
    std::optional<std::string> after;
    bool stamped_now;
  };
  const std::string multi_line_error = "error('first line\\r\\nsecond line', 0)";
  const std::vector<Case> cases = {
      {"clean load removes an init.lua message", "init.lua: old error", "return {}", std::nullopt,
       false},
      {"clean load keeps another message", "nothing to pull", "return {}", "nothing to pull",
       false},
      {"clean load keeps a message only looking alike", "init.lua:1 changed", "return {}",
       "init.lua:1 changed", false},
      {"error shows its first line only", std::nullopt, multi_line_error,
       "init.lua: runtime error: first line", true},
      {"error replaces another message", "nothing to pull", multi_line_error,
       "init.lua: runtime error: first line", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ConfigEnv env;
    env.write_init(c.init);
    GitWindowState& w = env.h.w;
    const Instant earlier = env.h.clock.t;
    if (c.before) {
      w.status_message = c.before;
      w.status_message_at = earlier;
    }
    env.h.clock.t += 3s;

    env.apply();

    EXPECT_EQ(w.status_message, c.after);
    if (!c.after) {
      EXPECT_FALSE(w.status_message_at);
    } else {
      EXPECT_EQ(w.status_message_at, c.stamped_now ? env.h.clock.t : earlier);
    }
  }
}

TEST(ApplyConfig, TabWidthPutsEveryTabAtItsNewSlot) {
  struct Case {
    const char* name;
    std::size_t tabs;
    std::string init;
    std::vector<float> positions_before;
    float scroll_before;
    std::vector<float> positions_after;
    float scroll_after;
  };
  // The strip of a 1000 px window leaves 754 px for tabs.
  const std::vector<Case> cases = {
      {"new width jumps mid-slide tabs to their slots",
       3,
       "return { tab_bar_width = 100 }",
       {0, 150, 333},
       0,
       {0, 100, 200},
       0},
      {"same width leaves a slide running", 3, "return {}", {0, 150, 333}, 0, {0, 150, 333}, 0},
      {"same width rebuilds a list of the wrong length", 3, "return {}", {0}, 0, {0, 180, 360}, 0},
      {"narrower tabs pull the scroll back within the overflow",
       6,
       "return { tab_bar_width = 150 }",
       {0, 180, 360, 540, 720, 900},
       300,
       {0, 150, 300, 450, 600, 750},
       146},
      {"tabs that all fit leave no scroll",
       6,
       "return { tab_bar_width = 100 }",
       {0, 180, 360, 540, 720, 900},
       300,
       {0, 100, 200, 300, 400, 500},
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ConfigEnv env;
    std::vector<std::string> folders;
    for (std::size_t i = 0; i < c.tabs; ++i) folders.push_back("/repo" + std::to_string(i));
    env.h.add_tabs(folders);
    env.write_init(c.init);
    env.h.w.tab_positions = c.positions_before;
    env.h.w.tab_scroll = c.scroll_before;

    env.apply();

    EXPECT_EQ(env.h.w.tab_positions, c.positions_after);
    EXPECT_FLOAT_EQ(env.h.w.tab_scroll, c.scroll_after);
  }
}

TEST(ApplyConfig, RefreshesTheActiveTabOnlyWhenAllBranchesChanges) {
  ConfigEnv env;
  env.h.add_tabs({"/repo"});
  env.h.jobs.refreshes.clear();
  struct Step {
    std::string init;
    std::vector<bool> refreshes;  // all_branches of every refresh so far
  };
  const std::vector<Step> steps = {
      {"return { git_history_all_branches = true }", {}},
      {"return { git_history_all_branches = false }", {false}},
      {"return { git_history_all_branches = false }", {false}},
      {"return {}", {false, true}},                                      // unset is true again
      {"return { git_history_all_branches = 1 + nil }", {false, true}},  // error: defaults
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.init);
    env.write_init(step.init);
    env.h.finish_refreshes();
    env.apply();
    std::vector<bool> seen;
    for (const auto& r : env.h.jobs.refreshes) {
      EXPECT_EQ(r.folder, "/repo");
      seen.push_back(r.all_branches);
    }
    EXPECT_EQ(seen, step.refreshes);
  }
}

TEST(ApplyConfig, AllBranchesChangeWithoutATabStartsNothing) {
  ConfigEnv env;
  env.write_init("return { git_history_all_branches = false }");
  env.apply();
  EXPECT_FALSE(env.h.w.all_branches);
  EXPECT_TRUE(env.h.jobs.refreshes.empty());
}

TEST(ApplyConfig, RequestsOneRedrawOfTheGitWindow) {
  ConfigEnv env;
  env.write_init("return { theme = 'forest' }");
  env.h.draw_frame();
  const int before = env.h.window.redraw_requests;
  env.apply();
  EXPECT_EQ(env.h.window.redraw_requests, before + 1);
  EXPECT_TRUE(env.h.w.redraw_pending);
}

TEST(ApplyConfig, ReachesAnOpenEditor) {
  struct Case {
    const char* name;
    std::string init;
    std::string status;
    bool is_error;
    std::string font;
    float title_bar;
  };
  const std::vector<Case> cases = {
      {"clean", "return { ui_font = 'Fira Code', tab_bar_height = 12 }", "Saved and applied", false,
       "Fira Code", 20},
      // The whole error, traceback and all, after the prefix.
      {"error", "error('first\\nsecond', 0)",
       "Lua error, using defaults: runtime error: first\nsecond\nstack traceback:", true,
       "JetBrains Mono", 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ConfigEnv env;
    env.write_init(c.init);
    env.h.w.ui_font = "Old Font";
    RecordingWindow* window = env.put_editor();
    ConfigEditor& editor = *env.h.w.config_editor;
    editor.state.status_text = "something earlier";
    editor.state.status_is_error = !c.is_error;
    editor.state.title_bar_height = 99;
    editor.state.document.needs_highlight = false;
    editor.state.redraw_pending = false;
    window->redraw_requests = 0;

    env.apply();

    EXPECT_TRUE(editor.state.status_text.starts_with(c.status)) << editor.state.status_text;
    EXPECT_EQ(editor.state.status_is_error, c.is_error);
    EXPECT_EQ(editor.state.title_bar_height, c.title_bar);
    EXPECT_EQ(editor.state.document.font_family, c.font);
    EXPECT_TRUE(editor.state.document.needs_highlight);
    EXPECT_EQ(window->redraw_requests, 1);  // coalesced
    // The document's text is the file's; applying never reloads it.
    EXPECT_EQ(buffer_text(editor.state.document.edit_cursor()), c.init);
  }
}

TEST(ApplyConfig, AReadOnlyDocumentKeepsItsNotice) {
  ConfigEnv env;
  env.write_init("return { theme = 'mars' } -- \xff\xfe");
  env.put_editor();
  ConfigEditor& editor = *env.h.w.config_editor;
  ASSERT_TRUE(editor.state.document.read_only());
  const std::string notice = editor.state.status_text;
  ASSERT_TRUE(editor.state.status_is_error);

  env.apply();  // the file loads as the defaults, with no error

  EXPECT_EQ(editor.state.status_text, notice);
  EXPECT_TRUE(editor.state.status_is_error);
  EXPECT_EQ(env.h.w.theme, *builtin_theme("eink"));
}

// init.lua stuck inside one C call that its time limit cannot stop: a command
// that sleeps (it notes its process id, so the test can end it and so the
// load), or a read of a pipe nobody writes to (until the test opens it).
struct StuckCall {
  const char* name;
  std::string init;  // sets ui_font 'Stuck' once the call returns
  void (*ask)(GitWindowState&, const ConfigEditorHost&);
  void (*release)(const testing::ConfigFolder&);
};

void end_sleep(const testing::ConfigFolder& folder) {
  pid_t pid = 0;
  ASSERT_TRUE(testing::poll_until([&] {
    std::ifstream in(folder.dir() / "pid");
    return in >> pid && pid > 0;
  }));
  ::kill(pid, SIGTERM);
}

void open_pipe(const testing::ConfigFolder& folder) { ASSERT_TRUE(folder.end_pipe()); }

std::vector<StuckCall> stuck_calls() {
  return {
      {"a save, a command that sleeps",
       "os.execute('echo $$ > \"' .. config_dir .. '/pid\"; exec sleep 30 >/dev/null 2>&1')\n"
       "return { ui_font = 'Stuck' }",
       apply_config, end_sleep},
      {"a change on disk, a read of a pipe nobody writes",
       "local f = io.open(config_dir .. '/pipe')\nf:read('a')\nreturn { ui_font = 'Stuck' }",
       config_changed, open_pipe},
  };
}

std::size_t load_threads() { return testing::threads_named(::getpid(), "init.lua load"); }

// Neither a save nor a change on disk waits for a stuck load: the window takes
// the defaults when its 2 s are up, newer texts wait behind it (only the
// newest, and with one thread in all), and the newest is loaded and applied
// once the stuck call ends, while the stuck load's own result is dropped.
TEST(ApplyConfig, AStuckLoadNeverHoldsTheWindowAndTheNewestTextFollowsIt) {
  using namespace std::chrono_literals;
  const std::string still_running =
      "init.lua: an earlier load is still running; restart tolvan to load it now";
  for (const StuckCall& c : stuck_calls()) {
    SCOPED_TRACE(c.name);
    ConfigEnv env;
    ASSERT_TRUE(env.folder.make_pipe());
    env.write_init("return { ui_font = 'Before', theme = 'space' }");
    env.apply();
    env.put_editor();
    ConfigEditor& editor = *env.h.w.config_editor;
    GitWindowState& w = env.h.w;
    CapturedWarnings warnings;

    env.write_init(c.init);
    c.ask(w, env.host);
    // Nothing applied yet: the load runs on, and the window only notes when
    // to stop waiting for it.
    EXPECT_TRUE(env.loads.running());
    EXPECT_EQ(w.ui_font, "Before");
    EXPECT_EQ(w.theme, *builtin_theme("space"));
    EXPECT_EQ(w.status_message, std::nullopt);
    EXPECT_EQ(expire_config_load(w, env.host), std::optional<Instant>(env.h.clock.t + 2s));
    EXPECT_EQ(w.ui_font, "Before");

    // A newer text while the load is within its time waits, without a word.
    env.write_init("return { ui_font = 'Text 1' }");
    config_changed(w, env.host);
    EXPECT_EQ(w.status_message, std::nullopt);

    // Its 2 s are up: the defaults, and the newer text is said to wait.
    env.h.clock.t += 2s;
    EXPECT_EQ(expire_config_load(w, env.host), std::nullopt);
    EXPECT_EQ(w.ui_font, "JetBrains Mono");
    EXPECT_EQ(w.theme, *builtin_theme("eink"));
    EXPECT_EQ(w.status_message, still_running);
    EXPECT_EQ(editor.state.status_text, still_running);
    EXPECT_TRUE(editor.state.status_is_error);
    EXPECT_EQ(warnings.text(), "tolvan: config error in " + env.init_lua().string() +
                                   ": took longer than 2 s; using defaults\n");

    // The stuck text itself again: its answer at once, and nothing waits now.
    env.write_init(c.init);
    c.ask(w, env.host);
    EXPECT_EQ(w.status_message, "init.lua: took longer than 2 s; using defaults");
    EXPECT_EQ(editor.state.status_text, "Saved, but init.lua took longer than 2 s; using defaults");
    EXPECT_FALSE(env.loads.waiting());

    // Four different texts in a row: each waits, the window says so, and one
    // thread loads in all.
    for (int i = 2; i <= 5; ++i) {
      env.write_init("return { ui_font = 'Text " + std::to_string(i) + "' }");
      c.ask(w, env.host);
      EXPECT_EQ(w.status_message, still_running);
      EXPECT_EQ(editor.state.status_text, still_running);
    }
    EXPECT_TRUE(testing::poll_until([] { return load_threads() == 1; }))
        << load_threads() << " threads load init.lua";
    EXPECT_EQ(w.ui_font, "JetBrains Mono");

    // The call ends: its result is dropped, and the newest text is loaded.
    c.release(env.folder);
    ASSERT_TRUE(env.settle());
    EXPECT_EQ(w.ui_font, "Text 5");
    EXPECT_EQ(w.status_message, std::nullopt);
    EXPECT_EQ(editor.state.status_text, "Saved and applied");
    EXPECT_FALSE(editor.state.status_is_error);
    const std::vector<std::string> applied = {"Before", "JetBrains Mono", "JetBrains Mono",
                                              "Text 5"};
    EXPECT_EQ(env.git_texts.families, applied);
    EXPECT_TRUE(testing::poll_until([] { return load_threads() == 0; }));
  }
}

// A load that ends within its time while a newer text waits: both are
// applied, in the order they were written.
TEST(ApplyConfig, ResultsApplyInTheOrderOfTheirTexts) {
  for (const StuckCall& c : stuck_calls()) {
    SCOPED_TRACE(c.name);
    ConfigEnv env;
    ASSERT_TRUE(env.folder.make_pipe());
    env.write_init(c.init);
    c.ask(env.h.w, env.host);
    env.write_init("return { ui_font = 'Newer' }");
    c.ask(env.h.w, env.host);
    EXPECT_TRUE(env.loads.waiting());

    c.release(env.folder);
    ASSERT_TRUE(env.settle());
    EXPECT_EQ(env.git_texts.families, (std::vector<std::string>{"Stuck", "Newer"}));
    EXPECT_EQ(env.h.w.ui_font, "Newer");
  }
}

// Moves the file's last-write time away from what the editor saw, so the test
// never depends on the file system's time resolution.
void touch(const fs::path& p, int seconds) {
  fs::last_write_time(p, fs::last_write_time(p) + std::chrono::seconds(seconds));
}

TEST(ConfigChanged, ReloadsAnUneditedEditorWhoseFileChanged) {
  struct Case {
    const char* name;
    bool edited;
    enum { Rewritten, Untouched, Deleted } file;
    std::string text_after;
  };
  const std::string original = "return { theme = 'space' }";
  const std::string rewritten = "return { theme = 'mars' }";
  const std::vector<Case> cases = {
      {"file rewritten", false, Case::Rewritten, rewritten},
      {"file deleted reloads as empty", false, Case::Deleted, ""},
      {"same last-write time", false, Case::Untouched, original},
      {"unsaved edits are never replaced", true, Case::Rewritten, "x" + original},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ConfigEnv env;
    env.write_init(original);
    env.put_editor();
    ConfigEditor& editor = *env.h.w.config_editor;
    if (c.edited) editor.state.document.insert_text(env.fonts, "x");
    if (c.file == Case::Rewritten) {
      env.write_init(rewritten);
      touch(env.init_lua(), 5);
    } else if (c.file == Case::Deleted) {
      fs::remove(env.init_lua());
    }
    env.h.draw_frame();

    env.changed();

    EXPECT_EQ(buffer_text(editor.state.document.edit_cursor()), c.text_after);
    // The configuration is applied in every case, from the file as it is now.
    const char* theme = c.file == Case::Rewritten ? "mars"
                        : c.file == Case::Deleted ? "eink"
                                                  : "space";
    EXPECT_EQ(env.h.w.theme, *builtin_theme(theme));
    EXPECT_TRUE(env.h.w.redraw_pending);
  }
}

TEST(ConfigChanged, TheNoticeOfTheEditorsOwnSaveDoesNotReload) {
  ConfigEnv env;
  env.write_init("return {}");
  env.put_editor();
  ConfigEditor& editor = *env.h.w.config_editor;
  editor.state.document.insert_text(env.fonts, "-- note\n");
  ASSERT_FALSE(editor.state.document.save());
  env.apply();  // what the save chord's outcome runs
  const std::uint64_t revision = editor.state.document.revision;

  env.changed();  // the watcher saw the same write

  EXPECT_EQ(editor.state.document.revision, revision);
  EXPECT_EQ(editor.state.status_text, "Saved and applied");
}

// Unsaved edits and a change notice: only a file that differs from what the
// editor last loaded or saved is another program's change. The editor's own
// save (its notice may arrive after the user typed on) and a touch are not.
TEST(ConfigChanged, NotesOnlyAnotherProgramsChangeUnderUnsavedEdits) {
  const std::string notice = "init.lua changed on disk; saving will overwrite it";
  struct Case {
    const char* name;
    bool own_save_first;
    enum { Rewritten, Touched, Untouched } file;
    std::string status;
    bool is_error;
    const char* theme;  // applied from the file as it is on disk
  };
  const std::vector<Case> cases = {
      {"rewritten by another program", false, Case::Rewritten, notice, true, "mars"},
      {"rewritten after the editor's own save", true, Case::Rewritten, notice, true, "mars"},
      {"the editor's own save, typed on since", true, Case::Untouched, "Saved and applied", false,
       "space"},
      {"touched after the editor's own save", true, Case::Touched, "Saved and applied", false,
       "space"},
      {"touched only", false, Case::Touched, "Saved and applied", false, "space"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ConfigEnv env;
    env.write_init("return { theme = 'space' }");
    env.put_editor();
    ConfigEditor& editor = *env.h.w.config_editor;
    editor.state.document.insert_text(env.fonts, "-- one\n");
    if (c.own_save_first) {
      ASSERT_TRUE(editor.save_with_status());
      env.apply();  // what the save chord's outcome runs
    }
    editor.state.document.insert_text(env.fonts, "-- two\n");
    const std::string typed = buffer_text(editor.state.document.edit_cursor());
    if (c.file == Case::Rewritten) env.write_init("return { theme = 'mars' }");
    if (c.file != Case::Untouched) touch(env.init_lua(), 5);

    env.changed();

    EXPECT_EQ(buffer_text(editor.state.document.edit_cursor()), typed);
    EXPECT_EQ(editor.state.status_text, c.status);
    EXPECT_EQ(editor.state.status_is_error, c.is_error);
    EXPECT_EQ(env.h.w.theme, *builtin_theme(c.theme));
    // Whoever wrote last, a save asks first only after another program's change.
    EXPECT_EQ(editor.save_with_status(), c.file != Case::Rewritten);
    EXPECT_EQ(editor.state.save_prompt.has_value(), c.file == Case::Rewritten);
  }
}

TEST(ConfigChanged, WithoutAnEditorOnlyApplies) {
  ConfigEnv env;
  env.write_init("return { tab_bar_height = 50 }");
  env.changed();
  EXPECT_EQ(env.h.w.tab_bar_height, 50);
}

TEST(ConfigChanged, AFailedSaveKeepsItsMessageUntilASaveSucceeds) {
  ConfigEnv env;
  testing::SmallTmpfs disk(env.folder.dir(), 64);
  if (!disk.mounted()) GTEST_SKIP() << disk.skip_reason();
  const std::string old_text = "return { theme = 'space' }";
  env.write_init(old_text);
  env.put_editor();
  ConfigEditor& editor = *env.h.w.config_editor;
  editor.state.document.insert_text(env.fonts, std::string(16 * 1024, ' ') + "-- more\n");
  disk.fill();

  EXPECT_FALSE(editor.save_with_status());
  const std::string message = "couldn't save: No space left on device";
  EXPECT_EQ(editor.state.status_text, message);
  // The file is whole, so there is nothing new to apply; but the watcher may
  // still report a change (here: another program touched the file).
  std::ifstream in(env.init_lua(), std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), old_text);
  env.changed();
  touch(env.init_lua(), 5);
  env.changed();
  EXPECT_EQ(editor.state.status_text, message);
  EXPECT_TRUE(editor.state.status_is_error);
  EXPECT_TRUE(editor.state.document.dirty);
  EXPECT_EQ(env.h.w.theme, *builtin_theme("space"));

  fs::remove(env.folder.dir() / ".filler");
  ASSERT_TRUE(editor.save_with_status());
  env.apply();  // what the save chord's outcome runs
  EXPECT_EQ(editor.state.status_text, "Saved and applied");
  EXPECT_FALSE(editor.state.status_is_error);
}

}  // namespace
}  // namespace tolvan
