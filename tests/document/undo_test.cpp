/*
 * Drives a Document through short scripts of edits, motions and undo/redo. It checks how edits
 * gather into undo groups, how revision and dirty move, and how a font family change marks the
 * text for recolouring. Each case opens a fresh Document on init.lua in the fixture's ScratchDir,
 * so cases share a folder but never a document.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "document/document.h"
#include "support/files.h"
#include "support/scratch_dir.h"
#include "text/helpers.h"

namespace tolvan {
namespace {

using testing::ScratchDir;

// Runs one step of a small script: "type:<text>" types each character as an Insert
// action, "bs", "del", "enter", "left", "right", "shift-left", "home", "end",
// "select-all", "delete-selection", "paste:<text>" (insert_text), "undo", "redo".
void run(Document& doc, FontSystem& fonts, std::string_view step) {
  // Each byte after "type:" becomes its own Insert action, while "paste:" hands the rest to
  // insert_text in one call.
  if (step.starts_with("type:")) {
    for (char c : step.substr(5)) doc.apply_action(fonts, Action::insert(char32_t(c)));
  } else if (step.starts_with("paste:")) {
    doc.insert_text(fonts, step.substr(6));
  } else if (step == "bs") {
    doc.apply_action(fonts, Action::backspace());
  } else if (step == "del") {
    doc.apply_action(fonts, Action::del());
  } else if (step == "enter") {
    doc.apply_action(fonts, Action::enter());
  } else if (step == "left") {
    doc.motion(fonts, Motion::Left, false);
  } else if (step == "right") {
    doc.motion(fonts, Motion::Right, false);
  } else if (step == "shift-left") {
    doc.motion(fonts, Motion::Left, true);
  } else if (step == "home") {
    doc.motion(fonts, Motion::Home, false);
  } else if (step == "end") {
    doc.motion(fonts, Motion::End, false);
  } else if (step == "select-all") {
    doc.select_all();
  } else if (step == "delete-selection") {
    doc.delete_selection(fonts);
  } else if (step == "undo") {
    doc.undo(fonts);
  } else if (step == "redo") {
    doc.redo(fonts);
  } else {
    // An unknown step fails the test but the script carries on.
    ADD_FAILURE() << "unknown step " << step;
  }
}

class DocumentTest : public ::testing::Test {
 protected:
  // Rewrites init.lua and returns a new Document on it, so each call starts with no history and
  // revision 1.
  Document open(std::string_view content) {
    testing::write_file(dir_.path() / "init.lua", content);
    return Document(fonts_, 15, 22, dir_.path() / "init.lua", "JetBrains Mono");
  }

  ScratchDir dir_;
  FontSystem fonts_{FixedAdvance{}};
};

TEST_F(DocumentTest, UndoStepsFollowChangeGroups) {
  struct Case {
    std::string name;
    std::string initial;
    std::vector<std::string_view> script;
    std::string want;
    // The text after each further undo, until nothing is left to undo.
    std::vector<std::string> undone;
  };
  // Traces: "a motion between edits" undoes "c" before "ab", so a motion ends a group; in "delete
  // then backspace join" the del at the end of "abcd" removes nothing and both backspaces undo in
  // one step; "an edit that changes nothing" is a backspace on empty text, which leaves redo able
  // to bring back 'a'.
  const Case cases[] = {
      {"typing then backspacing twice", "", {"type:abc", "bs", "bs"}, "a", {"abc", ""}},
      {"enter ends a group", "", {"type:x", "enter", "type:y"}, "x\ny", {"x\n", ""}},
      {"a motion between edits", "", {"type:ab", "left", "type:c"}, "acb", {"ab", ""}},
      {"delete then backspace join", "abcd", {"end", "del", "bs", "bs"}, "ab", {"abcd"}},
      {"delete-selection then insert",
       "hello",
       {"select-all", "delete-selection", "paste:bye"},
       "bye",
       {"", "hello"}},
      {"paste over a selection is one group",
       "hello",
       {"end", "shift-left", "shift-left", "paste:p"},
       "help",
       {"hello"}},
      {"insert joins typing", "", {"type:ab", "paste:cd", "type:e"}, "abcde", {""}},
      {"undo past the start", "q", {"type:z", "undo", "undo", "undo"}, "q", {}},
      {"redo after undo", "", {"type:ab", "enter", "type:c", "undo", "undo", "redo"}, "ab\n", {""}},
      {"redo past the end", "", {"type:ab", "undo", "redo", "redo"}, "ab", {""}},
      {"a motion after undo keeps redo",
       "",
       {"type:ab", "enter", "type:c", "undo", "home", "left", "redo"},
       "ab\nc",
       {"ab\n", ""}},
      {"a new edit after undo drops redo",
       "",
       {"type:ab", "enter", "type:c", "undo", "type:d", "left", "redo"},
       "ab\nd",
       {"ab\n", ""}},
      {"an edit that changes nothing keeps redo", "", {"type:a", "undo", "bs", "redo"}, "a", {""}},
      // Pasted bytes that are not UTF-8 become U+FFFD, as in a loaded file, so
      // an edit next to them is undone exactly.
      {"typing before a pasted stray byte",
       "",
       {"paste:\xA5", "home", "type:a"},
       "a\xEF\xBF\xBD",
       {"\xEF\xBF\xBD", ""}},
      {"two halves of a character pasted apart stay apart",
       "",
       {"paste:\xC3", "left", "right", "paste:\xA9"},
       "\xEF\xBF\xBD\xEF\xBF\xBD",
       {"\xEF\xBF\xBD", ""}},
      {"backspacing over pasted broken lines",
       "ab",
       {"end", "paste:1\xFF\n\xFE", "bs", "bs"},
       "ab1\xEF\xBF\xBD",
       {"ab1\xEF\xBF\xBD\n\xEF\xBF\xBD", "ab"}},
  };
  for (const Case& c : cases) {
    Document doc = open(c.initial);
    for (std::string_view step : c.script) run(doc, fonts_, step);
    EXPECT_EQ(buffer_text(doc.edit_cursor()), c.want) << c.name;
    for (const std::string& want : c.undone) {
      doc.undo(fonts_);
      EXPECT_EQ(buffer_text(doc.edit_cursor()), want) << c.name;
    }
    // This shows that `undone` accounts for every group left on the stack.
    EXPECT_TRUE(doc.undo_stack().empty()) << c.name;
  }
}

// revision starts at 1 from the load and rises once per change to the text, an undo included;
// select-all alone does not move it, so delete_selection and the paste take it from 3 to 5.
TEST_F(DocumentTest, RevisionAndDirtyFlag) {
  Document doc = open("abc");
  EXPECT_EQ(doc.revision, 1u);  // the load
  EXPECT_FALSE(doc.dirty);

  // Nothing to undo, and no selection to delete: nothing moves.
  doc.undo(fonts_);
  EXPECT_FALSE(doc.delete_selection(fonts_));
  EXPECT_EQ(doc.revision, 1u);
  EXPECT_FALSE(doc.dirty);
  // No group is open before the first edit.
  EXPECT_FALSE(doc.group().open);

  run(doc, fonts_, "type:x");
  EXPECT_EQ(doc.revision, 2u);
  EXPECT_TRUE(doc.dirty);

  // Undoing back to the loaded text is still dirty.
  doc.undo(fonts_);
  EXPECT_EQ(buffer_text(doc.edit_cursor()), "abc");
  // The undo counts as a change: revision reaches 3 even though the text is back to the loaded
  // one.
  EXPECT_EQ(doc.revision, 3u);
  EXPECT_TRUE(doc.dirty);

  // A selection deletion opens a deleting group; an insertion then starts its own.
  run(doc, fonts_, "select-all");
  EXPECT_TRUE(doc.delete_selection(fonts_));
  EXPECT_EQ(doc.group().edit_class, EditClass::Deleting);
  run(doc, fonts_, "paste:new");
  EXPECT_EQ(doc.group().edit_class, EditClass::Inserting);
  EXPECT_EQ(doc.revision, 5u);
}

// Setting the same family changes nothing; a different family marks the document for highlighting
// and becomes every line's default.
TEST_F(DocumentTest, FontFamilyChangeRecolours) {
  Document doc = open("x = 1\ny = 2");
  // Cleared first so that the checks see only what set_font_family sets.
  doc.needs_highlight = false;
  doc.set_font_family(fonts_, "JetBrains Mono");
  EXPECT_FALSE(doc.needs_highlight);

  doc.set_font_family(fonts_, "DejaVu Sans Mono");
  EXPECT_TRUE(doc.needs_highlight);
  for (const BufferLine& line : doc.edit_cursor().buffer().lines()) {
    EXPECT_EQ(line.attrs().defaults().family, "DejaVu Sans Mono");
  }
}

}  // namespace
}  // namespace tolvan
