#include "app/layout/dialog_layout.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/layout_fixture.h"
#include "platform/unicode.h"

namespace tolvan {
namespace {

using testing::layout_window;
using testing::RectNear;
using testing::SaneRect;

DialogState dialog_with(std::size_t lines, std::size_t options, std::size_t choices, bool input,
                        bool picker) {
  DialogState d;
  d.title = "Title";
  for (std::size_t i = 0; i < lines; ++i) d.lines.push_back("line " + std::to_string(i));
  for (std::size_t i = 0; i < options; ++i) d.options.push_back({"option", false});
  for (std::size_t i = 0; i < choices; ++i) d.choices.push_back("choice");
  d.has_input = input;
  d.picker = picker;
  return d;
}

struct DialogCase {
  const char* name;
  float scale;
  std::uint32_t width, height;
  DialogState dialog;
  LayoutRect box;
  float title_y, message_y;
  std::optional<LayoutRect> picker;
  std::optional<LayoutRect> input;
  std::vector<LayoutRect> options;
  std::vector<LayoutRect> choices;
  LayoutRect ok, cancel;
};

class DialogLayouts : public ::testing::TestWithParam<DialogCase> {};

TEST_P(DialogLayouts, Rectangles) {
  const DialogCase& c = GetParam();
  GitWindowState w = layout_window(c.scale, c.width, c.height);
  w.view.dialog = c.dialog;
  const std::optional<DialogLayout> l = layout_dialog(w);
  ASSERT_TRUE(l);
  EXPECT_TRUE(RectNear(l->box, c.box)) << "box";
  EXPECT_NEAR(l->title_y, c.title_y, 1e-3);
  EXPECT_NEAR(l->message_y, c.message_y, 1e-3);
  ASSERT_EQ(l->picker.has_value(), c.picker.has_value());
  if (c.picker) {
    EXPECT_TRUE(RectNear(*l->picker, *c.picker)) << "picker";
  }
  ASSERT_EQ(l->input.has_value(), c.input.has_value());
  if (c.input) {
    EXPECT_TRUE(RectNear(*l->input, *c.input)) << "input";
  }
  ASSERT_EQ(l->option_boxes.size(), c.options.size());
  for (std::size_t i = 0; i < c.options.size(); ++i) {
    EXPECT_TRUE(RectNear(l->option_boxes[i], c.options[i])) << "option " << i;
  }
  ASSERT_EQ(l->choice_boxes.size(), c.choices.size());
  for (std::size_t i = 0; i < c.choices.size(); ++i) {
    EXPECT_TRUE(RectNear(l->choice_boxes[i], c.choices[i])) << "choice " << i;
  }
  EXPECT_TRUE(RectNear(l->ok_button, c.ok)) << "OK";
  EXPECT_TRUE(RectNear(l->cancel_button, c.cancel)) << "Cancel";
}

INSTANTIATE_TEST_SUITE_P(
    Dialogs, DialogLayouts,
    ::testing::Values(
        // Two lines, one option and an input: 217 px high, centred.
        DialogCase{"lines_option_input",
                   1,
                   1000,
                   700,
                   dialog_with(2, 1, 0, true, false),
                   {310, 241.5f, 380, 217},
                   257.5f,
                   286.5f,
                   std::nullopt,
                   LayoutRect{326, 332.5f, 348, 27},
                   {{326, 375.5f, 15, 15}},
                   {},
                   {472, 414.5f, 96, 28},
                   {578, 414.5f, 96, 28}},
        DialogCase{"scale2",
                   2,
                   2000,
                   1400,
                   dialog_with(2, 1, 0, true, false),
                   {620, 483, 760, 434},
                   515,
                   573,
                   std::nullopt,
                   LayoutRect{652, 665, 696, 54},
                   {{652, 751, 30, 30}},
                   {},
                   {944, 829, 192, 56},
                   {1156, 829, 192, 56}},
        // Choices continue the options' rows: 252 px high.
        DialogCase{"options_then_choices",
                   1,
                   1000,
                   700,
                   dialog_with(1, 2, 2, false, false),
                   {310, 224, 380, 252},
                   240,
                   269,
                   std::nullopt,
                   std::nullopt,
                   {{326, 300, 15, 15}, {326, 331, 15, 15}},
                   {{326, 362, 15, 15}, {326, 393, 15, 15}},
                   {472, 432, 96, 28},
                   {578, 432, 96, 28}},
        // A picker takes 88% of the window; it gets what the box has beyond the
        // natural height (616 − 151).
        DialogCase{"picker_large_window",
                   1,
                   1000,
                   700,
                   dialog_with(2, 0, 0, false, true),
                   {60, 42, 880, 616},
                   58,
                   87,
                   LayoutRect{76, 133, 848, 465},
                   std::nullopt,
                   {},
                   {},
                   {722, 614, 96, 28},
                   {828, 614, 96, 28}},
        // In a small window the box stays 360 wide and 120 + 151 high, reaching past
        // the window's edges from its top-left corner.
        DialogCase{"picker_small_window",
                   1,
                   300,
                   200,
                   dialog_with(2, 0, 0, false, true),
                   {0, 0, 360, 271},
                   16,
                   45,
                   LayoutRect{16, 91, 328, 120},
                   std::nullopt,
                   {},
                   {},
                   {142, 227, 96, 28},
                   {248, 227, 96, 28}},
        // Picker and input (natural height 163): the input follows the picker 8 px below.
        DialogCase{"picker_and_input",
                   1,
                   1000,
                   700,
                   dialog_with(1, 0, 0, true, true),
                   {60, 42, 880, 616},
                   58,
                   87,
                   LayoutRect{76, 110, 848, 453},
                   LayoutRect{76, 571, 848, 27},
                   {},
                   {},
                   {722, 614, 96, 28},
                   {828, 614, 96, 28}}),
    [](const auto& info) { return std::string(info.param.name); });

// Every widget of a dialog lies inside its box and no two share a pixel, for
// every mix of parts the dialogs use.
TEST(DialogLayout, WidgetsInsideTheBoxAndApart) {
  const DialogState dialogs[] = {
      dialog_with(1, 0, 0, false, false), dialog_with(2, 1, 0, true, false),
      dialog_with(1, 3, 2, true, false),  dialog_with(2, 0, 0, false, true),
      dialog_with(1, 1, 0, true, true),
  };
  for (const float scale : {1.0f, 2.0f}) {
    for (const DialogState& d : dialogs) {
      const DialogLayout l = dialog_layout_of(d, 1000 * scale, 700 * scale, scale);
      std::vector<LayoutRect> parts = l.option_boxes;
      parts.insert(parts.end(), l.choice_boxes.begin(), l.choice_boxes.end());
      parts.push_back(l.ok_button);
      parts.push_back(l.cancel_button);
      if (l.picker) parts.push_back(*l.picker);
      if (l.input) parts.push_back(*l.input);
      for (std::size_t i = 0; i < parts.size(); ++i) {
        const LayoutRect& a = parts[i];
        EXPECT_TRUE(l.box.x <= a.x && a.x + a.w <= l.box.x + l.box.w && l.box.y <= a.y &&
                    a.y + a.h <= l.box.y + l.box.h)
            << "part " << i << " leaves the box";
        for (std::size_t j = i + 1; j < parts.size(); ++j) {
          const LayoutRect& b = parts[j];
          const bool apart =
              a.x + a.w < b.x || b.x + b.w < a.x || a.y + a.h < b.y || b.y + b.h < a.y;
          EXPECT_TRUE(apart) << "parts " << i << " and " << j << " overlap";
        }
      }
      // The widgets start below the message lines.
      const float message_end = l.message_y + 23 * scale * static_cast<float>(d.lines.size());
      for (const LayoutRect& r : parts) EXPECT_GE(r.y, message_end);
    }
  }
}

// The remote-branch Delete confirmation, as the side panel's menu opens it.
DialogState remote_delete_dialog() {
  DialogState d;
  d.kind = DialogKind::Confirm;
  d.title = "Delete remote branch";
  d.lines = {"Delete \"feature/login-page\" on remote \"origin\"? This deletes it on the server."};
  d.ok_label = "Delete";
  return d;
}

std::string without_spaces(std::string text) {
  std::erase(text, ' ');
  return text;
}

// A message longer than the box breaks into lines that each fit the box's inner
// width (in the layout's 7.8 px a character), nothing of it is lost, and the box
// grows by one message line for each extra line, so every widget and both buttons
// start below the last line.
TEST(DialogLayout, LongMessagesBreakToTheBoxAndPushTheWidgetsDown) {
  struct Case {
    const char* name;
    float scale;
    std::uint32_t width, height;
    DialogState dialog;
    std::vector<CommitEntry> commits;
    std::vector<std::string> lines;  // as shown; empty: only the general checks
  };
  DialogState with_input = remote_delete_dialog();
  with_input.has_input = true;
  with_input.options = {{"option", false}};
  DialogState long_name;
  long_name.title = "Delete branch";
  long_name.lines = {"Delete branch \"" + std::string(100, 'x') + "\"?"};
  DialogState merge;
  merge.title = "Pick a commit to merge into your current branch";
  merge.lines = {"Into: main", ""};
  merge.options = {{"Commit merge immediately (if no conflicts)", true}};
  merge.picker = true;
  merge.picked_commit = "abc1234";
  CommitEntry subject;
  subject.hash = "abc1234";
  subject.subject = "Teach the release script to sign the tarballs with the new key";
  const Case cases[] = {
      {"remote delete",
       1,
       1000,
       700,
       remote_delete_dialog(),
       {},
       {"Delete \"feature/login-page\" on remote", "\"origin\"? This deletes it on the server."}},
      {"remote delete, scale 2",
       2,
       2000,
       1400,
       remote_delete_dialog(),
       {},
       {"Delete \"feature/login-page\" on remote", "\"origin\"? This deletes it on the server."}},
      {"remote delete in the least window", 1, 947, 298, remote_delete_dialog(), {}, {}},
      {"with an input and an option", 1.5f, 1500, 1050, with_input, {}, {}},
      {"a name longer than a line", 1, 1000, 700, long_name, {}, {}},
      // The picked commit's line, in a small window's 360 px box.
      {"merge in a small window",
       1,
       400,
       500,
       merge,
       {subject},
       {"Into: main", "Merging: abc1234 Teach the release script",
        "to sign the tarballs with the \xE2\x80\xA6"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const float s = c.scale;
    const float W = static_cast<float>(c.width), H = static_cast<float>(c.height);
    const DialogLayout l = dialog_layout_of(c.dialog, W, H, s, c.commits);
    if (!c.lines.empty()) {
      EXPECT_EQ(l.message_lines, c.lines);
    }
    std::string shown, wrapped;
    for (const std::string& line : shown_dialog_lines(c.dialog, c.commits)) shown += line;
    for (const std::string& line : l.message_lines) {
      wrapped += line;
      EXPECT_LE(static_cast<float>(count_chars(line)) * 7.8f * s, l.box.w - 32 * s) << line;
    }
    EXPECT_EQ(without_spaces(wrapped), without_spaces(shown));

    const float last_line_end = l.message_y + 23 * s * static_cast<float>(l.message_lines.size());
    std::vector<LayoutRect> widgets = l.option_boxes;
    widgets.insert(widgets.end(), l.choice_boxes.begin(), l.choice_boxes.end());
    widgets.push_back(l.ok_button);
    widgets.push_back(l.cancel_button);
    if (l.picker) widgets.push_back(*l.picker);
    if (l.input) widgets.push_back(*l.input);
    for (const LayoutRect& r : widgets) {
      EXPECT_GE(r.y, last_line_end);
      EXPECT_LE(r.bottom(), l.box.bottom());
    }

    // The same dialog with a one-line message: the box is taller by the extra lines.
    if (!c.dialog.picker) {
      DialogState one_line = c.dialog;
      one_line.lines = {"short"};
      const DialogLayout short_l = dialog_layout_of(one_line, W, H, s);
      EXPECT_NEAR(l.box.h - short_l.box.h, 23 * s * static_cast<float>(l.message_lines.size() - 1),
                  1e-3);
      EXPECT_NEAR(l.ok_button.bottom() - l.box.bottom(),
                  short_l.ok_button.bottom() - short_l.box.bottom(), 1e-3);
    }
  }
}

TEST(DialogLayout, NoneWithoutADialog) { EXPECT_FALSE(layout_dialog(layout_window(1, 1000, 700))); }

// A window smaller than any dialog keeps every box at its natural size and the
// dialog at the top-left corner.
TEST(DialogLayout, TinyWindowStaysSane) {
  for (const bool picker : {false, true}) {
    GitWindowState w = layout_window(2, 1, 1);
    w.view.dialog = dialog_with(3, 2, 2, true, picker);
    const std::optional<DialogLayout> l = layout_dialog(w);
    ASSERT_TRUE(l);
    EXPECT_EQ(l->box.x, 0);
    EXPECT_EQ(l->box.y, 0);
    for (const LayoutRect& r : {l->box, *l->input, l->ok_button, l->cancel_button}) {
      EXPECT_TRUE(SaneRect(r));
    }
    if (picker) {
      EXPECT_GE(l->picker->h, 240);
    }
  }
}

TEST(TextFieldRect, OriginsOfBothFields) {
  GitWindowState w = layout_window(1, 1000, 700);
  // The commit field's origin, whatever the view shows.
  EXPECT_EQ(text_field_origin(w, false), (LayoutPoint{224, 594}));
  EXPECT_FALSE(text_field_origin(w, true));
  w.view.dialog = dialog_with(2, 1, 0, false, false);
  EXPECT_FALSE(text_field_origin(w, true));
  w.view.dialog->has_input = true;
  EXPECT_EQ(text_field_origin(w, true), (LayoutPoint{332, 336.5f}));

  GitWindowState w2 = layout_window(2, 2000, 1400);
  EXPECT_EQ(text_field_origin(w2, false), (LayoutPoint{448, 1188}));
}

TEST(DialogLayout, TextOriginsBesideTheirBoxesAndInTheirButtons) {
  // The test's dialog at scale 1 and 2: every text the dialog draws starts where
  // the layout says, the buttons' labels centred by their own character counts.
  for (const float s : {1.0f, 2.0f}) {
    SCOPED_TRACE(s);
    GitWindowState w =
        layout_window(s, static_cast<std::uint32_t>(1000 * s), static_cast<std::uint32_t>(700 * s));
    w.view.dialog = dialog_with(2, 1, 1, true, false);
    w.view.dialog->ok_label = "Delete branch";
    const std::optional<DialogLayout> l = layout_dialog(w);
    ASSERT_TRUE(l);
    EXPECT_FLOAT_EQ(l->text_x, l->box.x + 16 * s);
    ASSERT_TRUE(l->input && l->input_text);
    EXPECT_EQ(*l->input_text, (LayoutPoint{l->input->x + 6 * s, l->input->y + 4 * s}));
    EXPECT_EQ(text_field_origin(w, true), l->input_text);
    // Each row's label 10 px after its box, its 31 px line centred on the box.
    ASSERT_TRUE(l->option_labels && l->choice_labels);
    const LayoutRect& option = l->option_boxes.front();
    EXPECT_FLOAT_EQ(l->option_labels->x, option.x + 25 * s);
    EXPECT_FLOAT_EQ(l->option_labels->y + 31 * s / 2, option.y + option.h / 2);
    const LayoutRect& choice = l->choice_boxes.front();
    EXPECT_FLOAT_EQ(l->choice_labels->x, choice.x + 25 * s);
    EXPECT_FLOAT_EQ(l->choice_labels->y + 31 * s / 2, choice.y + choice.h / 2);
    // "Delete branch" is 13 characters, "Cancel" 6: each label's middle is its
    // button's, across and down.
    const auto middle = [&](LayoutPoint at, std::size_t chars) {
      return LayoutPoint{at.x + static_cast<float>(chars) * 7.8f * s / 2, at.y + 19 * s / 2};
    };
    const auto centre = [](const LayoutRect& r) {
      return LayoutPoint{r.x + r.w / 2, r.y + r.h / 2};
    };
    EXPECT_NEAR(middle(l->ok_label, 13).x, centre(l->ok_button).x, 1e-3);
    EXPECT_NEAR(middle(l->ok_label, 13).y, centre(l->ok_button).y, 1e-3);
    EXPECT_NEAR(middle(l->cancel_label, 6).x, centre(l->cancel_button).x, 1e-3);
    EXPECT_NEAR(middle(l->cancel_label, 6).y, centre(l->cancel_button).y, 1e-3);
  }
  // Without rows or an input there is nothing to place for them.
  GitWindowState w = layout_window(1, 1000, 700);
  w.view.dialog = dialog_with(1, 0, 0, false, false);
  const std::optional<DialogLayout> l = layout_dialog(w);
  ASSERT_TRUE(l);
  EXPECT_FALSE(l->option_labels);
  EXPECT_FALSE(l->choice_labels);
  EXPECT_FALSE(l->input_text);
}

}  // namespace
}  // namespace tolvan
