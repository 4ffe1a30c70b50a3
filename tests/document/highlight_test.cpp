#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "document/document.h"
#include "support/files.h"
#include "support/scratch_dir.h"
#include "support/test_theme.h"
#include "text/helpers.h"
#include "theme/theme.h"

namespace tolvan {
namespace {

using testing::ScratchDir;

constexpr float kLineHeight = 22;

// A line's colours as "start-end:rrggbb" runs (alpha dropped).
std::string runs(const BufferLine& line) {
  std::string out;
  for (const AttrsSpan& s : line.attrs().spans()) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%zu-%zu:%06x ", s.start, s.end,
                  s.attrs.color.value_or(0) & 0xFFFFFFu);
    out += buf;
  }
  return out;
}

class DocumentHighlight : public ::testing::Test {
 protected:
  Document open(const std::string& content, float visible_lines) {
    testing::write_file(dir_.path() / "init.lua", content);
    Document doc(fonts_, 15, kLineHeight, dir_.path() / "init.lua", "JetBrains Mono");
    doc.edit_cursor().buffer().set_size(400.0f, visible_lines * kLineHeight);
    return doc;
  }
  std::vector<std::string> all_runs(const Document& doc) {
    std::vector<std::string> out;
    for (const BufferLine& line : doc.edit_cursor().buffer().lines()) out.push_back(runs(line));
    return out;
  }

  ScratchDir dir_;
  FontSystem fonts_{FixedAdvance{}};
};

TEST_F(DocumentHighlight, ColoursTheVisibleLinesPlusTwo) {
  Document doc = open("local a = 1\nlocal b = 2\nlocal c = 3\nlocal d = 4\nlocal e = 5\n", 1.5f);
  ASSERT_TRUE(doc.has_syntax());
  doc.update_highlight(fonts_, testing::test_theme());
  // Two visible rows (1.5 rounded up) plus two: lines 0 to 3, and line 4 (the end
  // line) is rewritten to plain defaults as it lies outside the queried range.
  const std::string coloured = "0-5:000003 6-7:000001 8-9:000002 10-11:000008 ";
  EXPECT_EQ(all_runs(doc),
            (std::vector<std::string>{coloured, coloured, coloured, coloured, "", ""}));
}

TEST_F(DocumentHighlight, CommentAboveTheWindowIsColouredFromItsFirstByte) {
  Document doc = open("x = 1\n--[[ a\nlong\ncomment\n]] y = 2\n", 2);
  Buffer& buffer = doc.edit_cursor().buffer();
  buffer.set_scroll(Scroll{2, 0});
  doc.update_highlight(fonts_, testing::test_theme());
  EXPECT_EQ(all_runs(doc),
            (std::vector<std::string>{"", "", "0-4:000007 ", "0-7:000007 ",
                                      "0-2:000007 3-4:000001 5-6:000002 7-8:000008 ", ""}));
}

TEST_F(DocumentHighlight, FollowsEditsUndoAndTheCache) {
  Document doc = open("x = 1\n", 4);
  const Theme theme = testing::test_theme();
  doc.update_highlight(fonts_, theme);
  ASSERT_EQ(runs(doc.edit_cursor().buffer().lines()[0]), "0-1:000001 2-3:000002 4-5:000008 ");

  // Typing "-- " at the start turns the line into a comment; undo brings it back.
  for (char c : std::string("-- ")) doc.apply_action(fonts_, Action::insert(char32_t(c)));
  doc.update_highlight(fonts_, theme);
  EXPECT_EQ(runs(doc.edit_cursor().buffer().lines()[0]), "0-8:000007 ");
  doc.undo(fonts_);
  doc.update_highlight(fonts_, theme);
  EXPECT_EQ(runs(doc.edit_cursor().buffer().lines()[0]), "0-1:000001 2-3:000002 4-5:000008 ");

  // An edit undone before the next pass leaves a new revision with the parsed text:
  // the tree is rebuilt from scratch and the colours stay right.
  const std::uint64_t before = doc.revision;
  doc.apply_action(fonts_, Action::insert(U'"'));
  doc.undo(fonts_);
  ASSERT_NE(doc.revision, before);
  doc.update_highlight(fonts_, theme);
  EXPECT_EQ(runs(doc.edit_cursor().buffer().lines()[0]), "0-1:000001 2-3:000002 4-5:000008 ");

  // An unchanged view is left alone, even when its lines were changed behind its
  // back; needs_highlight forces the pass (a new theme, for example).
  reset_line_attrs(doc.edit_cursor(), doc.edit_cursor().buffer().lines()[0].attrs().defaults());
  doc.update_highlight(fonts_, theme);
  EXPECT_EQ(runs(doc.edit_cursor().buffer().lines()[0]), "");
  Theme other = theme;
  other.number = rgb_hex(0x0000AA);
  doc.needs_highlight = true;
  doc.update_highlight(fonts_, other);
  EXPECT_EQ(runs(doc.edit_cursor().buffer().lines()[0]), "0-1:000001 2-3:000002 4-5:0000aa ");
}

TEST_F(DocumentHighlight, NoHeightColoursOnlyTheTwoExtraLines) {
  testing::write_file(dir_.path() / "init.lua", "a = 1\nb = 2\nc = 3\nd = 4\n");
  Document doc(fonts_, 15, kLineHeight, dir_.path() / "init.lua", "JetBrains Mono");
  doc.update_highlight(fonts_, testing::test_theme());
  const std::string coloured = "0-1:000001 2-3:000002 4-5:000008 ";
  EXPECT_EQ(all_runs(doc), (std::vector<std::string>{coloured, coloured, "", "", ""}));
}

}  // namespace
}  // namespace tolvan
