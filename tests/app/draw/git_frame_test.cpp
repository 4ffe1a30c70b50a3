// Frame assembly of the Git window without a GPU: the text side's buffers, the
// title bar with tabs and caption buttons, toolbar, status line, empty states,
// the layer split and the border.
#include "app/draw/git_frame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "app/draw/git_window_text.h"
#include "app/layout/dialog_layout.h"
#include "app/layout/file_status_layout.h"
#include "app/layout/tab_strip.h"
#include "app/layout/toolbar_buttons.h"
#include "app/layout_fixture.h"
#include "platform/unicode.h"
#include "support/fixed_fonts.h"
#include "support/test_theme.h"

namespace tolvan {
namespace {

// At font size 13 every character is 7.8 px wide, the width the chrome centres
// its labels by, so measured and counted widths agree.
using testing::window_fonts;

// Distinct colours, so a quad's colour tells which rule drew it.
std::array<float, 4> lin(Rgb c, float a) { return srgb_to_linear(c, a); }
// Compared with quad colours as it stands, without srgb_to_linear, unlike every theme colour here,
// which goes through lin first.
constexpr std::array<float, 4> kCloseRed = {0.78f, 0.16f, 0.16f, 1.0f};

// One window state plus its text side. Frames keep pointers into the buffers inside *text, and
// area_of matches on those addresses, so the buffers must stay where they are while a frame is
// checked.
struct Fixture {
  GitWindowState w;
  std::unique_ptr<GitWindowText> text;

  // The scale s applies to the layout and the text alike; width and height are physical pixels, so
  // callers pass 1000 * s by 700 * s to keep the same logical window.
  Fixture(float s, std::uint32_t width, std::uint32_t height)
      : w(testing::layout_window(s, width, height)),
        text(std::make_unique<GitWindowText>(window_fonts(), "JetBrains Mono", s)) {
    // The fixed test theme makes lin(th.x, a) in each test match what the frame draws.
    w.theme = testing::test_theme();
    w.pointer_x = -100;  // off the window: nothing hovered
    w.pointer_y = -100;
  }
  // Appends to any tabs already present; active must index one of them, since tabs[active] is read
  // unchecked. It also copies that tab's folder into w.folder.
  void add_tabs(std::initializer_list<const char*> folders, std::size_t active) {
    for (const char* f : folders) w.tabs.push_back(RepoTab{f, std::nullopt});
    w.active_tab = active;
    w.folder = w.tabs[active].folder;
  }
  // Every call passes a default-constructed Instant, so anything time-driven sees the same moment
  // on each call. The call also writes back into w (scroll, tab positions, redraw flag), which
  // some tests check afterwards.
  GitFrame frame() { return build_git_frame(w, *text, Instant{}); }
};

// Rectangles are x, y, width, height. A thousandth of a pixel absorbs float rounding from scaled
// arithmetic such as 7.5f * 2.
bool same_rect(const QuadInstance& q, const std::array<float, 4>& r) {
  for (std::size_t i = 0; i < 4; ++i)
    if (std::fabs(q.rect[i] - r[i]) > 1e-3f) return false;
  return true;
}

// Colours are linear RGBA, compared channel by channel within 1e-5.
bool same_colour(const std::array<float, 4>& a, const std::array<float, 4>& b) {
  for (std::size_t i = 0; i < 4; ++i)
    if (std::fabs(a[i] - b[i]) > 1e-5f) return false;
  return true;
}

// Index of the first quad with that rectangle and colour, or -1.
long find_quad(const GitFrame& f, const std::array<float, 4>& r, const std::array<float, 4>& c) {
  // Returns the first match. Since quads are drawn in order, comparing two returned indices tells
  // which quad was drawn later.
  for (std::size_t i = 0; i < f.quads.size(); ++i)
    if (same_rect(f.quads[i], r) && same_colour(f.quads[i].color, c)) return static_cast<long>(i);
  return -1;
}

// Matches on colour alone, at any position, so it counts every quad one rule drew.
std::size_t count_colour(const GitFrame& f, const std::array<float, 4>& c) {
  return static_cast<std::size_t>(std::count_if(
      f.quads.begin(), f.quads.end(), [&](const auto& q) { return same_colour(q.color, c); }));
}

// Returns nullptr when the frame drew nothing from that buffer, which is how tests assert that a
// label, badge or empty-state text is absent.
const TextArea* area_of(const std::vector<TextArea>& areas, const Buffer& b) {
  for (const TextArea& a : areas)
    if (a.buffer == &b) return &a;
  return nullptr;
}

std::string text_of(const Buffer& b) { return b.lines()[0].text(); }

// A folder named with a line feed gets one tab label that shows the line feed as
// an escape; the label no longer ends at the line feed.
TEST(TabStripDrawing, AFolderNameWithALineFeedIsOneLabelWithAnEscape) {
  // The label is the folder's last path component: "/r/first\nsecond" gives first, a line feed,
  // then second.
  Fixture fx(1, 1000, 700);
  fx.add_tabs({"/r/first\nsecond", "/r/plain"}, 0);
  fx.frame();
  // The frame creates one title buffer per tab; before the first frame there are none.
  ASSERT_EQ(fx.text->tab_title_buffers.size(), 2u);
  const Buffer& label = fx.text->tab_title_buffers[0];
  ASSERT_EQ(label.lines().size(), 1u);
  // The expected text holds a backslash followed by n, two characters, in place of the line feed.
  EXPECT_EQ(text_of(label), "first\\nsecond");
  EXPECT_EQ(text_of(fx.text->tab_title_buffers[1]), "plain");
}

// Everything from outside is drawn through the one escaping policy. With a
// right-to-left override in every name, subject, author, date, message and diff
// line, each place shows the escape, and no buffer of the frame holds a raw
// control or invisible format character (the diff keeps its tabs).
TEST(GitFrame, OutsideTextIsDrawnWithItsInvisibleCharactersEscaped) {
  // U+202E, the right-to-left override, is spliced into every outside string below.
  const std::string rlo = "\u202e";
  // This is the literal escape text a buffer must show in place of the raw character.
  const std::string shown = "\\u202e";
  using Buffers = std::function<std::vector<const Buffer*>(GitWindowText&)>;
  // set fills the state for one screen. escaped picks the buffers on that screen that must show
  // the escape.
  struct Case {
    const char* name;
    std::function<void(GitWindowState&)> set;
    Buffers escaped;  // buffers that must show the escape
  };
  // Puts the override into branch, tag, stash, submodule and remote names, the current branch and
  // the status message, so the side panel and status line receive it.
  const auto names = [&](GitWindowState& w) {
    RepoView& v = w.view;
    v.branches = {{"ma" + rlo + "in", true, false}, {"origin/x" + rlo, false, true}};
    v.tags = {"v" + rlo + "1"};
    v.stashes = {"stash@{0}: On main: w" + rlo + "ip"};
    v.submodules = {"sub" + rlo};
    v.remotes = {"or" + rlo + "igin"};
    v.current_branch = "ma" + rlo + "in";
    w.status_message = "fatal: bad " + rlo + "ref";
  };
  // Each case drives a different screen: File Status with a diff, git's message in the diff pane,
  // History, the load-error empty state, and a dialog with and without a commit picker.
  const Case cases[] = {
      {"File Status with a diff",
       [&](GitWindowState& w) {
         names(w);
         RepoView& v = w.view;
         v.view_mode = ViewMode::FileStatus;
         v.status = {{"a" + rlo + "b.txt", U' ', U'M'}};
         v.file_selection = FileSelection{{"a" + rlo + "b.txt"}, "a" + rlo + "b.txt", 0, false};
         v.diff_text = "@@ -1 +1 @@\n+\tif (ok" + rlo + ") {\n";
       },
       [](GitWindowText& t) -> std::vector<const Buffer*> {
         // file_texts[2] is the diff buffer; its added line carries a tab, which the final scan
         // allows.
         return {&t.tab_title_buffers[0], &t.side_panel_text, &t.file_texts[1], &t.file_texts[2],
                 &t.status_text};
       }},
      {"File Status with git's message in the diff pane",
       [&](GitWindowState& w) {
         w.view.view_mode = ViewMode::FileStatus;
         w.view.status = {{"a.txt", U' ', U'M'}};
         w.view.file_selection = FileSelection{{"a.txt"}, "a.txt", 0, false};
         w.view.diff_message = "fatal: " + rlo + "x";
       },
       [](GitWindowText& t) -> std::vector<const Buffer*> { return {&t.file_status_labels[6]}; }},
      {"History",
       [&](GitWindowState& w) {
         names(w);
         w.view.view_mode = ViewMode::History;
         // A single commit whose author, date, subject and ref name each contain the override.
         w.view.commits = {{"abc1234",
                            "Mal" + rlo + "lory",
                            "2 days" + rlo + " ago",
                            "fix" + rlo + "es",
                            {"ma" + rlo + "in"},
                            {},
                            true}};
       },
       [](GitWindowText& t) -> std::vector<const Buffer*> {
         // The first three history columns are the ones holding the commit's strings.
         return {&t.history_columns[0], &t.history_columns[1], &t.history_columns[2]};
       }},
      {"a failed first refresh",
       [&](GitWindowState& w) {
         w.view.view_mode = ViewMode::History;
         // Left unset, the view stays on its first load, so the error appears as the empty-state
         // text.
         w.view.load_error = "fatal: " + rlo + "x";
       },
       [](GitWindowText& t) -> std::vector<const Buffer*> { return {&t.empty_state_text}; }},
      {"the Push dialog",
       [&](GitWindowState& w) {
         names(w);
         DialogState d;
         d.kind = DialogKind::Push;
         d.title = "Push";
         d.lines = {"Tracking: or" + rlo + "igin/main"};
         d.choices = w.view.remotes;
         d.ok_label = "Push";
         w.view.dialog = d;
       },
       [](GitWindowText& t) -> std::vector<const Buffer*> {
         // dialog_texts[1] holds the message lines and dialog_texts[3] the choices, which are
         // copied from the remotes.
         return {&t.dialog_texts[1], &t.dialog_texts[3]};
       }},
      {"the Merge dialog's picker",
       [&](GitWindowState& w) {
         w.view.commits = {{"abc1234", "Mal" + rlo + "lory", "now", "fix" + rlo + "es", {}, {}}};
         DialogState d;
         d.kind = DialogKind::Merge;
         d.title = "Merge";
         d.lines = {"Into: main", ""};
         d.picker = true;
         d.picked_commit = "abc1234";
         d.ok_label = "Merge";
         w.view.dialog = d;
       },
       [](GitWindowText& t) -> std::vector<const Buffer*> {
         // The picker rows come from view.commits. Columns 0 and 2 carry the author and subject
         // strings that hold the override.
         return {&t.dialog_texts[1], &t.picker_columns[0], &t.picker_columns[2]};
       }},
  };
  // Each case starts from a fresh fixture, so no buffer keeps text from an earlier case.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture fx(1, 1200, 800);
    // The tab's folder holds the override as well, so every case also checks the tab label.
    fx.add_tabs({"/r/rev\u202egpj.exe"}, 0);
    // Set before the case runs, because the error and empty-state texts never show while a refresh
    // runs.
    fx.w.view.refreshing = false;
    c.set(fx.w);
    const GitFrame f = fx.frame();
    // Joins every line with a line feed, so an escape or raw character on any line is found.
    const auto all_text = [](const Buffer& b) {
      std::string text;
      for (const auto& line : b.lines()) text += line.text() + "\n";
      return text;
    };
    // Each named buffer must hold the escape and must not hold the raw character.
    for (const Buffer* b : c.escaped(*fx.text)) {
      EXPECT_NE(all_text(*b).find(shown), std::string::npos) << all_text(*b);
      EXPECT_EQ(all_text(*b).find(rlo), std::string::npos) << all_text(*b);
    }
    EXPECT_EQ(text_of(fx.text->tab_title_buffers[0]), "rev\\u202egpj.exe");
    // Scans every buffer the frame drew in either layer, not just the named ones, so a place
    // missed by the cases is still caught.
    for (const auto* areas : {&f.base_areas, &f.overlay_areas}) {
      for (const TextArea& a : *areas) {
        for (const auto& line : a.buffer->lines()) {
          const std::string& text = line.text();
          // next_char decodes one UTF-8 character at pos and moves pos past it; the loop relies on
          // that to advance.
          for (std::size_t pos = 0; pos < text.size();) {
            const char32_t ch = next_char(text, pos);
            // Tab is the only exemption, and only inside the diff buffer; a tab in any other
            // buffer fails.
            const bool diff_tab = ch == U'\t' && a.buffer == &fx.text->file_texts[2];
            // Prints the offending code point in hex, together with the whole line.
            EXPECT_TRUE(!is_escaped_for_display(ch) || diff_tab)
                << "U+" << std::hex << static_cast<unsigned>(ch) << " in \"" << text << "\"";
          }
        }
      }
    }
  }
}

TEST(GitWindowText, FixedTextsFamiliesAndMetrics) {
  // Scale 2 doubles both metrics: font size 13 becomes 26, and each logical line height in the
  // table is checked at twice its value.
  GitWindowText t(window_fonts(), "Some UI Font", 2.0f);
  struct Case {
    const char* name;
    const Buffer& buffer;
    std::string text;
    std::string family;
    float line_height;  // logical
  };
  // Mono glyphs (new tab, stage, graph nodes) keep "JetBrains Mono"; all other texts take the UI
  // family given to the constructor.
  const Case cases[] = {
      {"new tab", t.new_tab_glyph, "+", "JetBrains Mono", 19},
      {"minimise", t.caption_glyphs[0], "–", "Some UI Font", 19},
      {"maximise", t.caption_glyphs[1], "□", "Some UI Font", 19},
      {"close", t.caption_glyphs[2], "✕", "Some UI Font", 19},
      {"toolbar label", t.toolbar_labels[8], "", "Some UI Font", 19},
      {"side panel", t.side_panel_text, "", "Some UI Font", 22},
      {"history column", t.history_columns[3], "", "Some UI Font", 22},
      {"dialog message", t.dialog_texts[1], "", "Some UI Font", 19},
      {"dialog options", t.dialog_texts[2], "", "Some UI Font", 31},
      {"dialog choices", t.dialog_texts[3], "", "Some UI Font", 31},
      {"dialog OK", t.dialog_texts[4], "", "Some UI Font", 19},
      {"version line", t.update_texts[0], "", "Some UI Font", 19},
      {"take me there", t.update_texts[1], "Take me there", "Some UI Font", 19},
      {"banner close", t.update_texts[2], "Close", "Some UI Font", 19},
      {"diff", t.file_texts[2], "", "Some UI Font", 22},
      {"stage", t.stage_glyphs[0], "+", "JetBrains Mono", 19},
      {"unstage", t.stage_glyphs[1], "-", "JetBrains Mono", 19},
      {"menu", t.menu_text, "", "Some UI Font", 24},
      {"node", t.node_glyphs[0], "●", "JetBrains Mono", 22},
      {"head dot", t.node_glyphs[1], "•", "JetBrains Mono", 22},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(text_of(c.buffer), c.text);
    EXPECT_EQ(c.buffer.lines()[0].attrs().defaults().family, c.family);
    EXPECT_FLOAT_EQ(c.buffer.metrics().font_size, 26.0f);
    EXPECT_FLOAT_EQ(c.buffer.metrics().line_height, c.line_height * 2);
  }
  // Tab title buffers are created only when a frame is built.
  EXPECT_TRUE(t.tab_title_buffers.empty());
  EXPECT_EQ(t.commit_field.font_family(), "Some UI Font");
  EXPECT_EQ(t.dialog_input.text(), "");
  // 19 logical at scale 2 gives 38.
  EXPECT_FLOAT_EQ(t.dialog_input.buffer().metrics().line_height, 38.0f);
}

TEST(GitWindowText, UiFontAndScaleChanges) {
  GitWindowText t(window_fonts(), "JetBrains Mono", 1.0f);
  // Font changes go through this wrapper, which updates the fixed texts and both text fields
  // together.
  GitWindowUiFont target(t);
  target.set_ui_font("Other Sans");
  EXPECT_EQ(t.caption_glyphs[2].lines()[0].attrs().defaults().family, "Other Sans");
  EXPECT_EQ(t.update_texts[1].lines()[0].attrs().defaults().family, "Other Sans");
  // Changing the family keeps the text already in a buffer.
  EXPECT_EQ(text_of(t.update_texts[1]), "Take me there");
  EXPECT_EQ(t.commit_field.font_family(), "Other Sans");
  EXPECT_EQ(t.dialog_input.font_family(), "Other Sans");
  // The fixed glyphs keep their face.
  EXPECT_EQ(t.node_glyphs[0].lines()[0].attrs().defaults().family, "JetBrains Mono");

  // At scale 1.5 the menu's 24 logical line height becomes 36, and the field's 13 px font becomes
  // 19.5.
  set_git_text_scale(t, 1.5f);
  EXPECT_FLOAT_EQ(t.menu_text.metrics().line_height, 36.0f);
  EXPECT_FLOAT_EQ(t.commit_field.buffer().metrics().font_size, 19.5f);
}

// The caption buttons are 44 s wide at the right end of the 30 s title bar: minimise 868..912,
// maximise 912..956 and close 956..1000 at s = 1. The configuration button is 34 s wide just left
// of them, 834..868.
TEST(GitFrame, CaptionButtonsAndConfigurationIconAtScaleOneAndTwo) {
  struct Case {
    const char* name;
    float s;
    float px, py;
    std::optional<std::array<float, 4>> hover_rect;
    bool red;             // the close button's own red
    bool close_glyph_bg;  // the close glyph turns page-coloured
    bool config_hot;      // the icon is drawn in fg
  };
  // Pointer positions sit on button edges (first column, last column, last row) to pin the hit
  // ranges. y = 30 is already below the bar, while y = 59 at scale 2 is still inside it.
  const Case cases[] = {
      {"nothing", 1, 500, 100, std::nullopt, false, false, false},
      {"minimise", 1, 1000 - 132 + 1, 5, std::array<float, 4>{868, 0, 44, 30}, false, false, false},
      {"maximise", 1, 1000 - 88 + 43, 29, std::array<float, 4>{912, 0, 44, 30}, false, false,
       false},
      {"close", 1, 999, 0, std::array<float, 4>{956, 0, 44, 30}, true, true, false},
      {"configuration", 1, 834, 15, std::array<float, 4>{834, 0, 34, 30}, false, false, true},
      {"below the title bar", 1, 999, 30, std::nullopt, false, false, false},
      {"minimise at 2", 2, 2000 - 264 + 1, 5, std::array<float, 4>{1736, 0, 88, 60}, false, false,
       false},
      {"close at 2", 2, 1999, 59, std::array<float, 4>{1912, 0, 88, 60}, true, true, false},
      {"configuration at 2", 2, 1668, 10, std::array<float, 4>{1668, 0, 68, 60}, false, false,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The logical window is always 1000 by 700, scaled to physical pixels.
    Fixture fx(c.s, static_cast<std::uint32_t>(1000 * c.s), static_cast<std::uint32_t>(700 * c.s));
    fx.w.pointer_x = c.px;
    fx.w.pointer_y = c.py;
    const GitFrame f = fx.frame();
    const float s = c.s, W = 1000 * s, T = 30 * s;
    const Theme& th = fx.w.theme;
    ASSERT_GE(f.quads.size(), 2u);
    // The title bar's panel background is quad 0, and any hover quad comes straight after it as
    // quad 1.
    EXPECT_TRUE(same_rect(f.quads[0], {0, 0, W, T}));
    EXPECT_TRUE(same_colour(f.quads[0].color, lin(th.panel, 1)));
    if (c.hover_rect) {
      EXPECT_TRUE(same_rect(f.quads[1], *c.hover_rect));
      EXPECT_TRUE(same_colour(f.quads[1].color, c.red ? kCloseRed : lin(th.sel, 0.3f)));
    } else {
      // Without a hover, neither hover colour appears anywhere in the frame.
      EXPECT_EQ(count_colour(f, lin(th.sel, 0.3f)), 0u);
      EXPECT_EQ(count_colour(f, kCloseRed), 0u);
    }
    // The three caption glyphs lead the base text, 17 s into their buttons.
    ASSERT_GE(f.base_areas.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
      const TextArea& a = f.base_areas[i];
      EXPECT_EQ(a.buffer, &fx.text->caption_glyphs[i]);
      // For i = 0 at s = 1: 1000 − 3 × 44 + 17 = 885.
      EXPECT_FLOAT_EQ(a.left, W - static_cast<float>(3 - i) * 44 * s + 17 * s);
      // The 19 s glyph line is centred vertically in the bar: (30 − 19) / 2 = 5.5 at s = 1.
      EXPECT_FLOAT_EQ(a.top, (T - 19 * s) / 2);
      EXPECT_EQ(a.bounds.bottom, static_cast<std::int32_t>(T));
    }
    // Only a hovered close button switches its glyph to the page colour, over the red.
    EXPECT_EQ(f.base_areas[2].default_color,
              c.close_glyph_bg ? pack_argb(th.bg) : pack_argb(th.fg));
    // One mask: 14 s square, centred in the 34 s button and the title bar.
    ASSERT_EQ(f.masks.size(), 1u);
    // At s = 2: q = 28, cx = 2000 − 264 − 68 = 1668, x = round(1668 + 20) = 1688, y = round((60 −
    // 28) / 2) = 16.
    const float q = std::round(14 * s);
    const float cx = W - 132 * s - 34 * s;
    const std::array<float, 4> rect = {std::round(cx + (34 * s - q) / 2), std::round((T - q) / 2),
                                       q, q};
    for (std::size_t i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(f.masks[0].rect[i], rect[i]);
    // The icon is dim unless the pointer is on its button.
    EXPECT_TRUE(same_colour(f.masks[0].color, lin(c.config_hot ? th.fg : th.dim, 1)));
  }
}

TEST(GitFrame, TabsSeparatorsHoverAndActiveOnTop) {
  // Every length here scales with s, the line thickness max(1, s) included, so
  // one table of logical numbers serves both scales.
  for (const float s : {1.0f, 2.0f}) {
    SCOPED_TRACE(s);
    // Tabs are 180 s wide from x = 0: alpha 0..180, beta 180..360 (active), gamma 360..540, delta
    // 540..720.
    Fixture fx(s, static_cast<std::uint32_t>(1000 * s), static_cast<std::uint32_t>(700 * s));
    fx.add_tabs({"/r/alpha", "/r/beta", "/r/gamma", "/r/delta"}, 1);
    // Pointer on the close box of tab 3 (x 540..720, close box from 696).
    fx.w.pointer_x = 710 * s;
    fx.w.pointer_y = 15 * s;
    const GitFrame f = fx.frame();
    const Theme& th = fx.w.theme;
    // Scales a logical rectangle to physical pixels.
    auto at = [s](std::array<float, 4> r) {
      for (float& v : r) v *= s;
      return r;
    };
    const auto sep = lin(th.dim, 0.35f);
    // Tab 0 sits just before the active tab: no separator; tabs 2 and 3 have theirs.
    EXPECT_EQ(find_quad(f, at({179, 7.5f, 1, 15}), sep), -1);
    EXPECT_NE(find_quad(f, at({539, 7.5f, 1, 15}), sep), -1);
    EXPECT_NE(find_quad(f, at({719, 7.5f, 1, 15}), sep), -1);
    EXPECT_EQ(count_colour(f, sep), 2u);
    // The hovered tab's wash and its close box.
    const long wash = find_quad(f, at({540, 0, 180, 30}), lin(th.sel, 0.15f));
    EXPECT_NE(wash, -1);
    EXPECT_NE(find_quad(f, at({696, 6, 24, 18}), lin(th.sel, 0.35f)), -1);
    // The active tab's page-coloured body is drawn after every other tab.
    const long active = find_quad(f, at({180, 0, 180, 30}), lin(th.bg, 1));
    EXPECT_GT(active, wash);
    EXPECT_GT(active, find_quad(f, at({719, 7.5f, 1, 15}), sep));

    // Titles: the active and the hovered tab in fg, the others dim; close glyphs
    // only on those two, the hovered close box's in fg.
    ASSERT_EQ(fx.text->tab_title_buffers.size(), 4u);
    EXPECT_EQ(text_of(fx.text->tab_title_buffers[2]), "gamma");
    // Index 1 is active and index 3 hovered; both are fg, the others dim.
    const std::array<std::uint32_t, 4> colours = {pack_argb(th.dim), pack_argb(th.fg),
                                                  pack_argb(th.dim), pack_argb(th.fg)};
    for (std::size_t i = 0; i < 4; ++i) {
      const TextArea* a = area_of(f.base_areas, fx.text->tab_title_buffers[i]);
      ASSERT_NE(a, nullptr);
      const auto k = static_cast<float>(i);
      // Tab 2: left = 370 and bounds.right = 516, leaving the last 24 of the tab to the close box.
      EXPECT_FLOAT_EQ(a->left, (180 * k + 10) * s);
      EXPECT_FLOAT_EQ(a->top, (30 - 19) * s / 2);
      EXPECT_EQ(a->bounds.right, static_cast<std::int32_t>((180 * k + 156) * s));
      EXPECT_EQ(a->default_color, colours[i]) << i;
    }
    // Tab close glyphs reuse the caption close buffer, so the three caption uses at the front of
    // the base text are skipped.
    std::vector<std::pair<float, std::uint32_t>> closes;
    for (std::size_t i = 3; i < f.base_areas.size(); ++i) {
      if (f.base_areas[i].buffer == &fx.text->caption_glyphs[2])
        closes.emplace_back(f.base_areas[i].left, f.base_areas[i].default_color);
    }
    // Both close glyphs sit 163 into their tab: 180 + 163 = 343 on the active tab, 540 + 163 = 703
    // on the hovered one.
    const std::vector<std::pair<float, std::uint32_t>> expected = {{343 * s, pack_argb(th.dim)},
                                                                   {703 * s, pack_argb(th.fg)}};
    EXPECT_EQ(closes, expected);
    // "+" after the visible tabs, not hovered.
    const TextArea* plus = area_of(f.base_areas, fx.text->new_tab_glyph);
    ASSERT_NE(plus, nullptr);
    // The "+" button is 32 wide at the strip's end: 720 + (32 − 7.8) / 2 = 732.1.
    EXPECT_FLOAT_EQ(plus->left, (720 + (32 - 7.8f) / 2) * s);
    EXPECT_EQ(plus->default_color, pack_argb(th.dim));
  }
}

// The hit test and the drawing must agree at every x. 695.5 is just before the box, and 719.5 lies
// within the tab's last column.
TEST(GitFrame, TheCloseWashCoversEveryPointAPressWouldClose) {
  // The wash shows where a press closes the tab: over the close box's whole
  // width, from its first pixel column to the tab's right edge, and not before.
  for (const float s : {1.0f, 2.0f}) {
    Fixture fx(s, static_cast<std::uint32_t>(1000 * s), static_cast<std::uint32_t>(700 * s));
    fx.add_tabs({"/r/alpha", "/r/beta", "/r/gamma", "/r/delta"}, 1);
    const auto wash = lin(fx.w.theme.sel, 0.35f);
    // Tab 3 spans 540..720 (logical), its close box 696..720.
    for (const float x : {695.5f, 696.5f, 700.0f, 710.0f, 717.5f, 719.5f}) {
      SCOPED_TRACE(::testing::Message() << "scale " << s << " x " << x);
      fx.w.pointer_x = x * s;
      fx.w.pointer_y = 15 * s;
      // The frame's own hit test decides whether a press there would close, so the wash is
      // compared with it rather than with a fixed range.
      const bool closes =
          hit_tab_strip(fx.w, fx.w.pointer_x, fx.w.pointer_y).first == TabStripHit::CloseBox;
      EXPECT_EQ(closes, x >= 696) << "the close box is the last 24 px of the tab";
      const GitFrame f = fx.frame();
      bool washed = false;
      // Any quad in the close-box wash colour that spans the pointer's x counts.
      for (const QuadInstance& q : f.quads) {
        if (same_colour(q.color, wash) && q.rect[0] <= fx.w.pointer_x &&
            fx.w.pointer_x <= q.rect[0] + q.rect[2])
          washed = true;
      }
      EXPECT_EQ(washed, closes);
    }
  }
}

TEST(GitFrame, NewTabButtonHover) {
  // At s = 2 the single tab spans 0..360 physical, and "+" begins right after it.
  Fixture fx(2, 2000, 1400);
  fx.add_tabs({"/r/alpha"}, 0);
  fx.w.pointer_x = 360 + 10;  // "+" starts where the one tab ends
  fx.w.pointer_y = 30;
  const GitFrame f = fx.frame();
  // Physical rectangle of the "+" button's 0.25 hover wash at s = 2.
  EXPECT_NE(find_quad(f, {368, 8, 48, 44}, lin(fx.w.theme.sel, 0.25f)), -1);
  EXPECT_EQ(area_of(f.base_areas, fx.text->new_tab_glyph)->default_color, pack_argb(fx.w.theme.fg));
}

TEST(GitFrame, NoHoverWhileATabDragMoves) {
  Fixture fx(1, 1000, 700);
  fx.add_tabs({"/r/alpha", "/r/beta"}, 0);
  // x = 200 is on beta, the second tab.
  fx.w.pointer_x = 200;
  fx.w.pointer_y = 10;
  // While a drag moves, hover washes are suppressed. A pending drag, one that has not started
  // moving, still shows the hover.
  fx.w.tab_drag = TabDrag{200, 20, TabDrag::State::Moving};
  const GitFrame moving = fx.frame();
  EXPECT_EQ(count_colour(moving, lin(fx.w.theme.sel, 0.15f)), 0u);
  fx.w.tab_drag->state = TabDrag::State::Pending;
  const GitFrame pending = fx.frame();
  EXPECT_EQ(count_colour(pending, lin(fx.w.theme.sel, 0.15f)), 1u);
}

TEST(GitFrame, TabStripScrollThumbAndNarrowWindow) {
  struct Case {
    const char* name;
    std::uint32_t width;
    std::size_t tabs;
    float scroll_in;
    bool dragging;
    float scroll_out;
    std::optional<std::array<float, 4>> thumb;
    float alpha;
  };
  // Strip at width 1000: 1000 − 132 − 34 − 48 − 32 = 754 px; 6 tabs are 1080 wide.
  const float L = 754.0f * 754.0f / 1080.0f;
  // Scroll is clamped into 0..326 by the frame. The thumb is a 3 high strip on the bar's bottom
  // edge at 0.5 alpha, or 5.1 high at 0.75 while dragged.
  const Case cases[] = {
      {"fits", 1000, 3, 50, false, 0, std::nullopt, 0},
      {"scroll beyond the end snaps back", 1000, 6, 9999, false, 326,
       std::array<float, 4>{754 - L, 27, L, 3}, 0.5f},
      {"negative scroll snaps to 0", 1000, 6, -20, false, 0, std::array<float, 4>{0, 27, L, 3},
       0.5f},
      {"dragged thumb is thicker", 1000, 6, 0, true, 0, std::array<float, 4>{0, 30 - 5.1f, L, 5.1f},
       0.75f},
      // Strip width 0 (a display narrower than the window's minimum): every tab
      // overflows, but there is no track to draw a thumb along.
      {"window too narrow for any tab", 200, 2, 10, false, 10, std::nullopt, 0},
  };
  // Tabs are pushed directly here, so w.folder stays unset.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture fx(1, c.width, 700);
    for (std::size_t i = 0; i < c.tabs; ++i)
      fx.w.tabs.push_back(RepoTab{"/r/t" + std::to_string(i), std::nullopt});
    fx.w.active_tab = 0;
    fx.w.tab_scroll = c.scroll_in;
    fx.w.tab_scrollbar_drag = c.dragging;
    const GitFrame f = fx.frame();
    EXPECT_FLOAT_EQ(fx.w.tab_scroll, c.scroll_out);
    // The frame resizes tab_positions to the tab count and snaps each to its 180 px slot.
    ASSERT_EQ(fx.w.tab_positions.size(), c.tabs);  // snapped to the slots
    EXPECT_FLOAT_EQ(fx.w.tab_positions.back(), 180.0f * static_cast<float>(c.tabs - 1));
    const auto dim = fx.w.theme.dim;
    if (c.thumb) {
      EXPECT_NE(find_quad(f, *c.thumb, lin(dim, c.alpha)), -1);
    } else {
      // No thumb in the title bar (the History table below draws its own lines).
      EXPECT_EQ(std::count_if(f.quads.begin(), f.quads.end(),
                              [&](const QuadInstance& q) {
                                // Only quads starting above y = 30 count; the History table below
                                // uses the same colour for its own lines.
                                return q.rect[1] < 30 && same_colour(q.color, lin(dim, 0.5f));
                              }),
                0);
    }
    // At width 200 the strip has no width, so no tab body, title or thumb is drawn, and the scroll
    // of 10 is left as it was.
    if (c.width == 200) {
      // Nothing of a tab shows; "+" sits at the strip's start.
      EXPECT_EQ(count_colour(f, lin(fx.w.theme.bg, 1)), 0u);
      for (const Buffer& b : fx.text->tab_title_buffers)
        EXPECT_EQ(area_of(f.base_areas, b), nullptr);
      // (32 − 7.8) / 2 = 12.1, which is "+" centred in its button at the strip's start.
      EXPECT_FLOAT_EQ(area_of(f.base_areas, fx.text->new_tab_glyph)->left, (32 - 7.8f) / 2);
    }
  }
}

TEST(GitFrame, TabTitleBuffersFollowTheTabCount) {
  Fixture fx(1, 1000, 700);
  fx.add_tabs({"/r/a", "/r/b", "/r/c"}, 0);
  fx.frame();
  EXPECT_EQ(fx.text->tab_title_buffers.size(), 3u);
  // Two tabs are removed while positions still list two entries; the next frame must trim both the
  // buffers and the positions.
  fx.w.tabs.pop_back();
  fx.w.tabs.pop_back();
  fx.w.tab_positions = {0, 180};  // stale count: snapped again
  fx.frame();
  EXPECT_EQ(fx.text->tab_title_buffers.size(), 1u);
  EXPECT_EQ(fx.w.tab_positions, std::vector<float>{0});
}

TEST(GitFrame, ToolbarHoverIconsLabelsAndBadges) {
  for (const float s : {1.0f, 2.0f}) {
    SCOPED_TRACE(s);
    Fixture fx(s, static_cast<std::uint32_t>(1000 * s), static_cast<std::uint32_t>(700 * s));
    fx.add_tabs({"/r/a"}, 0);
    // Three status entries become Commit's badge; behind = 2 gives Pull's badge, and ahead = 0
    // leaves Push without one.
    fx.w.view.status = {StatusEntry{}, StatusEntry{}, StatusEntry{}};
    fx.w.view.behind = 2;
    fx.w.view.ahead = 0;
    // Pull is toolbar button 2, at 160 s, 62 s wide; the pointer's y is 20 s into the 52 s
    // toolbar.
    fx.w.pointer_x = 160 * s + 5;  // on Pull
    fx.w.pointer_y = 30 * s + 20 * s;
    const GitFrame f = fx.frame();
    const Theme& th = fx.w.theme;
    const float T = 30 * s;
    // A 52 s panel-coloured toolbar spans the window, with a 210 s side panel below it down to the
    // bottom.
    EXPECT_NE(find_quad(f, {0, T, 1000 * s, 52 * s}, lin(th.panel, 1)), -1);
    EXPECT_NE(find_quad(f, {0, T + 52 * s, 210 * s, 700 * s - T - 52 * s}, lin(th.panel, 1)), -1);
    // The hover wash is inset 3 s top and bottom: 46 s of the 52 s band.
    EXPECT_NE(find_quad(f, {160 * s, T + 3 * s, 62 * s, 46 * s}, lin(th.sel, 0.15f)), -1);
    EXPECT_EQ(count_colour(f, lin(th.sel, 0.15f)), 1u);
    // Pull's arrow: three lines in fg, the shaft from (cx, cy − r) to (cx, cy + r).
    std::size_t fg_lines = 0;
    for (const LineInstance& l : f.lines) {
      if (!same_colour(l.color, lin(th.fg, 1))) continue;
      ++fg_lines;
      // Thickness max(1, 1.6 s): 1.6 at s = 1 and 3.2 at s = 2.
      EXPECT_FLOAT_EQ(l.params[0], std::max(1.0f, 1.6f * s));
    }
    EXPECT_EQ(fg_lines, 3u);
    ASSERT_FALSE(f.lines.empty());
    // Every icon is in the base layer.
    EXPECT_EQ(f.line_split, f.lines.size());
    for (std::size_t i = 0; i < 9; ++i) {
      const TextArea* a = area_of(f.base_areas, fx.text->toolbar_labels[i]);
      ASSERT_NE(a, nullptr);
      EXPECT_EQ(text_of(fx.text->toolbar_labels[i]), kToolbarButtons[i].label);
      EXPECT_FLOAT_EQ(a->top, T + 28 * s);
      // Only the hovered Pull label is fg.
      EXPECT_EQ(a->default_color, i == 2 ? pack_argb(th.fg) : pack_argb(th.dim));
    }
    // The label is centred: "Pull" is 4 × 7.8 = 31.2, so at s = 1 it starts at 160 + 15.4 = 175.4.
    EXPECT_FLOAT_EQ(area_of(f.base_areas, fx.text->toolbar_labels[2])->left,
                    160 * s + (62 * s - 4 * 7.8f * s) / 2);
    // Commit shows the 3 changed entries, Pull the 2 behind; Push (0 ahead) none.
    const TextArea* files = area_of(f.base_areas, fx.text->badge_texts[2]);
    const TextArea* behind = area_of(f.base_areas, fx.text->badge_texts[0]);
    ASSERT_NE(files, nullptr);
    ASSERT_NE(behind, nullptr);
    EXPECT_EQ(area_of(f.base_areas, fx.text->badge_texts[1]), nullptr);
    EXPECT_EQ(text_of(fx.text->badge_texts[2]), "3");
    EXPECT_EQ(text_of(fx.text->badge_texts[0]), "2");
    // Commit's badge sits at its button's 8 s start plus 35.9 s, and Pull's at 160 s plus the same
    // offset.
    EXPECT_FLOAT_EQ(files->left, 8 * s + 31 * s + 4.9f * s);
    EXPECT_FLOAT_EQ(behind->left, 160 * s + 31 * s + 4.9f * s);
    EXPECT_FLOAT_EQ(files->top, T + 15 * s - 1.4f * s);
    // Badges are drawn at 0.72 of the text scale.
    EXPECT_FLOAT_EQ(files->scale, 0.72f);
    EXPECT_EQ(files->default_color, pack_argb(th.git_badge));
  }
}

TEST(GitFrame, NoTabOpenDrawsEveryButtonDimWithoutBadges) {
  Fixture fx(1, 1000, 700);
  const GitFrame f = fx.frame();
  const Theme& th = fx.w.theme;
  // With no tab, every icon line is dim, so no button shows as enabled or hovered.
  for (const LineInstance& l : f.lines) EXPECT_TRUE(same_colour(l.color, lin(th.dim, 1)));
  for (const Buffer& b : fx.text->badge_texts) EXPECT_EQ(area_of(f.base_areas, b), nullptr);
  EXPECT_EQ(text_of(fx.text->empty_state_text),
            "No repo open - click here, or + above, to open a folder");
}

// What git could not read is said where its data would be: a repository it could
// not read while nothing is shown, a history it could not read in History while
// History has no rows. Never while a refresh runs (the spinner shows then).
TEST(GitFrame, FailureTextsStandWhereTheDataWouldBe) {
  struct Case {
    const char* name;
    std::function<void(RepoView&)> set;
    std::optional<std::string> text;
  };
  // One commit is enough for History to have a row, which hides the history error.
  const auto one_commit = [](RepoView& v) { v.commits.resize(1); };
  const Case cases[] = {
      {"repository unread, nothing shown yet",
       [](RepoView& v) { v.load_error = "git was ended by signal 11"; },
       "git was ended by signal 11"},
      {"repository unread, earlier data shown",
       [](RepoView& v) {
         v.load_error = "git was ended by signal 11";
         // Once the first load is over, earlier data is on screen and the load error is not drawn.
         v.first_load = false;
       },
       std::nullopt},
      {"repository unread while refreshing",
       [](RepoView& v) {
         v.load_error = "bare repository: no working tree";
         v.refreshing = true;
       },
       std::nullopt},
      {"history unread", [](RepoView& v) { v.history_error = "fatal: bad object HEAD"; },
       "fatal: bad object HEAD"},
      {"history unread, older rows kept",
       [&](RepoView& v) {
         v.history_error = "git log took too long";
         one_commit(v);
       },
       std::nullopt},
      {"history unread, File Status shown",
       [](RepoView& v) {
         v.history_error = "fatal: bad object HEAD";
         v.view_mode = ViewMode::FileStatus;
       },
       std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture fx(1, 1000, 700);
    fx.add_tabs({"/r/a"}, 0);
    // Cleared before each case because the refreshing flag suppresses every failure text; one case
    // sets it again.
    fx.w.view.refreshing = false;
    c.set(fx.w.view);
    const GitFrame f = fx.frame();
    const TextArea* a = area_of(f.base_areas, fx.text->empty_state_text);
    // nullopt means the empty-state buffer is not drawn at all.
    if (!c.text) {
      EXPECT_EQ(a, nullptr);
      continue;
    }
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(text_of(fx.text->empty_state_text), *c.text);
  }
}

TEST(GitFrame, EmptyStateTexts) {
  struct Case {
    const char* name;
    bool git_missing;
    bool tab;
    bool not_a_repository;
    bool refreshing;
    std::optional<std::string> text;
  };
  // git_missing is checked before the tab, so it shows even with a tab open on a non-repository.
  const Case cases[] = {
      {"git missing beats everything", true, true, true, false,
       "git wasn't found on your PATH - install it, then restart tolvan"},
      {"no tab", false, false, false, false,
       "No repo open - click here, or + above, to open a folder"},
      {"not a repository", false, true, true, false,
       "Not a git repository - close this tab, or open another folder with +"},
      {"not a repository while refreshing", false, true, true, true, std::nullopt},
      {"a repository", false, true, false, false, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture fx(1, 1000, 700);
    if (c.tab) fx.add_tabs({"/r/a"}, 0);
    fx.w.git_missing = c.git_missing;
    fx.w.view.not_a_repository = c.not_a_repository;
    fx.w.view.refreshing = c.refreshing;
    const GitFrame f = fx.frame();
    const TextArea* a = area_of(f.base_areas, fx.text->empty_state_text);
    if (!c.text) {
      EXPECT_EQ(a, nullptr);
      continue;
    }
    ASSERT_NE(a, nullptr);
    // The empty-state text comes after every other base text.
    EXPECT_EQ(&f.base_areas.back(), a);  // the last base text
    EXPECT_EQ(text_of(fx.text->empty_state_text), *c.text);
    // Main area: x 210, y 82, 790 × 618.
    const float m = 7.8f * static_cast<float>(count_chars(*c.text));
    EXPECT_NEAR(a->left, 210 + std::max(8.0f, (790 - m) / 2), 1e-3f);
    EXPECT_NEAR(a->top, 82 + 0.4f * 618, 1e-3f);
    EXPECT_EQ(a->default_color, pack_argb(fx.w.theme.dim));
  }
}

TEST(GitFrame, StatusLineTextSpinnerAndCut) {
  struct Case {
    const char* name;
    std::uint32_t width;
    std::optional<std::string> busy;
    std::optional<std::string> message;
    bool refreshing;
    std::optional<std::string> shown;
    bool spinner;
  };
  // Sixty characters, far wider than the space beside the toolbar.
  const std::string long_message(60, 'x');
  // Priority is busy label, then status message, then "Loading…" while refreshing; the spinner
  // shows only while refreshing.
  const Case cases[] = {
      {"busy label first", 1000, "Pushing…", "hello", true, "Pushing…", true},
      {"then the message", 1000, std::nullopt, "hello", true, "hello", true},
      {"then loading", 1000, std::nullopt, std::nullopt, true, "Loading…", true},
      {"a message alone has no spinner", 1000, std::nullopt, "hello", false, "hello", false},
      {"nothing", 1000, std::nullopt, std::nullopt, false, std::nullopt, false},
      // (1000 − 662 − 48) / 7.8 = 37.2 characters.
      {"long message cut", 1000, std::nullopt, long_message, false, std::string(36, 'x') + "…",
       false},
      {"at least 8 characters", 700, std::nullopt, long_message, false, std::string(7, 'x') + "…",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture fx(1, c.width, 700);
    fx.add_tabs({"/r/a"}, 0);
    // One commit keeps the main area from showing the large spinner, so any dots found belong to
    // the status line.
    fx.w.view.commits.resize(1);  // no large spinner
    fx.w.view.busy_label = c.busy;
    fx.w.status_message = c.message;
    fx.w.view.refreshing = c.refreshing;
    const GitFrame f = fx.frame();
    const TextArea* a = area_of(f.base_areas, fx.text->status_text);
    const auto fg = lin(fx.w.theme.fg, 1);
    std::size_t spinner_dots = 0;
    // Only base-layer quads are scanned, which leaves out the overlay's large spinner. Dots are
    // found by their fg red channel and 2.04 px width.
    for (std::size_t i = 0; i < f.quad_split; ++i) {
      const auto& q = f.quads[i];
      if (std::fabs(q.color[0] - fg[0]) < 1e-5f && std::fabs(q.rect[2] - 2.04f) < 1e-3f)
        ++spinner_dots;
    }
    if (!c.shown) {
      EXPECT_EQ(a, nullptr);
      EXPECT_EQ(spinner_dots, 0u);
      continue;
    }
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(text_of(fx.text->status_text), *c.shown);
    const float m = 7.8f * static_cast<float>(count_chars(*c.shown));
    // Right-aligned 16 px from the edge: "hello" is 39 px wide, so left = 1000 − 16 − 39 = 945.
    EXPECT_NEAR(a->left, static_cast<float>(c.width) - 16 - m, 1e-3f);
    // Sits 9.5 above the toolbar's vertical centre: 30 + 26 − 9.5 = 46.5.
    EXPECT_FLOAT_EQ(a->top, 30 + 26 - 9.5f);
    EXPECT_EQ(spinner_dots, c.spinner ? 8u : 0u);
  }
}

TEST(GitFrame, OverlaySplitLargeSpinnerAndBorder) {
  struct Case {
    const char* name;
    float s;
    float border_width;
    bool refreshing_without_commits;
    std::size_t overlay_quads;
    float thickness;
  };
  // Thickness is the border width times s, rounded: 1.5 rounds to 2. A border width of 0 draws
  // none of the four edges.
  const Case cases[] = {
      {"border only", 1, 1, false, 4, 1},
      {"border 0 draws none", 1, 0, false, 0, 0},
      {"border at scale 2", 2, 1, false, 4, 2},
      {"fractional border rounds", 1.5f, 1, false, 4, 2},
      {"large spinner, then the border", 1, 1, true, 12, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture fx(c.s, static_cast<std::uint32_t>(1000 * c.s), static_cast<std::uint32_t>(700 * c.s));
    fx.add_tabs({"/r/a"}, 0);
    fx.w.theme.border_width = c.border_width;
    // With no commits, refreshing puts eight large spinner dots in the overlay ahead of the
    // border.
    fx.w.view.refreshing = c.refreshing_without_commits;
    // Building a frame clears this flag.
    fx.w.redraw_pending = true;
    const GitFrame f = fx.frame();
    EXPECT_FALSE(fx.w.redraw_pending);
    ASSERT_EQ(f.quads.size() - f.quad_split, c.overlay_quads);
    if (c.overlay_quads >= 4) {
      // The border closes the frame: top, bottom, left, right.
      const QuadInstance& top = f.quads[f.quads.size() - 4];
      EXPECT_TRUE(same_rect(top, {0, 0, 1000 * c.s, c.thickness}));
      EXPECT_TRUE(same_colour(top.color, lin(fx.w.theme.border, 1)));
    }
    if (c.refreshing_without_commits) {
      // Centred in the main area (x 210, y 82, 790 × 618), radius 15 s.
      const QuadInstance& dot0 = f.quads[f.quad_split];
      const float b = 0.34f * 15;
      EXPECT_NEAR(dot0.rect[0], 210 + 395 + 15 - b / 2, 1e-3f);
      EXPECT_NEAR(dot0.rect[1], 82 + 309 - b / 2, 1e-3f);
    }
    EXPECT_TRUE(f.overlay_areas.empty());
    // The clear colour is the theme's page colour, opaque.
    EXPECT_TRUE(same_colour(f.clear, lin(fx.w.theme.bg, 1)));
  }
}

TEST(GitFrame, TextFieldsTakeTheirRectanglesLessPadding) {
  Fixture fx(2, 2000, 1400);
  fx.add_tabs({"/r/a"}, 0);
  // A default dialog given an input field makes layout_dialog return an input rectangle.
  fx.w.view.dialog = DialogState{};
  fx.w.view.dialog->has_input = true;
  fx.frame();
  const LayoutRect field = layout_file_status(fx.w).commit_field;
  // Buffers are the rectangle less 24 horizontally and 16 vertically, floored at 1 so a collapsed
  // field keeps a positive size.
  EXPECT_EQ(fx.text->commit_field.buffer().width(), std::max(1.0f, field.w - 24));
  EXPECT_EQ(fx.text->commit_field.buffer().height(), std::max(1.0f, field.h - 16));
  const auto dialog = layout_dialog(fx.w);
  ASSERT_TRUE(dialog && dialog->input);
  // The dialog input is checked for its width only.
  EXPECT_EQ(fx.text->dialog_input.buffer().width(), dialog->input->w - 24);
}

}  // namespace
}  // namespace tolvan
