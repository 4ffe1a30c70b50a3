// Selecting File Status rows with Shift and Ctrl, and what a refresh keeps of the
// selection, on plain lists.
#include "app/model/file_selection.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace tolvan {
namespace {

// Six rows named after their own index, so a press's index and the path it selects read alike; any
// index of 6 or more lies past the list's end.
const std::vector<std::string> kList = {"r0", "r1", "r2", "r3", "r4", "r5"};

// Fields in order: the selected paths as kept, the focused path, the anchor row and whether the
// selection belongs to the staged list. The unstaged list is the default.
FileSelection sel(std::vector<std::string> paths, std::string focus, std::size_t anchor,
                  bool staged = false) {
  return FileSelection{std::move(paths), std::move(focus), anchor, staged};
}

// A press such as {4} is a plain press on row 4 of the unstaged list, with no modifier held.
struct Press {
  std::size_t index;
  bool shift = false;
  bool ctrl = false;
  bool staged = false;  // the pressed list
};

TEST(SelectFileRow, ModifiersGrowAndShrinkTheSelection) {
  struct Case {
    const char* name;
    std::optional<FileSelection> before;
    std::vector<Press> presses;
    std::optional<FileSelection> after;
  };
  // Traced example: anchor 2, Shift on 5 gives r2..r5 with focus r5. Shift on 0 then replaces that
  // range with r0..r2 and focuses r0, while the anchor stays 2. With Ctrl+Shift, r5 and r2 stay
  // first and the range from anchor 1 to 3 appends only r1 and r3.
  const Case cases[] = {
      {"plain press selects the row alone",
       sel({"r1", "r2"}, "r2", 1),
       {{4}},
       sel({"r4"}, "r4", 4)},
      {"shift without a selection selects the row and anchors there",
       std::nullopt,
       {{3, true}},
       sel({"r3"}, "r3", 3)},
      {"ctrl without a selection selects the row",
       std::nullopt,
       {{3, false, true}},
       sel({"r3"}, "r3", 3)},
      {"shift range from the anchor, then back across it",
       sel({"r2"}, "r2", 2),
       {{5, true}, {0, true}},
       sel({"r0", "r1", "r2"}, "r0", 2)},
      {"shift range down from the anchor",
       sel({"r2"}, "r2", 2),
       {{5, true}},
       sel({"r2", "r3", "r4", "r5"}, "r5", 2)},
      {"ctrl on the focus removes it and focuses the last remaining path",
       sel({"r1", "r4", "r3"}, "r3", 3),
       {{3, false, true}},
       sel({"r1", "r4"}, "r4", 3)},
      {"ctrl on another selected row keeps the focus and moves the anchor",
       sel({"r1", "r4", "r3"}, "r3", 3),
       {{1, false, true}},
       sel({"r4", "r3"}, "r3", 1)},
      {"ctrl on the only selected row clears the selection",
       sel({"r2"}, "r2", 2),
       {{2, false, true}},
       std::nullopt},
      {"ctrl on an unselected row appends and focuses it",
       sel({"r4"}, "r4", 4),
       {{1, false, true}},
       sel({"r4", "r1"}, "r1", 1)},
      {"ctrl+shift adds the range and keeps earlier paths in place",
       sel({"r5", "r2"}, "r2", 1),
       {{3, true, true}},
       sel({"r5", "r2", "r1", "r3"}, "r3", 1)},
      {"a selection in the other list is dropped whatever the modifiers",
       sel({"r1", "r2"}, "r2", 1, true),
       {{4, true, true}},
       sel({"r4"}, "r4", 4)},
      {"an anchor past the list's end starts afresh",
       sel({"r1"}, "r1", 9),
       {{2, true}},
       sel({"r2"}, "r2", 2)},
      {"a press past the end keeps the selection",
       sel({"r1", "r2"}, "r2", 1, true),
       {{6, false, false, false}},
       sel({"r1", "r2"}, "r2", 1, true)},
      {"a press past the end keeps no selection", std::nullopt, {{99, true, true}}, std::nullopt},
      {"staged list presses make a staged selection",
       std::nullopt,
       {{0, false, false, true}},
       sel({"r0"}, "r0", 0, true)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<FileSelection> s = c.before;
    for (const Press& p : c.presses) {
      // Each result is handed on as the next press's input, so a case's presses act in sequence on
      // one selection.
      s = select_file_row(std::move(s), kList, p.staged, p.index, p.shift, p.ctrl);
    }
    // Comparing whole optionals checks path order, focus, anchor and the staged flag at once, and
    // nullopt for a cleared selection.
    EXPECT_EQ(s, c.after);
  }
}

TEST(RestoreFileSelection, KeepsListedPathsAndFixesFocusAndAnchor) {
  struct Case {
    const char* name;
    FileSelection before;
    std::vector<std::string> names;
    std::optional<FileSelection> after;
  };
  // Traced example: b and a are both listed again in x, b, a, so focus a keeps its place and the
  // anchor moves to a's new row, 2. In the staged case the anchor goes from 3 to 1 for the same
  // reason.
  const Case cases[] = {
      {"all still listed: focus stays, anchor follows its new row",
       sel({"b", "a"}, "a", 0),
       {"x", "b", "a"},
       sel({"b", "a"}, "a", 2)},
      {"focus gone: the last remaining path takes it",
       sel({"a", "b", "c"}, "c", 2),
       {"a", "b"},
       sel({"a", "b"}, "b", 1)},
      {"one of two gone", sel({"a", "b"}, "a", 0), {"b", "z"}, sel({"b"}, "b", 0)},
      {"none listed any more", sel({"a", "b"}, "b", 1), {"c"}, std::nullopt},
      {"the staged flag is kept", sel({"a"}, "a", 3, true), {"q", "a"}, sel({"a"}, "a", 1, true)},
      {"names compare exactly", sel({"A.txt"}, "A.txt", 0), {"a.txt"}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The names are the refreshed list; a result with no listed path left is nullopt.
    EXPECT_EQ(restore_file_selection(c.before, c.names), c.after);
  }
}

}  // namespace
}  // namespace tolvan
