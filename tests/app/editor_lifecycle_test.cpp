// Opening the configuration editor from the Git window (the default file when
// there is none, the failures that keep it closed, bringing an open one forward)
// and closing it with its geometry stored in session.json.
#include "app/editor_lifecycle.h"

#include <gtest/gtest.h>

#include <expected>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "app/config_apply.h"
#include "app/config_test_env.h"
#include "app/session/session.h"
#include "text/helpers.h"

namespace tolvan {
namespace {

using testing::ConfigEnv;
using testing::ScopedEnv;

// Writes `text` as the default file would be, or fails with `error`; records
// the paths it was asked about.
struct FakeDefaultWriter {
  std::string text = "-- default\nreturn {}\n";
  std::optional<std::string> error;
  std::vector<std::filesystem::path> asked;

  // fn() returns a closure that holds `this`, so the writer must outlive every call of it. Each
  // call records the path first, so a writer that fails still counts as asked.
  EnsureConfigFile fn() {
    return [this](const std::filesystem::path& path) -> std::expected<void, std::string> {
      asked.push_back(path);
      // An error is answered before anything touches the disk, so in a failing case init.lua stays
      // absent.
      if (error) return std::unexpected(*error);
      // Text is written only when no file is there, so an existing init.lua reaches the editor
      // unchanged; the second case below depends on that.
      if (!std::filesystem::exists(path)) testing::write_file(path, text);
      return {};
    };
  }
};

// Each case sets up the folder, an optional init.lua and the writer's answer. It then checks
// whether the editor and its window exist, the status message, and what the writer was asked.
TEST(OpenConfigEditor, OpensOverInitLuaOrReportsWhyNot) {
  struct Case {
    const char* name;
    bool config_dir;                         // XDG_CONFIG_HOME (and HOME) give a folder
    std::optional<std::string> existing;     // init.lua before the press
    std::optional<std::string> write_error;  // what the default writer answers
    bool opens;
    std::string document;  // the editor's text when it opens
    std::optional<std::string> message;
  };
  const std::vector<Case> cases = {
      {"missing file gets the default", true, std::nullopt, std::nullopt, true,
       "-- default\nreturn {}\n", std::nullopt},
      {"existing file is opened as it is", true, "return { theme = \"mars\" }", std::nullopt, true,
       "return { theme = \"mars\" }", std::nullopt},
      {"default cannot be written", true, std::nullopt,
       "could not create config: Permission denied", false, "",
       "could not create config: Permission denied"},
      {"no configuration folder", false, std::nullopt, std::nullopt, false, "",
       "no config directory available"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ConfigEnv env;
    // The folder is removed first, so a case without `existing` starts with no init.lua at all.
    std::filesystem::remove_all(env.folder.dir());
    if (c.existing) env.write_init(*c.existing);
    // Both variables are emplaced only for the case without a folder and are held until the
    // iteration ends; with neither, the writer is never asked.
    std::optional<ScopedEnv> no_xdg, no_home;
    if (!c.config_dir) {
      no_xdg.emplace("XDG_CONFIG_HOME", nullptr);
      no_home.emplace("HOME", nullptr);
    }
    FakeDefaultWriter writer;
    writer.error = c.write_error;
    RecordingEventLoop loop;
    // A frame is drawn before the call, so the baseline below leaves out the first drawing; a
    // reported failure must add exactly one redraw request.
    env.h.draw_frame();
    const int redraws = env.h.window.redraw_requests;

    open_config_editor(env.h.w, loop, env.host, writer.fn());

    EXPECT_EQ(env.h.w.config_editor != nullptr, c.opens);
    EXPECT_EQ(loop.created.size(), c.opens ? 1u : 0u);
    EXPECT_EQ(env.h.w.status_message, c.message);
    if (c.message) {
      // The message is stamped with the harness clock's current time, which is what later ageing
      // of the status line compares against.
      EXPECT_EQ(env.h.w.status_message_at, env.h.clock.t);
      EXPECT_EQ(env.h.window.redraw_requests, redraws + 1);
    }
    // Whenever a folder exists, the writer is asked exactly once, with init.lua's path, even if it
    // then fails.
    if (c.config_dir) {
      ASSERT_EQ(writer.asked.size(), 1u);
      EXPECT_EQ(writer.asked[0], env.init_lua());
    } else {
      EXPECT_TRUE(writer.asked.empty());
    }
    if (c.opens) {
      EXPECT_EQ(buffer_text(env.h.w.config_editor->state.document.edit_cursor()), c.document);
      EXPECT_EQ(env.h.w.config_editor->state.document.path, env.init_lua());
      // The new window's title is the program name joined to the file name.
      EXPECT_EQ(loop.created[0].title, "tolvan - init.lua");
    }
  }
}

// A stored record gives both inner size and position, e.g. 700 by 500 at 40, 50. Without one, the
// window asks for 640 by 720 and no position.
TEST(OpenConfigEditor, TakesTheStoredGeometryAndTheTitleBarHeight) {
  struct Case {
    const char* name;
    std::optional<WindowState> stored;
    std::optional<std::pair<double, double>> size;
    std::optional<PhysicalPosition> position;
  };
  const std::vector<Case> cases = {
      {"stored", WindowState{40, 50, 700, 500}, std::pair<double, double>{700, 500},
       PhysicalPosition{40, 50}},
      {"nothing stored", std::nullopt, std::pair<double, double>{640, 720}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ConfigEnv env;
    env.write_init("return {}");
    Session session;
    session.config_window = c.stored;
    // The saved session also holds a tab, so only config_window differs between the two cases.
    session.tabs = {"/r"};
    save_session(session, env.h.w.session_file);
    // The Git window's title-bar height is carried into the new editor's state.
    env.h.w.editor_title_height = 44;
    RecordingEventLoop loop;
    FakeDefaultWriter writer;

    open_config_editor(env.h.w, loop, env.host, writer.fn());

    ASSERT_EQ(loop.created.size(), 1u);
    EXPECT_EQ(loop.created[0].inner_size, c.size);
    EXPECT_EQ(loop.created[0].position, c.position);
    ASSERT_TRUE(env.h.w.config_editor);
    EXPECT_EQ(env.h.w.config_editor->state.title_bar_height, 44);
  }
}

TEST(OpenConfigEditor, AnOpenEditorIsOnlyBroughtForward) {
  for (const bool minimized : {false, true}) {
    SCOPED_TRACE(minimized ? "minimised" : "behind");
    ConfigEnv env;
    env.write_init("return {}");
    RecordingEventLoop loop;
    FakeDefaultWriter writer;
    open_config_editor(env.h.w, loop, env.host, writer.fn());
    ASSERT_EQ(loop.windows.size(), 1u);
    RecordingWindow* window = loop.windows[0];
    const ConfigEditor* first = env.h.w.config_editor.get();
    window->minimized = minimized;
    // Calls from the first open are cleared, so only what the second open did is compared.
    window->calls.clear();

    open_config_editor(env.h.w, loop, env.host, writer.fn());

    EXPECT_EQ(loop.created.size(), 1u);
    EXPECT_EQ(env.h.w.config_editor.get(), first);
    EXPECT_FALSE(window->minimized);
    // The same two calls are expected whether the window was minimised or only behind, so
    // unminimize is sent either way.
    EXPECT_EQ(window->calls, (std::vector<std::string>{"unminimize", "focus_window"}));
    EXPECT_EQ(writer.asked.size(), 1u);  // the file is not looked at again
  }
}

// An editor whose window cannot be made, or that cannot draw its frame, is no
// reason to lose the Git window: the editor is closed, the Git window says why
// (as standard error does), and nothing ends the program.
TEST(ConfigEditorFailure, LeavesTheGitWindowAndTheSessionAndSaysWhy) {
  // For a drawing failure, put_editor installs an editor directly, since its window was made
  // without trouble.
  struct Case {
    const char* name;
    bool opening;  // the window cannot be made; else an open editor cannot draw
    std::string message;
  };
  const std::vector<Case> cases = {
      {"window cannot be made", true,
       "failed to create the configuration editor window: window creation failed"},
      {"frame cannot be drawn", false,
       "configuration editor text could not be drawn: a prepared glyph is no longer in the text "
       "atlas"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ConfigEnv env;
    env.write_init("return {}");
    Session before;
    before.git_window = WindowState{5, 6, 1000, 700};
    before.tabs = {"/a", "/b"};
    before.active_tab = 1;
    save_session(before, env.h.w.session_file);
    RecordingEventLoop loop;
    loop.fail_windows = c.opening;
    FakeDefaultWriter writer;
    if (!c.opening) env.put_editor();

    ::testing::internal::CaptureStderr();
    if (c.opening)
      open_config_editor(env.h.w, loop, env.host, writer.fn());
    else
      close_failed_config_editor(env.h.w, c.message);
    // The message goes both to the status line and to standard error, prefixed with the program
    // name and a colon.
    const std::string err = ::testing::internal::GetCapturedStderr();

    EXPECT_FALSE(env.h.w.config_editor);
    EXPECT_EQ(env.h.w.status_message, c.message);
    EXPECT_EQ(err, "tolvan: " + c.message + "\n");
    EXPECT_FALSE(loop.exit_requested);
    // The session is read back from disk; apart from config_window, every key must equal what was
    // saved before the failure.
    Session after = load_session(env.h.w.session_file);
    after.config_window = before.config_window;  // a closed editor stores its own
    EXPECT_EQ(after, before);
  }
}

// The window's size, 640 by 720 here, is divided by the scale. At 2.0 it is stored as 320 by 360,
// while the position 120, 80 is kept as is. A maximised or minimised window leaves the earlier
// record untouched.
TEST(CloseConfigEditor, StoresANormalGeometryOnlyAndKeepsTheOtherKeys) {
  const WindowState earlier{1, 2, 300, 200};
  struct Case {
    const char* name;
    bool maximized;
    bool minimized;
    double scale;
    std::optional<WindowState> stored;
  };
  const std::vector<Case> cases = {
      {"normal", false, false, 1.0, WindowState{120, 80, 640, 720}},
      {"normal at scale 2", false, false, 2.0, WindowState{120, 80, 320, 360}},
      {"maximised keeps the earlier record", true, false, 1.0, earlier},
      {"minimised keeps the earlier record", false, true, 1.0, earlier},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ConfigEnv env;
    env.write_init("return {}");
    Session before;
    before.git_window = WindowState{5, 6, 1000, 700};
    before.config_window = earlier;
    before.tabs = {"/a", "/b"};
    before.active_tab = 1;
    save_session(before, env.h.w.session_file);
    RecordingWindow* window = env.put_editor();
    window->position = {120, 80};
    window->scale = c.scale;
    window->minimized = c.minimized;
    // Maximised is read from the editor's state but minimised from the window, so each flag is set
    // where close_config_editor looks for it.
    env.h.w.config_editor->state.scale = static_cast<float>(c.scale);
    env.h.w.config_editor->state.maximized = c.maximized;

    close_config_editor(env.h.w);

    EXPECT_FALSE(env.h.w.config_editor);
    Session after = load_session(env.h.w.session_file);
    EXPECT_EQ(after.config_window, c.stored);
    // After checking the stored record, it is overwritten with the earlier one, so the
    // whole-session comparison covers only the other keys.
    after.config_window = before.config_window;
    EXPECT_EQ(after, before);
  }
}

// The same key fills both the logical key and the key without modifiers; `text` is the character
// the press would type, if any.
KeyEvent key_of(std::string key, std::optional<std::string> text) {
  KeyEvent e;
  e.logical_key = Key::of(key);
  e.key_without_modifiers = Key::of(key);
  e.text = std::move(text);
  return e;
}

// A named key such as Enter or Escape carries no text.
KeyEvent key_of(NamedKey named) {
  KeyEvent e;
  e.logical_key = Key::of(named);
  e.key_without_modifiers = Key::of(named);
  return e;
}

// The editor's life around another program's write to init.lua: the watcher's
// notice applies the file to the Git window but leaves the user's text and says
// so; a save then asks before replacing the file, again after a Cancel, and
// once answered the file holds the user's text and applies as usual.
TEST(ConfigEditorLifecycle, AnOutsideChangeIsReplacedOnlyAfterTheSavePromptAsks) {
  ConfigEnv env;
  env.write_init("return { theme = 'space' }");
  RecordingEventLoop loop;
  FakeDefaultWriter writer;
  open_config_editor(env.h.w, loop, env.host, writer.fn());
  ASSERT_TRUE(env.h.w.config_editor);
  ConfigEditor& editor = *env.h.w.config_editor;
  // value() is taken on each answer, so an event the editor answers with an error throws and fails
  // the test.
  auto send = [&](const WindowEvent& event) {
    return editor.window_event(editor_context(env.h.w, env.host, EditorInstant{}), event).value();
  };
  auto press = [&](KeyEvent key, std::uint32_t mods = 0) {
    // Modifiers are sent before every key, so a plain press after the save chord no longer carries
    // Control.
    send(ModifiersChanged{Modifiers{mods}});
    return send(KeyboardInput{std::move(key)});
  };
  auto save_chord = [&] { return press(key_of("s", std::nullopt), Modifiers::kControl); };
  // The caret starts at the beginning of the document, so typing "--" and Enter puts a comment
  // line above the loaded text.
  for (const char ch : std::string("--\n")) {
    if (ch == '\n') {
      press(key_of(NamedKey::Enter));
    } else {
      press(key_of(std::string(1, ch), std::string(1, ch)));
    }
  }
  const std::string typed = "--\nreturn { theme = 'space' }";
  ASSERT_EQ(buffer_text(editor.state.document.edit_cursor()), typed);

  const std::string theirs = "return { theme = 'mars' }";
  env.write_init(theirs);
  // The watcher's notice applies the file on disk (theme mars) to the Git window, yet the editor
  // keeps the unsaved text and only notes the change.
  env.changed();  // the watcher's notice
  EXPECT_EQ(env.h.w.theme, *builtin_theme("mars"));
  EXPECT_EQ(buffer_text(editor.state.document.edit_cursor()), typed);
  EXPECT_EQ(editor.state.status_text, "init.lua changed on disk; saving will overwrite it");

  // With an outside change pending, the save chord opens the prompt instead of writing, and its
  // outcome is Nothing.
  EXPECT_EQ(save_chord(), EditorOutcome::Nothing);
  EXPECT_TRUE(editor.state.save_prompt);
  EXPECT_EQ(press(key_of(NamedKey::Escape)), EditorOutcome::Nothing);
  EXPECT_EQ(save_chord(), EditorOutcome::Nothing);  // asked again after Cancel
  EXPECT_TRUE(editor.state.save_prompt);
  EXPECT_EQ(testing::read_file(env.init_lua()), theirs);

  // Enter confirms the prompt and the outcome becomes Saved; the test then runs the apply step
  // itself.
  ASSERT_EQ(press(key_of(NamedKey::Enter)), EditorOutcome::Saved);
  env.apply();  // what the application runs for Saved
  EXPECT_EQ(testing::read_file(env.init_lua()), typed);
  EXPECT_EQ(env.h.w.theme, *builtin_theme("space"));
  EXPECT_EQ(editor.state.status_text, "Saved and applied");

  // The watcher then sees the editor's own write: nothing to note or reload.
  press(key_of("x", "x"));
  // After the editor's own write, a notice changes neither the status text nor the prompt, so the
  // next save chord saves at once.
  env.changed();
  EXPECT_EQ(editor.state.status_text, "Saved and applied");
  EXPECT_EQ(save_chord(), EditorOutcome::Saved);
}

// Closing with no editor open writes no session file at all.
TEST(CloseConfigEditor, WithoutAnEditorWritesNothing) {
  ConfigEnv env;
  close_config_editor(env.h.w);
  EXPECT_FALSE(std::filesystem::exists(*env.h.w.session_file));
}

TEST(EditorContext, FollowsTheGitWindow) {
  struct Case {
    bool cursor_blink;
    bool caret_visible;
    bool expected_caret;
  };
  // With blinking on, the caret follows the blink phase; with blinking off, it is shown whatever
  // the phase.
  for (const Case& c :
       std::vector<Case>{{true, false, false}, {true, true, true}, {false, false, true}}) {
    SCOPED_TRACE(::testing::Message()
                 << "blink " << c.cursor_blink << " phase " << c.caret_visible);
    ConfigEnv env;
    env.h.w.cursor_blink = c.cursor_blink;
    env.h.w.caret_visible = c.caret_visible;
    env.h.w.editor_title_height = 26;
    env.h.w.ui_font = "Fira Code";
    const EditorContext context = editor_context(env.h.w, env.host, EditorInstant{});
    EXPECT_EQ(context.caret_visible, c.expected_caret);
    EXPECT_EQ(context.title_bar_height, 26);
    EXPECT_EQ(context.ui_font, "Fira Code");
    // Addresses are compared: the context refers to the Git window's theme rather than holding a
    // copy of it.
    EXPECT_EQ(&context.theme, &env.h.w.theme);
  }
}

}  // namespace
}  // namespace tolvan
