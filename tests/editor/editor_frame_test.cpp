// Frame assembly: the quads under and over the text, the text areas with their
// texts, places, clips and colours, without a GPU.
#include <gtest/gtest.h>

#include <algorithm>

#include "editor_fixture.h"
#include "support/test_theme.h"

namespace tolvan::test {
namespace {

// Every colour distinct, so each quad tells what it is.
class ConfigEditorFrameTest : public EditorTest {
 protected:
  // Set in the constructor, before any test calls open.
  ConfigEditorFrameTest() { theme = testing::test_theme(); }

  // Keeps, in order, the quads whose colour equals `c` at `alpha` after conversion to linear.
  static std::vector<QuadInstance> with(const std::vector<QuadInstance>& quads, Rgb c,
                                        float alpha) {
    std::vector<QuadInstance> out;
    const auto color = srgb_to_linear(c, alpha);
    std::copy_if(quads.begin(), quads.end(), std::back_inserter(out),
                 [&](const QuadInstance& q) { return q.color == color; });
    return out;
  }
  // Index of the first quad of that colour, or quads.size() when there is none, which the
  // ASSERT_LT checks rely on.
  static std::size_t index_of(const std::vector<QuadInstance>& quads, Rgb c, float alpha) {
    const auto color = srgb_to_linear(c, alpha);
    for (std::size_t i = 0; i < quads.size(); ++i) {
      if (quads[i].color == color) return i;
    }
    return quads.size();
  }
};

// The title gains "  ●" after an edit and loses it once Ctrl+S saves; frame() comes first each
// time so that the title buffer is rebuilt.
TEST_F(ConfigEditorFrameTest, TitleShowsUnsavedChanges) {
  open("x");
  frame();
  EXPECT_EQ(buffer_text(editor->text.title_buffer), "init.lua");
  press(char_key("a", "a"));
  frame();
  EXPECT_EQ(buffer_text(editor->text.title_buffer), "init.lua  ●");
  press(char_key("s", std::nullopt), Modifiers::kControl);
  frame();
  EXPECT_EQ(buffer_text(editor->text.title_buffer), "init.lua");
}

TEST_F(ConfigEditorFrameTest, StatusLineShowsTheFirstLineCutToTheWindow) {
  struct Case {
    const char* name;
    std::uint32_t width;
    std::string status;
    std::string shown;
  };
  const std::string long_text(100, 'x');
  const Case cases[] = {
      {"first line only", 800, "Lua error: bad\r\nsecond line", "Lua error: bad"},
      {"empty", 800, "", ""},
      {"cut to 48 on 400 pixels", 400, long_text, std::string(47, 'x') + "…"},
      {"at least 8 on a narrow window", 60, long_text, std::string(7, 'x') + "…"},
      {"short text unchanged", 400, "Saved and applied", "Saved and applied"},
      {"a bidi override quoted from init.lua", 800,
       "Lua error, using defaults: init.lua:1: unexpected symbol near 'a\u202eb'",
       "Lua error, using defaults: init.lua:1: unexpected symbol near 'a\\u202eb'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    open("x", {c.width, 600});
    editor->state.status_text = c.status;
    frame();
    EXPECT_EQ(buffer_text(editor->text.status_buffer), c.shown);
  }
}

// Numbers are padded to the widest number's digits, so 1000 lines give "   1"; a wrapped line has
// its number on its first row only.
TEST_F(ConfigEditorFrameTest, LineNumbersAreRightAlignedAndSkipWrappedRows) {
  open(numbered_lines(1000));
  frame();
  std::string gutter = buffer_text(editor->text.gutter_buffer);
  EXPECT_TRUE(gutter.starts_with("   1\n   2\n   3\n")) << gutter;
  // Scrolled to the end, the last numbers have four digits.
  press(named_key(NamedKey::End), Modifiers::kControl);
  frame();
  gutter = buffer_text(editor->text.gutter_buffer);
  EXPECT_TRUE(gutter.ends_with(" 999\n1000")) << gutter;

  // A window so narrow that the first line wraps over three rows.
  open("aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\nb",
       {200, 600});
  frame();
  const auto runs = editor->state.document.edit_cursor().buffer().layout_runs();
  ASSERT_GT(runs.size(), 2u);
  std::string expected = " 1";
  for (std::size_t i = 1; i + 1 < runs.size(); ++i) expected += "\n";
  expected += "\n 2";
  EXPECT_EQ(buffer_text(editor->text.gutter_buffer), expected);
}

// Selects "abc" with Shift+End and hovers the close button, then checks each quad under the text
// and each text area's place, clip and colour.
TEST_F(ConfigEditorFrameTest, LayersAndTextAreas) {
  open("abc\ndef", {800, 600});
  press(named_key(NamedKey::End), Modifiers::kShift);
  send(CursorMoved{780, 10});  // over the close button
  const EditorFrame f = frame();
  // T is the context's title bar height, B the top of a 24-pixel status bar (600 − 24), and G the
  // gutter width that also bounds the gutter's clip.
  const float W = 800, H = 600, T = 30, B = 576, G = 34;

  // Under the text: title bar, status bar, hover, current line, selection.
  ASSERT_EQ(f.split, 5u);
  EXPECT_EQ(f.quads[0].rect, (std::array<float, 4>{0, 0, W, T}));
  EXPECT_EQ(f.quads[1].rect, (std::array<float, 4>{0, B, W, H - B}));
  // The close button is the rightmost 44 pixels, and when hovered it takes a fixed colour that is
  // not from the theme.
  EXPECT_EQ(f.quads[2].rect, (std::array<float, 4>{W - 44, 0, 44, T}));
  EXPECT_EQ(f.quads[2].color, (std::array<float, 4>{0.78f, 0.16f, 0.16f, 1.0f}));
  // The current line starts at the gutter's edge and spans the rest of the width, 22 pixels tall.
  EXPECT_EQ(f.quads[3].rect, (std::array<float, 4>{G, T + 8, W - G, 22}));
  EXPECT_EQ(f.quads[3].color, srgb_to_linear(theme.cur_line, 1));
  // The selection starts at the text's left edge G + 12 and covers "abc": three characters of 9
  // pixels give 27.
  EXPECT_EQ(f.quads[4].rect, (std::array<float, 4>{G + 12, T + 8, 27, 22}));
  EXPECT_EQ(f.quads[4].color, srgb_to_linear(theme.sel, 0.45f));
  // Over it: the caret at the end of the selection, then the border last.
  const auto caret = with(f.quads, theme.fg, 1);
  ASSERT_EQ(caret.size(), 1u);
  // The caret is 2 pixels wide at the selection's end.
  EXPECT_EQ(caret[0].rect, (std::array<float, 4>{G + 12 + 27, T + 8, 2, 22}));
  EXPECT_GE(index_of(f.quads, theme.fg, 1), f.split);
  // Four border quads, one per edge, with the frame's last quad a border quad.
  EXPECT_EQ(with(f.quads, theme.border, 1).size(), 4u);
  EXPECT_EQ(f.quads.back().color, srgb_to_linear(theme.border, 1));
  EXPECT_EQ(f.clear, srgb_to_linear(theme.bg, 1));

  // Title, three caption glyphs, gutter, document and status, in that order.
  ASSERT_EQ(f.base_areas.size(), 7u);
  EXPECT_TRUE(f.prompt_areas.empty());
  const Buffer* buffers[] = {
      &editor->text.title_buffer,      &editor->text.caption_glyphs[0],
      &editor->text.caption_glyphs[1], &editor->text.caption_glyphs[2],
      &editor->text.gutter_buffer,     &editor->state.document.edit_cursor().buffer(),
      &editor->text.status_buffer};
  // Each caption glyph sits 17 pixels into its 44-pixel button at W − 132, W − 88 and W − 44.
  const float lefts[] = {12, W - 132 + 17, W - 88 + 17, W - 44 + 17, 8, G + 12, 12};
  const float tops[] = {5.5f, 5.5f, 5.5f, 5.5f, T + 8, T + 8, B + 2.5f};
  // The close glyph takes the background colour because its button is hovered; gutter and status
  // use the dim colour.
  const std::uint32_t colors[] = {pack_argb(theme.fg), pack_argb(theme.fg),  pack_argb(theme.fg),
                                  pack_argb(theme.bg), pack_argb(theme.dim), pack_argb(theme.fg),
                                  pack_argb(theme.dim)};
  const TextBounds clips[] = {{0, 0, 800, 30},   {0, 0, 800, 30},  {0, 0, 800, 30},
                              {0, 0, 800, 30},   {0, 30, 34, 576}, {34, 30, 800, 576},
                              {0, 576, 800, 600}};
  for (std::size_t i = 0; i < 7; ++i) {
    SCOPED_TRACE(i);
    const TextArea& a = f.base_areas[i];
    EXPECT_EQ(a.buffer, buffers[i]);
    EXPECT_FLOAT_EQ(a.left, lefts[i]);
    EXPECT_FLOAT_EQ(a.top, tops[i]);
    EXPECT_EQ(a.scale, 1);
    EXPECT_EQ(a.default_color, colors[i]);
    EXPECT_EQ(a.bounds.left, clips[i].left);
    EXPECT_EQ(a.bounds.top, clips[i].top);
    EXPECT_EQ(a.bounds.right, clips[i].right);
    EXPECT_EQ(a.bounds.bottom, clips[i].bottom);
  }
  // The document wraps inside its area: the width leaves the scrollbar band free.
  EXPECT_EQ(editor->state.document.edit_cursor().buffer().width(), W - (G + 12) - 12 - 9);
}

TEST_F(ConfigEditorFrameTest, CaptionHoverTintsMinimiseAndMaximise) {
  // x = 700 falls in minimise (668 to 712) and 740 in maximise (712 to 756); each gets one sel
  // hover quad at 0.3, and the close glyph keeps the foreground colour.
  for (const double x : {700.0, 740.0}) {
    open("x");
    send(CursorMoved{x, 10});
    const EditorFrame f = frame();
    const auto hover = with(f.quads, theme.sel, 0.3f);
    ASSERT_EQ(hover.size(), 1u) << x;
    EXPECT_EQ(hover[0].rect[0], x < 712 ? 800 - 132 : 800 - 88);
    EXPECT_EQ(f.base_areas[3].default_color, pack_argb(theme.fg));
  }
}

// The caret appears only with focus, the visible blink phase and no save prompt; it is counted as
// a foreground quad 2 pixels wide.
TEST_F(ConfigEditorFrameTest, CaretNeedsFocusTheVisiblePhaseAndNoPrompt) {
  struct Case {
    const char* name;
    bool focused;
    bool visible;
    bool prompt;
    bool caret;
  };
  const Case cases[] = {
      {"shown", true, true, false, true},
      {"unfocused", false, true, false, false},
      {"blinked off", true, false, false, false},
      {"under the prompt", true, true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    open("abc");
    editor->state.focused = c.focused;
    caret_visible = c.visible;
    // Setting save_prompt directly puts the prompt up without going through a close request.
    if (c.prompt) editor->state.save_prompt = EditorOutcome::Close;
    const EditorFrame f = frame();
    const auto caret = std::count_if(f.quads.begin(), f.quads.end(), [&](const QuadInstance& q) {
      return q.color == srgb_to_linear(theme.fg, 1) && q.rect[2] == 2;
    });
    EXPECT_EQ(caret, c.caret ? 1 : 0);
    // The current line shows whether or not the window has the focus.
    EXPECT_EQ(with(f.quads, theme.cur_line, 1).size(), 1u);
  }
}

TEST_F(ConfigEditorFrameTest, PromptCoversTheTextButKeepsLineAndSelectionUnderIt) {
  open("abc");
  press(named_key(NamedKey::End), Modifiers::kShift);
  editor->state.save_prompt = EditorOutcome::Close;
  const EditorLayout l = editor_layout(editor->state, 34);
  const auto& save = l.prompt_buttons[0];
  send(CursorMoved{save.x + save.w, save.y + save.h});  // hovers Save, edges included
  const EditorFrame f = frame();

  // The current line and the selection stay under the split, beneath the overlay.
  EXPECT_LT(index_of(f.quads, theme.cur_line, 1), f.split);
  EXPECT_LT(index_of(f.quads, theme.sel, 0.45f), f.split);
  const std::size_t overlay = index_of(f.quads, theme.fg, 0.2f);
  ASSERT_LT(overlay, f.quads.size());
  // The overlay covers the whole window and the box follows it, centred: 210 = (800 − 380) / 2 and
  // 242 = (600 − 116) / 2.
  EXPECT_EQ(f.quads[overlay].rect, (std::array<float, 4>{0, 0, 800, 600}));
  EXPECT_EQ(f.quads[overlay + 1].rect, (std::array<float, 4>{210, 242, 380, 116}));
  EXPECT_EQ(with(f.quads, theme.dim, 0.9f).size(), 4u);  // the box's outline
  EXPECT_EQ(with(f.quads, theme.sel, 0.7f).size(), 1u);  // Save, hovered
  // The other two buttons, at their resting tint.
  EXPECT_EQ(with(f.quads, theme.sel, 0.15f).size(), 2u);
  EXPECT_EQ(with(f.quads, theme.sel, 0.3f).size(), 0u);  // no caption hover

  // The question plus three button labels.
  ASSERT_EQ(f.prompt_areas.size(), 4u);
  EXPECT_EQ(f.prompt_areas[0].buffer, &editor->text.prompt_buffer);
  // The question starts 16 pixels right of and 18 below the box's corner.
  EXPECT_FLOAT_EQ(f.prompt_areas[0].left, 210 + 16);
  EXPECT_FLOAT_EQ(f.prompt_areas[0].top, 242 + 18);
  // "Cancel": six characters of 7.8 pixels centred in its 100-pixel button.
  const TextArea& cancel = f.prompt_areas[3];
  EXPECT_EQ(cancel.buffer, &editor->text.button_labels[2]);
  EXPECT_FLOAT_EQ(cancel.left, l.prompt_buttons[2].x + (100 - 6 * 7.8f) / 2);
  EXPECT_FLOAT_EQ(cancel.top, l.prompt_buttons[2].y + 4.5f);
  EXPECT_EQ(buffer_text(editor->text.button_labels[1]), "Don't save");
  EXPECT_EQ(buffer_text(editor->text.prompt_buffer), "Save your changes to init.lua?");
}

// The question of a save over a changed or deleted file, with Save beside
// Cancel and no Don't save.
TEST_F(ConfigEditorFrameTest, OutsideChangePromptAsksWithSaveAndCancel) {
  struct Case {
    const char* name;
    bool deleted;
    std::string question;
  };
  const Case cases[] = {
      {"changed", false, "init.lua changed on disk. Overwrite it?"},
      {"deleted", true, "init.lua deleted on disk. Save it again?"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    open("abc");
    press(char_key("x", "x"));
    if (c.deleted) {
      std::filesystem::remove(path);
    } else {
      write_file(path, "theirs");
    }
    press(char_key("s", std::nullopt), Modifiers::kControl);
    // The save is refused and puts up the outside-change prompt instead of writing.
    ASSERT_TRUE(editor->state.save_prompt);
    const EditorLayout l = editor_layout(editor->state, 34);
    const EditorFrame f = frame();

    ASSERT_EQ(f.prompt_areas.size(), 3u);
    EXPECT_EQ(f.prompt_areas[0].buffer, &editor->text.prompt_buffer);
    EXPECT_EQ(buffer_text(editor->text.prompt_buffer), c.question);
    EXPECT_EQ(f.prompt_areas[1].buffer, &editor->text.button_labels[0]);
    EXPECT_EQ(f.prompt_areas[2].buffer, &editor->text.button_labels[2]);
    // Save stands where Don't save stands in the other prompt, next to Cancel.
    const auto& save = l.prompt_buttons[0];
    // 108 is a 100-pixel button plus 8 pixels between buttons.
    EXPECT_FLOAT_EQ(save.x, l.prompt_buttons[2].x - 108);
    // "Save" is four characters of 7.8 pixels, centred in the 100-pixel button.
    EXPECT_FLOAT_EQ(f.prompt_areas[1].left, save.x + (100 - 4 * 7.8f) / 2);
    // Unhovered, Save carries 0.5 and Cancel the 0.15 that the other prompt's plain buttons have.
    EXPECT_EQ(with(f.quads, theme.sel, 0.5f).size(), 1u);   // Save
    EXPECT_EQ(with(f.quads, theme.sel, 0.15f).size(), 1u);  // Cancel

    // Closing instead asks the usual question again, with all three buttons.
    editor->request_close(EditorOutcome::Close);
    const EditorFrame closing = frame();
    EXPECT_EQ(closing.prompt_areas.size(), 4u);
    EXPECT_EQ(buffer_text(editor->text.prompt_buffer), "Save your changes to init.lua?");
  }
}

// The border width is scaled by the window scale and brought to whole pixels: 1.4 at scale 1 gives
// 1, 1 at scale 2 gives 2, and zero or negative widths draw no border.
TEST_F(ConfigEditorFrameTest, BorderThickness) {
  struct Case {
    float width;
    double scale;
    float thickness;  // 0: no border
  };
  const Case cases[] = {{0, 1, 0}, {1.4f, 1, 1}, {1, 2, 2}, {-3, 1, 0}};
  for (const Case& c : cases) {
    theme.border_width = c.width;
    open("x", {800, 600}, c.scale);
    const EditorFrame f = frame();
    const auto border = with(f.quads, theme.border, 1);
    if (c.thickness == 0) {
      EXPECT_TRUE(border.empty()) << c.width;
    } else {
      ASSERT_EQ(border.size(), 4u) << c.width;
      // The first border quad's height carries the thickness.
      EXPECT_EQ(border[0].rect[3], c.thickness) << c.width;
    }
  }
}

TEST_F(ConfigEditorFrameTest, ScrollbarOnlyWhenTheTextIsTallerThanTheTrack) {
  struct Case {
    int lines;
    bool thumb;
  };
  // Track: 600 − 24 − 30 = 546 pixels; 24 lines of 22 fit, 25 do not.
  const Case cases[] = {{24, false}, {25, true}, {400, true}};
  for (const Case& c : cases) {
    open(numbered_lines(c.lines));
    const EditorFrame f = frame();
    const auto thumb = with(f.quads, theme.dim, 0.4f);
    EXPECT_EQ(thumb.size(), c.thumb ? 1u : 0u) << c.lines;
    if (c.thumb && !thumb.empty()) {
      // The thumb starts 4 pixels from the right edge, at the bottom of the title bar.
      EXPECT_EQ(thumb[0].rect[0], 800 - 4);
      EXPECT_EQ(thumb[0].rect[1], 30);
    }
  }
  // Dragging widens it.
  open(numbered_lines(400));
  // With scrollbar_drag set directly, the thumb is drawn at alpha 0.7 instead of 0.4.
  editor->state.scrollbar_drag = true;
  EXPECT_EQ(with(frame().quads, theme.dim, 0.7f).size(), 1u);
}

// A folder made at init.lua after opening on no file makes Ctrl+S fail; the status text then
// starts "couldn't save: " and takes the conflict colour.
TEST_F(ConfigEditorFrameTest, ErrorStatusUsesTheConflictColour) {
  open(std::nullopt);
  std::filesystem::create_directory(path);
  press(char_key("x", "x"));
  press(char_key("s", std::nullopt), Modifiers::kControl);
  const EditorFrame f = frame();
  EXPECT_EQ(f.base_areas[6].default_color, pack_argb(theme.conflict));
  EXPECT_TRUE(buffer_text(editor->text.status_buffer).starts_with("couldn't save: "));
}

}  // namespace
}  // namespace tolvan::test
