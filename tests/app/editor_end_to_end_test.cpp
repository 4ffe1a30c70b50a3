// The configuration editor in the real program under Xvfb and openbox: another
// program writes init.lua while the editor holds unsaved edits, and bytes that
// are not UTF-8 are pasted from the clipboard and an edit next to them undone.
// Screenshots are saved in the build folder (editor-*.png) for a person to
// look at.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "app/end_to_end.h"
#include "config_test_env.h"
#include "support/scratch_repo.h"

namespace tolvan {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::RunningProgram;
using testing::WindowGeometry;

// The editor's default size and its prompt: a 380 by 116 box in the middle,
// buttons 100 by 28 with 8 between them, 16 from the box's right and bottom.
struct PromptPlace {
  int box_x, box_y;
  int button_y;   // centre of the buttons' row
  int cancel_x;   // centre of Cancel
  int next_to_x;  // centre of the button left of Cancel
};

PromptPlace prompt_place(const WindowGeometry& editor) {
  const int box_x = std::max((editor.width - 380) / 2, 0);
  const int box_y = std::max((editor.height - 116) / 2, 0);
  const int cancel_left = box_x + 380 - 16 - 100;
  return {box_x, box_y, box_y + 116 - 16 - 14, cancel_left + 50, cancel_left - 108 + 50};
}

// Ink inside the prompt's box: none while no prompt shows over the empty lower
// part of the text.
int prompt_ink(const RgbaImage& shot, const WindowGeometry& editor) {
  const PromptPlace p = prompt_place(editor);
  return testing::ink(shot, editor, p.box_x + 4, p.box_y + 4, p.box_x + 376, p.box_y + 112);
}

// Pixels of the status line (the bottom 24 px) in a red like the theme's
// conflict colour, which marks a notice or an error; the ordinary status is grey.
int red_status_pixels(const RgbaImage& shot, const WindowGeometry& g) {
  int n = 0;
  for (int y = g.height - 22; y < g.height - 2; ++y) {
    for (int x = 4; x < std::min(g.width, 600); ++x) {
      const int sx = g.x + x, sy = g.y + y;
      if (sx < 0 || sy < 0 || sx >= static_cast<int>(shot.width) ||
          sy >= static_cast<int>(shot.height))
        continue;
      const std::uint8_t* px =
          shot.at(static_cast<std::uint32_t>(sx), static_cast<std::uint32_t>(sy));
      if (px[0] > px[1] + 50 && px[0] > px[2] + 50) ++n;
    }
  }
  return n;
}

struct Look {
  int prompt = -1;
  int red_status = -1;
};

Look look(const RunningProgram& editor, const std::string& name) {
  const std::optional<RgbaImage> shot =
      RunningProgram::screenshot(RunningProgram::shot_path("editor-" + name));
  if (!shot) return {};
  const WindowGeometry g = editor.geometry();
  return {prompt_ink(*shot, g), red_status_pixels(*shot, g)};
}

// Starts the program on a small repository with `init` as init.lua and opens
// the editor from the title bar's configuration button; the editor's window is
// then the one presses and keys go to.
void start_with_editor(RunningProgram& program, const testing::ScratchRepo& repo,
                       const testing::ConfigFolder& config) {
  ASSERT_TRUE(program.start({.args = {repo.path()}, .config_home = config.root()}));
  ASSERT_TRUE(program.wait_for_window("^tolvan - "));
  ASSERT_FALSE(program.ended());
  program.press(program.geometry().width - 3 * 44 - 17, 15);  // the configuration button
  ASSERT_TRUE(program.wait_for_window("^tolvan - init.lua$", 10s)) << "no editor window";
  program.activate();
  ASSERT_TRUE(testing::poll_until(
      [&] { return testing::shell_output("xdotool getactivewindow") == program.window() + "\n"; },
      5s))
      << "the editor does not have the focus";
  // Shift alone does nothing in the editor; once it is handled, so is the focus
  // that came before it, and the editor's frame is drawn.
  ASSERT_TRUE(program.key_drawn("shift"));
}

// Closes the editor, whose text is saved, then the Git window; the program ends.
void close_both(RunningProgram& program, const testing::ScratchRepo& repo) {
  program.close();
  ASSERT_TRUE(
      program.wait_for_window("^tolvan - " + fs::path(repo.path()).filename().string() + "$"));
  program.close();
  EXPECT_EQ(program.wait_exit(5s), 0);
}

TEST(EditorEndToEnd, AnOutsideChangeUnderUnsavedEditsIsReplacedOnlyAfterAsking) {
  testing::EndToEnd e2e;
  if (const auto& why = e2e.skip_reason()) GTEST_SKIP() << *why;
  testing::ScratchRepo repo;
  repo.commit_file("readme.txt", "hello\n", "first");
  testing::ConfigFolder config;
  config.write("init.lua", "return {}\n");

  RunningProgram program;
  start_with_editor(program, repo, config);
  if (HasFatalFailure()) return;
  ASSERT_EQ(look(program, "outside-before").red_status, 0) << "a red status line at the start";

  // The edits are in (and drawn) before the file changes under them.
  ASSERT_TRUE(program.type_drawn("-- mine"));
  ASSERT_TRUE(program.key_drawn("Return"));
  const std::string mine = "-- mine\nreturn {}\n";

  // Another program rewrites the file while the edits are unsaved.
  const std::string theirs = "return { theme = 'mars' }\n";
  config.write("init.lua", theirs);
  Look seen;
  EXPECT_TRUE(testing::poll_until(
      [&] {
        seen = look(program, "outside-notice");
        return seen.red_status > 30;
      },
      5s, 250ms))
      << "no notice in the status line (see editor-outside-notice.png)";
  EXPECT_EQ(seen.prompt, 0);

  // The save asks and writes nothing; Escape is Cancel and keeps the file.
  RunningProgram::key("ctrl+s");
  EXPECT_TRUE(
      testing::poll_until([&] { return look(program, "outside-prompt").prompt > 200; }, 3s, 200ms))
      << "the save did not ask (see editor-outside-prompt.png)";
  EXPECT_EQ(testing::read_file(config.init_lua()), theirs);
  RunningProgram::key("Escape");
  EXPECT_TRUE(testing::poll_until([&] { return look(program, "outside-cancelled").prompt == 0; },
                                  3s, 200ms))
      << "Escape left the prompt (see editor-outside-cancelled.png)";
  EXPECT_EQ(testing::read_file(config.init_lua()), theirs);

  // Asked again; Save, beside Cancel, replaces the file with the user's text.
  RunningProgram::key("ctrl+s");
  ASSERT_TRUE(testing::poll_until([&] { return look(program, "outside-asked-again").prompt > 200; },
                                  3s, 200ms))
      << "the second save did not ask (see editor-outside-asked-again.png)";
  const PromptPlace p = prompt_place(program.geometry());
  program.press(p.next_to_x, p.button_y);
  EXPECT_TRUE(
      testing::poll_until([&] { return testing::read_file(config.init_lua()) == mine; }, 3s))
      << testing::read_file(config.init_lua());
  Look saved;
  EXPECT_TRUE(testing::poll_until(
      [&] {
        saved = look(program, "outside-saved");
        return saved.prompt == 0 && saved.red_status == 0;
      },
      3s, 250ms))
      << "the prompt or the notice stayed (see editor-outside-saved.png)";

  // The next save is the usual one.
  RunningProgram::key("ctrl+Home");
  RunningProgram::type("-");
  RunningProgram::key("ctrl+s");
  EXPECT_TRUE(
      testing::poll_until([&] { return testing::read_file(config.init_lua()) == "-" + mine; }, 3s))
      << testing::read_file(config.init_lua());
  close_both(program, repo);
}

// A lone continuation byte pasted at the end of a comment, a letter typed just
// before it and undone: the file saved holds the comment with U+FFFD in the
// byte's place, as a file that is not UTF-8 is shown, and nothing else.
TEST(EditorEndToEnd, PastedBytesThatAreNotUtf8UndoExactly) {
  testing::EndToEnd e2e;
  if (const auto& why = e2e.skip_reason()) GTEST_SKIP() << *why;
  if (!testing::have_program("xclip")) GTEST_SKIP() << "needs xclip";
  testing::ScratchRepo repo;
  repo.commit_file("readme.txt", "hello\n", "first");
  testing::ConfigFolder config;
  config.write("init.lua", "--\nreturn {}\n");

  RunningProgram program;
  start_with_editor(program, repo, config);
  if (HasFatalFailure()) return;
  // Offered as UTF-8 text, as a careless program may.
  ASSERT_EQ(RunningProgram::run("printf '\\245' | xclip -selection clipboard -t UTF8_STRING -i"),
            0);

  RunningProgram::key("End");
  RunningProgram::key("ctrl+v");
  RunningProgram::key("Left");
  RunningProgram::type("a");
  ASSERT_TRUE(program.key_drawn("ctrl+z"));
  look(program, "paste-undone");
  RunningProgram::key("ctrl+s");
  EXPECT_TRUE(testing::poll_until(
      [&] { return testing::read_file(config.init_lua()) != "--\nreturn {}\n"; }, 3s));
  EXPECT_EQ(testing::read_file(config.init_lua()), "--\xEF\xBF\xBD\nreturn {}\n");
  close_both(program, repo);
}

}  // namespace
}  // namespace tolvan
