// The editor window's own operations: attributes, redraw coalescing, closing
// with the save prompt, the stored geometry and saving with a status line.
#include <gtest/gtest.h>

#include "editor_fixture.h"

namespace tolvan::test {
namespace {

// A stored size below the minimum becomes 320 × 200; a larger one and its position are kept; with
// nothing stored the size is 640 × 720 and the base position is dropped. Decorations are always
// off and the window is resizable.
TEST(ConfigEditorAttributes, StoredGeometryIsClampedAndPlaced) {
  struct Case {
    const char* name;
    std::optional<WindowState> stored;
    std::pair<double, double> size;
    std::optional<PhysicalPosition> position;
  };
  const Case cases[] = {
      {"too small", WindowState{10, 20, 100, 50}, {320, 200}, PhysicalPosition{10, 20}},
      {"kept", WindowState{-5, 7, 900, 1000}, {900, 1000}, PhysicalPosition{-5, 7}},
      {"none stored", std::nullopt, {640, 720}, std::nullopt},
  };
  for (const Case& c : cases) {
    WindowAttributes base;
    base.position = PhysicalPosition{1, 1};
    base.decorations = true;
    // base comes with a position and decorations on, so the checks show the function overriding
    // both.
    const WindowAttributes a = config_editor_window_attributes(base, c.stored);
    EXPECT_EQ(a.title, "tolvan - init.lua") << c.name;
    EXPECT_FALSE(a.decorations) << c.name;
    EXPECT_TRUE(a.resizable) << c.name;
    EXPECT_EQ(a.inner_size, c.size) << c.name;
    EXPECT_EQ(a.position, c.position) << c.name;
  }
}

TEST(ConfigEditorOpen, CreatesItsWindowOnTheLoop) {
  // FixedAdvance gives every character the same width, so layout sizes don't depend on real font
  // data.
  FontSystem fonts{FixedAdvance{}};
  const Theme theme = Theme::fallback();
  const auto chords = default_key_chords();
  RecordingEventLoop loop;
  ScratchDir folder;
  write_file(folder.path() / "init.lua", "return {}\n");
  EditorContext ctx{.font_system = fonts,
                    .theme = theme,
                    .ui_font = "x",
                    .key_chords = chords,
                    .title_bar_height = 41};
  // open builds the window through the loop, so the recording loop captures the attributes it
  // asked for.
  auto opened = ConfigEditor::open(loop, ctx, folder.path() / "init.lua", std::nullopt);
  ASSERT_TRUE(opened) << opened.error();
  std::unique_ptr<ConfigEditor> editor = std::move(*opened);
  ASSERT_EQ(loop.created.size(), 1u);
  EXPECT_EQ(loop.created[0].title, "tolvan - init.lua");
  EXPECT_TRUE(loop.created[0].large_icon);
  EXPECT_EQ(loop.created[0].inner_size, (std::pair<double, double>{640, 720}));
  // title_bar_height comes from the context, not from a built-in value.
  EXPECT_EQ(editor->state.title_bar_height, 41);
  EXPECT_EQ(editor->state.status_text, "Ctrl+S saves and applies");
  EXPECT_FALSE(editor->state.status_is_error);
  EXPECT_TRUE(editor->state.focused);
  EXPECT_FALSE(editor->state.save_prompt);
  // The system's move and resize ask the editor's own hit test.
  ASSERT_TRUE(loop.windows[0]->hit_test);
  // A point one pixel in from the left edge, halfway down, answers a west resize.
  EXPECT_EQ(loop.windows[0]->hit_test(1, 300), HitTestResult::resize(ResizeDirection::West));
}

// The editor's stored geometry is fitted to the displays like the Git
// window's: a damaged record still opens the whole window on the screen.
TEST(ConfigEditorOpen, OpensWholeOnTheDisplay) {
  FontSystem fonts{FixedAdvance{}};
  const Theme theme = Theme::fallback();
  const auto chords = default_key_chords();
  ScratchDir folder;
  EditorContext ctx{.font_system = fonts, .theme = theme, .ui_font = "x", .key_chords = chords};
  struct Case {
    const char* name;
    std::optional<WindowState> stored;
    std::pair<double, double> size;
    PhysicalPosition position;
  };
  // Against a 1600 × 1000 area: nothing stored centres at ((1600 − 640) / 2, (1000 − 720) / 2) =
  // (480, 140); a width of 4294967295 is cut to the 1600 area width; a window far off screen is
  // moved to x 1600 − 640 = 960, y 0.
  const Case cases[] = {
      {"none stored: centred", std::nullopt, {640, 720}, {480, 140}},
      {"stored width 4294967295", WindowState{0, 0, 4294967295u, 500}, {1600, 500}, {0, 0}},
      {"stored off the screen", WindowState{9000, -9000, 640, 720}, {640, 720}, {960, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingEventLoop loop;
    loop.usable_areas = {ScreenArea{0, 0, 1600, 1000}};
    auto editor = ConfigEditor::open(loop, ctx, folder.path() / "init.lua", c.stored);
    ASSERT_EQ(loop.created.size(), 1u);
    EXPECT_EQ(loop.created[0].inner_size, c.size);
    EXPECT_EQ(loop.created[0].position, c.position);
  }
}

using ConfigEditorWindowTest = EditorTest;

// Two requests with none served reach the window once; RedrawRequested clears the pending flag, so
// the next request reaches the window again.
TEST_F(ConfigEditorWindowTest, RedrawRequestsAreCoalescedUntilAFrame) {
  open();
  editor->request_redraw();
  editor->request_redraw();
  EXPECT_EQ(window->redraw_requests, 1);
  send(RedrawRequested{});
  EXPECT_FALSE(editor->state.redraw_pending);
  editor->request_redraw();
  EXPECT_EQ(window->redraw_requests, 2);
}

// A clean document closes at once: request_close returns the asked outcome and CloseRequested
// returns Close, with no prompt.
TEST_F(ConfigEditorWindowTest, CleanDocumentClosesAtOnce) {
  open("return {}");
  EXPECT_EQ(editor->request_close(EditorOutcome::CloseAndExit), EditorOutcome::CloseAndExit);
  EXPECT_EQ(send(CloseRequested{}), EditorOutcome::Close);
  EXPECT_FALSE(editor->state.save_prompt);
}

// The window is minimised and unfocused beforehand, so restoring and focusing it can only come
// from showing the prompt.
TEST_F(ConfigEditorWindowTest, DirtyDocumentShowsThePromptAndComesForward) {
  open("return {}");
  press(char_key("a", "a"));
  window->minimized = true;
  window->focused = false;
  EXPECT_EQ(send(CloseRequested{}), EditorOutcome::Nothing);
  EXPECT_EQ(editor->state.save_prompt, EditorOutcome::Close);
  EXPECT_FALSE(window->minimized);
  EXPECT_NE(std::find(window->calls.begin(), window->calls.end(), "focus_window"),
            window->calls.end());
  // Closing the Git window before the answer replaces what the prompt answers.
  EXPECT_EQ(editor->request_close(EditorOutcome::CloseAndExit), EditorOutcome::Nothing);
  EXPECT_EQ(editor->state.save_prompt, EditorOutcome::CloseAndExit);
}

// Every way of answering the prompt, with what it answers and leaves on disk.
TEST_F(ConfigEditorWindowTest, PromptAnswers) {
  // The ways of answering: each button, the Enter and Escape keys, and input that misses the
  // buttons.
  enum class How { SaveButton, DontSaveButton, CancelButton, Enter, Escape, Elsewhere };
  struct Case {
    const char* name;
    How how;
    EditorOutcome outcome;
    bool saved;
    bool prompt_left;
  };
  const Case cases[] = {
      {"save", How::SaveButton, EditorOutcome::CloseAndExit, true, false},
      {"don't save", How::DontSaveButton, EditorOutcome::CloseAndExit, false, false},
      {"cancel", How::CancelButton, EditorOutcome::Nothing, false, false},
      {"enter", How::Enter, EditorOutcome::CloseAndExit, true, false},
      {"escape", How::Escape, EditorOutcome::Nothing, false, false},
      {"press beside the buttons", How::Elsewhere, EditorOutcome::Nothing, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    open("old");
    press(char_key("x", "x"));
    ASSERT_EQ(editor->request_close(EditorOutcome::CloseAndExit), EditorOutcome::Nothing);
    // The button rectangles come from the layout at the moment the prompt shows; each press goes
    // to the centre of one.
    const EditorLayout l = editor_layout(editor->state, 0);
    auto centre = [&](PromptButton b) {
      const auto& r = l.prompt_buttons[static_cast<std::size_t>(b)];
      return std::pair{r.x + r.w / 2, r.y + r.h / 2};
    };
    EditorOutcome got = EditorOutcome::Nothing;
    switch (c.how) {
      case How::SaveButton:
        got = click(centre(PromptButton::Save).first, centre(PromptButton::Save).second);
        break;
      case How::DontSaveButton:
        got = click(centre(PromptButton::DontSave).first, centre(PromptButton::DontSave).second);
        break;
      case How::CancelButton:
        got = click(centre(PromptButton::Cancel).first, centre(PromptButton::Cancel).second);
        break;
      case How::Enter:
        got = press(named_key(NamedKey::Enter));
        break;
      case How::Escape:
        got = press(named_key(NamedKey::Escape));
        break;
      // The q is not typed, the wheel doesn't scroll and the close button doesn't close while the
      // prompt shows.
      case How::Elsewhere:
        // Typing, the wheel and a press on the close button do nothing either.
        press(char_key("q", "q"));
        send(MouseWheel{0, -3});
        got = click(l.width - 10, 15);
        break;
    }
    EXPECT_EQ(got, c.outcome);
    // Only Save and Enter write the edited text; every other answer leaves the file as loaded.
    EXPECT_EQ(read_file(path), c.saved ? "xold" : "old");
    EXPECT_EQ(editor->state.save_prompt.has_value(), c.prompt_left);
    // No answer changes the edits, whether the prompt stays or goes.
    EXPECT_EQ(text(), "xold");
  }
}

// Another program rewrote init.lua under unsaved edits: the save chord writes
// nothing and asks (Save, Cancel) with the chord's outcome held. Save replaces
// the file once; Cancel keeps it, and the next save asks again.
TEST_F(ConfigEditorWindowTest, SavingOverAnOutsideChangeAsksFirst) {
  // The ways of answering the outside-change prompt; it has no Don't save button.
  enum class How { SaveButton, Enter, CancelButton, Escape, WhereSaveStoodBeside };
  struct Case {
    const char* name;
    How how;
    EditorOutcome outcome;
    std::string file;
    bool prompt_left;
    bool next_save_asks;
  };
  const Case cases[] = {
      {"save", How::SaveButton, EditorOutcome::Saved, "xold", false, false},
      {"enter", How::Enter, EditorOutcome::Saved, "xold", false, false},
      {"cancel", How::CancelButton, EditorOutcome::Nothing, "theirs", false, true},
      {"escape", How::Escape, EditorOutcome::Nothing, "theirs", false, true},
      // Without Don't save, Save moves next to Cancel; its old place is empty.
      {"press where Save stands beside Don't save", How::WhereSaveStoodBeside,
       EditorOutcome::Nothing, "theirs", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    open("old");
    press(char_key("x", "x"));
    // The outside write comes after the edit, so the disk now differs from what the editor loaded.
    write_file(path, "theirs");

    // The chord returns Nothing and holds Saved as the prompt's outcome instead of writing.
    EXPECT_EQ(press(char_key("s", std::nullopt), Modifiers::kControl), EditorOutcome::Nothing);
    EXPECT_EQ(read_file(path), "theirs");
    ASSERT_EQ(editor->state.save_prompt, EditorOutcome::Saved);
    EXPECT_EQ(editor->state.prompt_kind, PromptKind::OutsideChange);
    EXPECT_EQ(editor->state.status_text, "init.lua changed on disk; saving will overwrite it");
    EXPECT_TRUE(editor->state.status_is_error);

    const EditorLayout l = editor_layout(editor->state, 0);
    auto click_on = [&](const LayoutRect& r) { return click(r.x + r.w / 2, r.y + r.h / 2); };
    EditorOutcome got = EditorOutcome::Nothing;
    switch (c.how) {
      case How::SaveButton:
        got = click_on(l.prompt_buttons[static_cast<std::size_t>(PromptButton::Save)]);
        break;
      case How::Enter:
        got = press(named_key(NamedKey::Enter));
        break;
      case How::CancelButton:
        got = click_on(l.prompt_buttons[static_cast<std::size_t>(PromptButton::Cancel)]);
        break;
      case How::Escape:
        got = press(named_key(NamedKey::Escape));
        break;
      case How::WhereSaveStoodBeside: {
        // Moved 108 pixels left of Save, the place named in the case; no button lies there, so the
        // prompt stays.
        LayoutRect left = l.prompt_buttons[static_cast<std::size_t>(PromptButton::Save)];
        left.x -= 8 + 100;
        got = click_on(left);
        break;
      }
    }
    EXPECT_EQ(got, c.outcome);
    EXPECT_EQ(read_file(path), c.file);
    EXPECT_EQ(editor->state.save_prompt.has_value(), c.prompt_left);
    EXPECT_EQ(text(), "xold");

    // A prompt left open is dismissed first so the next keys type and save normally.
    if (c.prompt_left) press(named_key(NamedKey::Escape));
    press(char_key("y", "y"));
    // Once Save has replaced the file, saving writes again without asking ("xyold"); after Cancel
    // or Escape the file still differs, so the next save asks again and writes nothing.
    EXPECT_EQ(press(char_key("s", std::nullopt), Modifiers::kControl),
              c.next_save_asks ? EditorOutcome::Nothing : EditorOutcome::Saved);
    EXPECT_EQ(editor->state.save_prompt.has_value(), c.next_save_asks);
    EXPECT_EQ(read_file(path), c.next_save_asks ? "theirs" : "xyold");
  }
}

// Closing with unsaved edits over a changed file asks twice, each about one
// thing: whether to keep the edits, then whether they may replace the file.
TEST_F(ConfigEditorWindowTest, ClosingOverAnOutsideChangeAsksBeforeReplacingIt) {
  open("old");
  press(char_key("x", "x"));
  // The first prompt, about unsaved changes, shows before anything happens on disk.
  ASSERT_EQ(editor->request_close(EditorOutcome::CloseAndExit), EditorOutcome::Nothing);
  // The change comes while the first prompt shows.
  std::filesystem::remove(path);
  // A focus event is sent without a prior loss of focus; it still checks the file, and the
  // deletion shows in the status line while the first prompt stays as it was.
  send(Focused{true});
  EXPECT_EQ(editor->state.status_text, "init.lua deleted on disk; saving will write it again");
  EXPECT_EQ(editor->state.prompt_kind, PromptKind::UnsavedChanges);

  // Enter accepts saving, but since the file changed it writes nothing; a second prompt about the
  // outside change takes over, holding CloseAndExit.
  EXPECT_EQ(press(named_key(NamedKey::Enter)), EditorOutcome::Nothing);
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_EQ(editor->state.save_prompt, EditorOutcome::CloseAndExit);
  EXPECT_EQ(editor->state.prompt_kind, PromptKind::OutsideChange);

  const auto save =
      editor_layout(editor->state, 0).prompt_buttons[static_cast<std::size_t>(PromptButton::Save)];
  // Save on the second prompt writes the edits and closes with the held outcome.
  EXPECT_EQ(click(save.x + 1, save.y + 1), EditorOutcome::CloseAndExit);
  EXPECT_EQ(read_file(path), "xold");
  EXPECT_FALSE(editor->state.document.dirty);
}

// The third button rectangle's far corner at (x + w, y + h) still counts as a press on it, and the
// prompt goes away.
TEST_F(ConfigEditorWindowTest, PromptButtonsIncludeTheirEdges) {
  open("old");
  press(char_key("x", "x"));
  editor->request_close(EditorOutcome::Close);
  const auto cancel = editor_layout(editor->state, 0).prompt_buttons[2];
  EXPECT_EQ(click(cancel.x + cancel.w, cancel.y + cancel.h), EditorOutcome::Nothing);
  EXPECT_FALSE(editor->state.save_prompt);
}

TEST_F(ConfigEditorWindowTest, FailedSaveFromThePromptKeepsTheEditorOpen) {
  // open(nullopt) writes no file first, which leaves room for the folder below.
  open(std::nullopt);
  // A folder where the file should be makes every write fail.
  std::filesystem::create_directory(path);
  press(char_key("x", "x"));
  editor->request_close(EditorOutcome::Close);
  // Enter chooses Save; when the write fails the prompt goes, the window stays open and the
  // document stays dirty.
  EXPECT_EQ(press(named_key(NamedKey::Enter)), EditorOutcome::Nothing);
  EXPECT_FALSE(editor->state.save_prompt);
  EXPECT_TRUE(editor->state.document.dirty);
  EXPECT_TRUE(editor->state.status_text.starts_with("couldn't save: "))
      << editor->state.status_text;
  // Something follows the prefix, so the reason for the failure is shown.
  EXPECT_GT(editor->state.status_text.size(), std::string("couldn't save: ").size());
  EXPECT_TRUE(editor->state.status_is_error);
}

TEST_F(ConfigEditorWindowTest, WindowStateOnlyForANormalWindow) {
  struct Case {
    const char* name;
    bool maximized;
    bool minimized;
    PhysicalSize size;
    double scale;
    std::optional<WindowState> expected;
  };
  // The size is divided by the scale and rounded: 1001 / 2 = 500.5 gives 501 and 600 / 2 gives
  // 300; a maximised or minimised window or a zero width gives no state.
  const Case cases[] = {
      {"normal", false, false, {800, 600}, 1.0, WindowState{-3, 40, 800, 600}},
      {"scaled and rounded", false, false, {1001, 600}, 2.0, WindowState{-3, 40, 501, 300}},
      {"maximised", true, false, {800, 600}, 1.0, std::nullopt},
      {"minimised", false, true, {800, 600}, 1.0, std::nullopt},
      {"no width", false, false, {0, 600}, 1.0, std::nullopt},
  };
  for (const Case& c : cases) {
    // Each case opens with its own physical size and scale; the Resized event then brings the
    // editor in line with the window.
    open("", c.size, c.scale);
    window->position = {-3, 40};
    window->maximized = c.maximized;
    window->minimized = c.minimized;
    send(Resized{c.size.width, c.size.height});
    EXPECT_EQ(editor->window_state(), c.expected) << c.name;
  }
}

TEST_F(ConfigEditorWindowTest, FileThatIsNotUtf8OpensReadOnlyAndIsNeverWritten) {
  // The string holds a byte that isn't valid UTF-8, so the file opens read-only.
  const std::string bytes = "return { theme = \"\xff\" }";
  open(bytes);
  EXPECT_TRUE(editor->state.status_is_error);
  EXPECT_NE(editor->state.status_text.find("read-only"), std::string::npos)
      << editor->state.status_text;
  // Typing changes nothing in a read-only document, and the save chord fails with an error and
  // leaves the file as it was.
  press(char_key("a", "a"));
  EXPECT_EQ(press(char_key("s", std::nullopt), Modifiers::kControl), EditorOutcome::Nothing);
  EXPECT_TRUE(editor->state.status_text.starts_with("couldn't save: "))
      << editor->state.status_text;
  EXPECT_EQ(read_file(path), bytes);
  // Closing needs no prompt: nothing was changed.
  EXPECT_EQ(send(CloseRequested{}), EditorOutcome::Close);
}

TEST_F(ConfigEditorWindowTest, ReadOnlyNoticeGoesWhenTheFileOpensEditable) {
  // A file of one invalid byte opens read-only.
  open("\xfe");
  ASSERT_TRUE(editor->state.document.read_only());
  write_file(path, "return {}");
  // The time is moved forward so the focus event sees the file as changed and loads it again.
  std::filesystem::last_write_time(path,
                                   std::filesystem::last_write_time(path) + std::chrono::hours(1));
  send(Focused{true});
  EXPECT_FALSE(editor->state.document.read_only());
  // Loading editable text clears the read-only notice and shows the ready status.
  EXPECT_EQ(editor->state.status_text, "Ctrl+S saves and applies");
  EXPECT_FALSE(editor->state.status_is_error);
  press(char_key("a", "a"));
  // Saving now works, with the typed a in front of the reloaded text.
  EXPECT_EQ(press(char_key("s", std::nullopt), Modifiers::kControl), EditorOutcome::Saved);
  EXPECT_EQ(read_file(path), "areturn {}");
}

}  // namespace
}  // namespace tolvan::test
