/*
 * Checks that AttrsList keeps its spans on the bytes they cover. A new span cuts or replaces
 * whatever it overlaps, and a span of the default attributes clears instead of storing. Inserting
 * a gap or removing bytes moves, splits or drops the spans, and split_off followed by append at
 * the split point restores the original list.
 */
#include "text/attrs.h"

#include <gtest/gtest.h>

namespace tolvan {
namespace {

// Two packed ARGB colours, so spans of each compare unequal.
const Attrs kRed = Attrs{}.with_color(0xFFFF0000);
const Attrs kBlue = Attrs{}.with_color(0xFF0000FF);

// Turns a brace list into the vector type spans() returns, so EXPECT_EQ can compare them.
std::vector<AttrsSpan> spans(std::initializer_list<AttrsSpan> s) { return s; }

TEST(AttrsList, AddSpanCutsWhatItOverlaps) {
  AttrsList list;
  // Blue over [4, 6) lands inside red [2, 8), which leaves red on both sides of it.
  list.add_span(2, 8, kRed);
  list.add_span(4, 6, kBlue);
  EXPECT_EQ(list.spans(), spans({{2, 4, kRed}, {4, 6, kBlue}, {6, 8, kRed}}));
  EXPECT_EQ(list.get(1), Attrs{});
  EXPECT_EQ(list.get(5), kBlue);
  EXPECT_EQ(list.get(7), kRed);
  EXPECT_EQ(list.get(8), Attrs{});
  // A span of the defaults clears instead of storing a span.
  list.add_span(0, 5, Attrs{});
  // Clearing [0, 5) drops the red head [2, 4) and trims blue from [4, 6) to [5, 6).
  EXPECT_EQ(list.spans(), spans({{5, 6, kBlue}, {6, 8, kRed}}));
}

struct EditCase {
  const char* name;
  void (*edit)(AttrsList&);
  std::vector<AttrsSpan> want;
};

TEST(AttrsList, EditsKeepSpansOnTheirBytes) {
  // Base: red over [2, 6).
  const EditCase cases[] = {
      {"insert before", [](AttrsList& l) { l.insert_gap(0, 3); }, {{5, 9, kRed}}},
      {"insert inside splits",
       [](AttrsList& l) { l.insert_gap(4, 2); },
       {{2, 4, kRed}, {6, 8, kRed}}},
      {"insert at end", [](AttrsList& l) { l.insert_gap(6, 2); }, {{2, 6, kRed}}},
      {"remove before", [](AttrsList& l) { l.remove(0, 2); }, {{0, 4, kRed}}},
      {"remove inside", [](AttrsList& l) { l.remove(3, 5); }, {{2, 4, kRed}}},
      {"remove all of it", [](AttrsList& l) { l.remove(1, 7); }, {}},
      {"split inside keeps head",
       [](AttrsList& l) {
         // The head [2, 4) stays in l; the tail [4, 6) comes back counted from the split point, as
         // [0, 2).
         AttrsList rest = l.split_off(4);
         EXPECT_EQ(rest.spans(), spans({{0, 2, kRed}}));
       },
       {{2, 4, kRed}}},
  };
  for (const EditCase& c : cases) {
    AttrsList list;
    list.add_span(2, 6, kRed);
    c.edit(list);
    EXPECT_EQ(list.spans(), c.want) << c.name;
  }
}

TEST(AttrsList, SplitAndAppendRoundTrip) {
  AttrsList list;
  list.add_span(1, 3, kRed);
  list.add_span(5, 9, kBlue);
  const AttrsList before = list;
  AttrsList rest = list.split_off(6);
  // Offset 6 shifts rest's spans back to where they were: [0, 3) of blue becomes [6, 9) and joins
  // [5, 6).
  list.append(rest, 6);
  EXPECT_EQ(list, before);
}

}  // namespace
}  // namespace tolvan
