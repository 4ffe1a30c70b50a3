// What the views add to a Git window frame for a small repository state: the
// side panel's selection, the File Status lists, boxes, diff and its scrollbar,
// and the History table's texts, node glyphs and scrollbar, at scale 1 and 2.
#include "app/draw/frame_views.h"
#include "app/layout/side_panel_rows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "app/draw/git_window_text.h"
#include "app/input/pointer_input.h"
#include "app/layout/dialog_layout.h"
#include "app/layout/file_status_layout.h"
#include "app/layout/history_table_layout.h"
#include "app/layout/scrollbars.h"
#include "app/layout/update_banner_layout.h"
#include "app/layout_fixture.h"
#include "app/model/graph_lanes.h"
#include "support/fixed_fonts.h"
#include "support/test_theme.h"

namespace tolvan {
namespace {

// Every character kCharAdvance wide at the window's 13 px, as its layout measures.
using testing::window_fonts;

// Quad colours are compared in linear space, so expected sRGB theme colours go through the same
// conversion with their alpha.
std::array<float, 4> lin(Rgb c, float a) { return srgb_to_linear(c, a); }

// Holds the window state and the text buffers for one build. The frame's text areas point into
// those buffers, and the tests match areas to buffers by address.
struct Fixture {
  GitWindowState w;
  std::unique_ptr<GitWindowText> text;

  // Width and height are physical pixels, with the scale s given separately. The pointer starts at
  // (−100, −100), outside the window, and one tab for /r/repo is open and active.
  Fixture(float s, std::uint32_t width, std::uint32_t height)
      : w(testing::layout_window(s, width, height)),
        text(std::make_unique<GitWindowText>(window_fonts(), "JetBrains Mono", s)) {
    w.theme = testing::test_theme();
    w.pointer_x = -100;
    w.pointer_y = -100;
    w.tabs.push_back(RepoTab{"/r/repo", std::nullopt});
    w.active_tab = 0;
    w.folder = "/r/repo";
  }
  // A zero Instant fixes any time-based drawing from one build to the next.
  GitFrame frame() { return build_git_frame(w, *text, Instant{}); }
};

// Positions match within 1e-3 px and colour channels within 1e-5, since both come out of float
// arithmetic.
bool near(float a, float b) { return std::fabs(a - b) <= 1e-3f; }

bool same_colour(const std::array<float, 4>& a, const std::array<float, 4>& b) {
  for (std::size_t i = 0; i < 4; ++i)
    if (std::fabs(a[i] - b[i]) > 1e-5f) return false;
  return true;
}

// True if any quad anywhere in the frame's list has this rect and this colour.
bool has_quad(const GitFrame& f, const std::array<float, 4>& r, const std::array<float, 4>& c) {
  return std::any_of(f.quads.begin(), f.quads.end(), [&](const QuadInstance& q) {
    return near(q.rect[0], r[0]) && near(q.rect[1], r[1]) && near(q.rect[2], r[2]) &&
           near(q.rect[3], r[3]) && same_colour(q.color, c);
  });
}

// Quads of that colour whose top lies in [y0, y1).
std::vector<QuadInstance> quads_in(const GitFrame& f, const std::array<float, 4>& c, float y0,
                                   float y1) {
  std::vector<QuadInstance> out;
  for (const QuadInstance& q : f.quads)
    if (same_colour(q.color, c) && q.rect[1] >= y0 && q.rect[1] < y1) out.push_back(q);
  return out;
}

// Areas are matched by buffer address, so the count is how many times the frame placed that
// buffer.
std::vector<const TextArea*> areas_of(const std::vector<TextArea>& areas, const Buffer& b) {
  std::vector<const TextArea*> out;
  for (const TextArea& a : areas)
    if (a.buffer == &b) out.push_back(&a);
  return out;
}

// The first letter fills the staged list and the second the unstaged one. So a.txt is the only
// staged row, and b, c and d are the unstaged rows that the box and glyph counts below rely on.
void add_files(GitWindowState& w) {
  w.view.view_mode = ViewMode::FileStatus;
  w.view.status = {
      {"a.txt", U'M', U' '}, {"b.txt", U' ', U'M'}, {"c.txt", U' ', U'M'}, {"d.txt", U'U', U'U'}};
}

// Scroll is given in logical px and multiplied by s. 11 is half of a 22 px row, so the first
// unstaged row shows only its lower half.
TEST(FrameViews, FileStatusSelectionBoxesAndClipping) {
  struct Case {
    const char* name;
    float s;
    float unstaged_scroll;  // logical px
  };
  const Case cases[] = {
      {"scale 1", 1, 0},
      {"scale 2", 2, 0},
      {"half a row scrolled out", 1, 11},
      {"half a row scrolled out at scale 2", 2, 11},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const float s = c.s, lh = 22 * s;
    Fixture fx(s, static_cast<std::uint32_t>(1200 * s), static_cast<std::uint32_t>(800 * s));
    add_files(fx.w);
    fx.w.view.unstaged_scroll = c.unstaged_scroll * s;
    // b.txt and c.txt are selected with c.txt as the focus, making b unstaged row 0 and c row 1.
    fx.w.view.file_selection = FileSelection{{"b.txt", "c.txt"}, "c.txt", 0, false};
    const GitFrame f = fx.frame();
    const FileStatusLayout fs = layout_file_status(fx.w);
    const LayoutRect& un = fs.unstaged_list;
    const LayoutRect& st = fs.staged_list;
    const float scroll = fx.w.view.unstaged_scroll;
    const auto sel = fx.w.theme.sel;

    // Row 0 (b.txt, selected) is cut at the list's top when scrolled; row 1 is
    // the focus and stronger.
    const float y0 = un.y - scroll;
    // Row 0 starts at y0. With scroll 11 at scale 1 that is un.y − 11, so the wash height is
    // min(22, un.y − 11 + 22 − un.y) = 11.
    EXPECT_TRUE(has_quad(f, {un.x, un.y, un.w, std::min(lh, y0 + lh - un.y)}, lin(sel, 0.24f)));
    EXPECT_TRUE(has_quad(f, {un.x, y0 + lh, un.w, lh}, lin(sel, 0.38f)));
    // The staged list has no selection drawn.
    EXPECT_TRUE(quads_in(f, lin(sel, 0.24f), st.y, st.y + st.h).empty());
    EXPECT_TRUE(quads_in(f, lin(sel, 0.38f), st.y, st.y + st.h).empty());

    // Row boxes: one per staged row, three unstaged; the first cut when scrolled.
    const float bx = un.x + un.w - 22 * s;
    const float by0 = y0 + 3 * s;
    const float a = std::max(un.y, by0);
    EXPECT_TRUE(has_quad(f, {bx, a, 16 * s, by0 + 16 * s - a}, lin(sel, 0.2f)));
    // Row 2 (d.txt) is whole in every case, so its box is full size.
    EXPECT_TRUE(has_quad(f, {bx, y0 + 2 * lh + 3 * s, 16 * s, 16 * s}, lin(sel, 0.2f)));
    EXPECT_TRUE(has_quad(f, {st.x + st.w - 22 * s, st.y + 3 * s, 16 * s, 16 * s}, lin(sel, 0.2f)));

    // Row texts drawn from the scrolled top, clipped to the list; "-" on staged
    // rows and "+" on unstaged ones.
    const auto rows = areas_of(f.base_areas, fx.text->file_texts[1]);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_FLOAT_EQ(rows[0]->left, un.x + 6 * s);
    EXPECT_FLOAT_EQ(rows[0]->top, un.y - scroll);
    EXPECT_EQ(rows[0]->bounds.top, static_cast<std::int32_t>(un.y));
    // stage_glyphs[1] is placed once for the one staged row and stage_glyphs[0] three times for
    // the unstaged rows, so a glyph buffer is placed once per row.
    EXPECT_EQ(areas_of(f.base_areas, fx.text->stage_glyphs[1]).size(), 1u);
    EXPECT_EQ(areas_of(f.base_areas, fx.text->stage_glyphs[0]).size(), 3u);
  }
}

TEST(FrameViews, DiffPaneTextAndScrollbar) {
  // 82 lines: a diff header and a hunk header, then 80 lines alternating "-removed i" for even i
  // and "+added i" for odd i. That is far taller than the pane.
  std::string diff = "diff --git a/b.txt b/b.txt\n@@ -1,80 +1,80 @@\n";
  for (int i = 0; i < 80; ++i) diff += (i % 2 ? "+added " : "-removed ") + std::to_string(i) + "\n";
  struct Case {
    const char* name;
    float s;
    bool selected;
    std::string diff;
    float scroll_lines;
    bool shown;
  };
  const Case cases[] = {
      {"no file selected", 1, false, diff, 0, false},
      {"empty diff", 1, true, "", 0, false},
      {"diff at the top", 1, true, diff, 0, true},
      {"diff scrolled to line 40", 1, true, diff, 40, true},
      {"diff scrolled to line 40 at scale 2", 2, true, diff, 40, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const float s = c.s, lh = 22 * s;
    Fixture fx(s, static_cast<std::uint32_t>(1200 * s), static_cast<std::uint32_t>(800 * s));
    add_files(fx.w);
    if (c.selected) fx.w.view.file_selection = FileSelection{{"b.txt"}, "b.txt", 0, false};
    fx.w.view.diff_text = c.diff;
    // diff_scroll is in physical px, a whole number of 22 s rows.
    fx.w.view.diff_scroll = c.scroll_lines * lh;
    const GitFrame f = fx.frame();
    const LayoutRect diff_area = layout_file_status(fx.w).diff_area;
    // file_status_labels[6] carries the pane's message and file_texts[2] the diff; each case
    // expects exactly one of them.
    const auto placeholder = areas_of(f.base_areas, fx.text->file_status_labels[6]);
    const auto text = areas_of(f.base_areas, fx.text->file_texts[2]);
    const float right = diff_area.x + diff_area.w;
    // A thumb is 4 s wide, flush with the pane's right edge, in dim at alpha 0.4.
    const auto thumbs = std::count_if(f.quads.begin(), f.quads.end(), [&](const QuadInstance& q) {
      return near(q.rect[0], right - 4 * s) && near(q.rect[2], 4 * s) &&
             same_colour(q.color, lin(fx.w.theme.dim, 0.4f));
    });
    // With no selection or an empty diff, the pane shows only the dim placeholder and no thumb.
    if (!c.shown) {
      ASSERT_EQ(placeholder.size(), 1u);
      EXPECT_EQ(placeholder[0]->default_color, pack_argb(fx.w.theme.dim));
      EXPECT_TRUE(text.empty());
      EXPECT_EQ(thumbs, 0);
      continue;
    }
    EXPECT_TRUE(placeholder.empty());
    ASSERT_EQ(text.size(), 1u);
    // The buffer starts at the first line in view and is placed that many rows
    // down, so its first line lands where it would unscrolled.
    EXPECT_FLOAT_EQ(text[0]->top, diff_area.y + 6 * s);
    EXPECT_FLOAT_EQ(text[0]->left, diff_area.x + 8 * s);
    const std::string first = fx.text->file_texts[2].lines().front().text();
    if (c.scroll_lines == 0) {
      EXPECT_EQ(first, "diff --git a/b.txt b/b.txt");
    } else {
      EXPECT_EQ(first, "-removed 38");  // line 40: two header lines, then 38 more
    }
    EXPECT_EQ(thumbs, 1);
  }
}

// Every message the diff pane can draw, chosen by precedence: whatever the state,
// one text stands in the pane (its message or the diff), never two drawn over each
// other, and the window's empty-state message is that one message in File Status.
TEST(FrameViews, TheDiffPaneShowsOneMessageAtATime) {
  using Kind = DiffPaneContent::Kind;
  // Keys for b.txt and c.txt. diff_key is the file asked for; diff_shown_key is set together with
  // the held text and message.
  const DiffKey f_key{false, "b.txt", {}};
  const DiffKey other_key{false, "c.txt", {}};
  const std::string select = "Select a file to view the diff";
  struct Case {
    const char* name;
    std::function<void(RepoView&, GitWindowState&)> state;
    DiffPaneContent shown;
  };
  // Selects and focuses b.txt and asks for its diff, with nothing held yet.
  const auto selected = [&](RepoView& v) {
    v.file_selection = FileSelection{{"b.txt"}, "b.txt", 1, false};
    v.diff_key = f_key;
  };
  // Also marks the text and message as held for b.txt, the file asked for.
  const auto result = [&](RepoView& v, std::string text, std::string message) {
    selected(v);
    v.diff_shown_key = f_key;
    v.diff_text = std::move(text);
    v.diff_message = std::move(message);
  };
  // Precedence in these cases: a non-repository or missing git beats any diff. With no selection
  // the prompt shows, even while a load runs. A selected file with nothing held shows "Loading…".
  // A held message shows even while it is fetched again. Held text fetched again is dimmed, and
  // empty text with no message falls back to the prompt.
  const Case cases[] = {
      {"not a repository",
       [&](RepoView& v, GitWindowState&) { v.not_a_repository = true; },
       {Kind::Message, "Not a git repository - close this tab, or open another folder with +"}},
      {"git missing, a file still selected",
       [&](RepoView& v, GitWindowState& w) {
         result(v, "+x\n", "");
         w.git_missing = true;
       },
       {Kind::Message, "git wasn't found on your PATH - install it, then restart tolvan"}},
      {"no file selected", [&](RepoView&, GitWindowState&) {}, {Kind::Message, select}},
      {"no file selected, a load still running",
       [&](RepoView& v, GitWindowState&) { v.diff_running = 3; },
       {Kind::Message, select}},
      {"a file on its way",
       [&](RepoView& v, GitWindowState&) {
         selected(v);
         v.diff_running = 3;
       },
       {Kind::Message, "Loading…"}},
      {"a file on its way after another file's message",
       [&](RepoView& v, GitWindowState&) {
         // The held message is b.txt's, but the request has moved to c.txt and is pending, so that
         // message gives way to "Loading…".
         result(v, "", "git took too long");
         v.diff_key = other_key;
         v.file_selection->focus = "c.txt";
         v.diff_pending = true;
       },
       {Kind::Message, "Loading…"}},
      {"git took too long",
       [&](RepoView& v, GitWindowState&) {
         result(v, "", "git took too long");
         v.diff_timed_out = true;
       },
       {Kind::Message, "git took too long"}},
      {"an untracked file too large",
       [&](RepoView& v, GitWindowState&) { result(v, "", "file too large to show (270 MB)"); },
       {Kind::Message, "file too large to show (270 MB)"}},
      {"git failed",
       [&](RepoView& v, GitWindowState&) { result(v, "", "fatal: bad object"); },
       {Kind::Message, "fatal: bad object"}},
      {"the diff", [&](RepoView& v, GitWindowState&) { result(v, "+x\n", ""); }, {Kind::Text, {}}},
      {"the same file fetched again",
       [&](RepoView& v, GitWindowState&) {
         result(v, "+x\n", "");
         v.diff_running = 4;
       },
       {Kind::DimmedText, {}}},
      {"the same file's message while fetched again",
       [&](RepoView& v, GitWindowState&) {
         result(v, "", "file too large to show (9 MB)");
         v.diff_running = 4;
       },
       {Kind::Message, "file too large to show (9 MB)"}},
      {"an empty diff",
       [&](RepoView& v, GitWindowState&) { result(v, "", ""); },
       {Kind::Message, select}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture fx(1, 1200, 800);
    add_files(fx.w);
    // Each case edits the view, and the window for missing git, before the content query and the
    // frame build both read them.
    c.state(fx.w.view, fx.w);
    EXPECT_EQ(diff_pane_content(fx.w), c.shown);

    const GitFrame f = fx.frame();
    const auto label = areas_of(f.base_areas, fx.text->file_status_labels[6]);
    const auto diff = areas_of(f.base_areas, fx.text->file_texts[2]);
    const auto empty = areas_of(f.base_areas, fx.text->empty_state_text);
    // The message, diff and empty-state buffers are counted together, so exactly one of the three
    // is placed in every case.
    EXPECT_EQ(label.size() + diff.size() + empty.size(), 1u) << "texts over the diff pane";
    EXPECT_TRUE(empty.empty()) << "the empty state drawn across the lists";
    if (c.shown.kind == Kind::Message) {
      ASSERT_EQ(label.size(), 1u);
      EXPECT_EQ(fx.text->file_status_labels[6].lines().front().text(), c.shown.message);
    }
    if (c.shown.kind == Kind::Text || c.shown.kind == Kind::DimmedText) {
      ASSERT_EQ(diff.size(), 1u);
      // An added line is drawn in the added colour, or dimmed with everything else.
      const auto colour = fx.text->file_texts[2].lines().front().attrs().get(0).color;
      EXPECT_EQ(colour,
                pack_argb(c.shown.kind == Kind::Text ? fx.w.theme.diff_add : fx.w.theme.dim));
    }
  }
}

// With every section open, v1 is on row 6. Folding BRANCHES hides main and feature and lifts v1 to
// row 4. origin/main has its third field true and is listed under REMOTES.
TEST(FrameViews, SidePanelSelectionFollowsFolding) {
  struct Case {
    const char* name;
    float s;
    bool fold_nothing_above;
    float row;  // expected line of the selection in the panel
  };
  // Rows: BRANCHES, main, feature, REMOTES, origin/main, TAGS, v1 ...
  const Case cases[] = {
      {"unfolded", 1, true, 6},
      {"branches folded", 1, false, 4},
      {"branches folded at scale 2", 2, false, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const float s = c.s;
    Fixture fx(s, static_cast<std::uint32_t>(1000 * s), static_cast<std::uint32_t>(700 * s));
    fx.w.view.branches = {
        {"main", true, false}, {"feature", false, false}, {"origin/main", false, true}};
    fx.w.view.tags = {"v1"};
    // collapsed[0] folds the first section, BRANCHES; it is set when fold_nothing_above is false.
    fx.w.view.layout.collapsed[0] = !c.fold_nothing_above;
    fx.w.view.side_selection = SideSelection{SideKind::Tag, "v1"};
    const GitFrame f = fx.frame();
    // The list starts 124 s below the tab bar, whose height is scaled by s too. Rows are 22 s high
    // and the panel is 210 s wide.
    const float top = fx.w.tab_bar_height * s + 124 * s;
    const float side = 210 * s;
    // The selection spans the panel's width at alpha 0.38, from top + row × 22 s; at scale 2 on
    // row 4 that is top + 176.
    EXPECT_TRUE(has_quad(f, {0, top + c.row * 22 * s, side, 22 * s}, lin(fx.w.theme.sel, 0.38f)));
    // It lies over the text: in the overlay layer.
    EXPECT_TRUE(quads_in(f, lin(fx.w.theme.sel, 0.38f), top, top + 1000 * s).size() >= 1u);
    const auto text = areas_of(f.base_areas, fx.text->side_panel_text);
    ASSERT_EQ(text.size(), 1u);
    // The panel's text starts at the list's top, 10 s in from the left.
    EXPECT_FLOAT_EQ(text[0]->top, top);
    EXPECT_FLOAT_EQ(text[0]->left, 10 * s);
  }
}

// Hundreds of tags: the panel's text holds only the rows in view, placed so
// each label still sits on its own row (where presses and the selection are).
TEST(FrameViews, SidePanelTextHoldsTheRowsInViewOnTheirRows) {
  struct Case {
    const char* name;
    float s;
    float scroll_rows;  // side_scroll in rows
  };
  const Case cases[] = {
      {"top", 1, 0},
      {"scrolled whole rows", 1, 40},
      {"scrolled part of a row", 1, 40.5f},
      {"scrolled at scale 2", 2, 123.25f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const float s = c.s;
    Fixture fx(s, static_cast<std::uint32_t>(1000 * s), static_cast<std::uint32_t>(700 * s));
    fx.w.view.branches = {{"main", true, false}};
    // One branch and 300 tags make the rows far taller than the panel.
    for (int i = 0; i < 300; ++i) fx.w.view.tags.push_back("v" + std::to_string(i));
    const float lh = 22 * s;
    // Scroll is in physical px. 40.5 and 123.25 rows leave part of a row above the list.
    fx.w.view.side_scroll = c.scroll_rows * lh;
    const GitFrame f = fx.frame();
    const std::vector<SidePanelRow> rows = build_side_panel_rows(fx.w);
    const auto text = areas_of(f.base_areas, fx.text->side_panel_text);
    ASSERT_EQ(text.size(), 1u);
    const auto& lines = fx.text->side_panel_text.lines();
    const float list_top = fx.w.tab_bar_height * s + 124 * s;
    const float list_height = 700 * s - list_top;
    // The buffer holds at most the rows that fit plus 2, for a part-row at each end.
    EXPECT_LE(lines.size(), static_cast<std::size_t>(list_height / lh) + 2);
    // Line k of the buffer is drawn on the row under it.
    for (std::size_t k = 0; k < lines.size(); ++k) {
      const float y = text[0]->top + static_cast<float>(k) * lh;
      // Maps a buffer line back to a list row: take line k's centre, add the scroll, subtract the
      // list top and divide by the row height. At 40.5 rows scrolled, a line centred on list_top
      // maps to 40.5, truncated to row 40.
      const auto row =
          static_cast<std::size_t>((y + lh / 2 - list_top + fx.w.view.side_scroll) / lh);
      ASSERT_LT(row, rows.size());
      EXPECT_EQ(lines[k].text(), rows[row].label) << "line " << k;
    }
    // The first line is the row at the top of the list, the last reaches its bottom.
    EXPECT_LE(text[0]->top, list_top);
    EXPECT_GE(text[0]->top + static_cast<float>(lines.size()) * lh, list_top + list_height);
  }
}

// Builds n commits c0 … c(n−1). Each has the next as its only parent and the last has none, so the
// graph is a single chain. c0 is HEAD with ref main.
std::vector<CommitEntry> linear_commits(std::size_t n) {
  std::vector<CommitEntry> out;
  for (std::size_t i = 0; i < n; ++i) {
    CommitEntry e;
    e.hash = "c" + std::to_string(i);
    e.author = "A U Thor";
    e.date = "2 days ago";
    e.subject = "commit " + std::to_string(i);
    if (i + 1 < n) e.parents = {"c" + std::to_string(i + 1)};
    e.is_head = i == 0;
    if (i == 0) e.refs = {"main"};
    out.push_back(e);
  }
  return out;
}

TEST(FrameViews, HistoryTableTextsNodesAndScrollbar) {
  struct Case {
    const char* name;
    float s;
    std::size_t commits;
    float node_scale;
    bool scrollbar;
  };
  const Case cases[] = {
      {"one commit, no scrollbar", 1, 1, 1, false},
      {"many commits", 1, 60, 1, true},
      {"many commits at scale 2", 2, 60, 1, true},
      {"node scale 3 stays centred", 1, 3, 3, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const float s = c.s, lh = 22 * s;
    Fixture fx(s, static_cast<std::uint32_t>(1000 * s), static_cast<std::uint32_t>(700 * s));
    fx.w.theme.graph_node_scale = c.node_scale;
    fx.w.view.commits = linear_commits(c.commits);
    // The lanes come from assign_graph_lanes, so graph_rows and max_lanes agree with the commits.
    const GraphLanes lanes = assign_graph_lanes(fx.w.view.commits);
    fx.w.view.graph_rows = lanes.rows;
    fx.w.view.max_lanes = lanes.max_lanes;
    // Widths are logical and scaled by s. The header band is 27 s tall with its text 4 s down, and
    // the list rows of 22 s start below it.
    fx.w.view.layout.history_column_widths = {80, 300, 120, 140};
    const GitFrame f = fx.frame();
    const LayoutRect main = main_layout_rects(fx.w).main_area;

    const auto headers = areas_of(f.base_areas, fx.text->history_headers[1]);
    ASSERT_EQ(headers.size(), 1u);
    // history_headers[1] is the second column's header: past the 80 s first column, plus 6 s of
    // padding.
    EXPECT_FLOAT_EQ(headers[0]->left, main.x + 80 * s + 6 * s);
    EXPECT_FLOAT_EQ(headers[0]->top, main.y + 4 * s);
    EXPECT_EQ(headers[0]->bounds.bottom, static_cast<std::int32_t>(main.y + 27 * s));
    // history_columns[3] is clipped from the header band's bottom and drawn in dim.
    const auto ids = areas_of(f.base_areas, fx.text->history_columns[3]);
    ASSERT_EQ(ids.size(), 1u);
    EXPECT_EQ(ids[0]->bounds.top, static_cast<std::int32_t>(main.y + 27 * s));
    EXPECT_EQ(ids[0]->default_color, pack_argb(fx.w.theme.dim));

    // One node per visible row, centred on its lane; one HEAD dot in head_dot.
    const auto nodes = areas_of(f.base_areas, fx.text->node_glyphs[0]);
    // Rows whose band reaches into the list area.
    const auto visible = std::min<std::size_t>(
        c.commits, static_cast<std::size_t>(std::ceil((main.h - 27 * s) / lh)));
    ASSERT_EQ(nodes.size(), visible);
    const float k = c.node_scale;
    EXPECT_FLOAT_EQ(nodes[0]->scale, k);
    // The glyph box is 22 s tall at node scale 1 and grows with k, so its centre lies 11 s k below
    // its top. At k = 3 and s = 1 that is 33 px, and the centre still lands mid-row.
    const float node_y = nodes[0]->top + 11 * s * k;  // the glyph's centre line
    EXPECT_NEAR(node_y, main.y + 27 * s + lh / 2, 1e-3f);
    const auto dots = areas_of(f.base_areas, fx.text->node_glyphs[1]);
    ASSERT_EQ(dots.size(), 1u);
    EXPECT_EQ(dots[0]->default_color, pack_argb(fx.w.theme.head_dot));
    // The HEAD dot is the single node_glyphs[1] area, in head_dot, sharing the first node's left
    // edge.
    EXPECT_FLOAT_EQ(dots[0]->left, nodes[0]->left);

    const float right = main.x + main.w;
    // Searches only the quads from quad_split onward. A thumb there sits 4 s in from the table's
    // right edge and starts at the header band's bottom, since history is unscrolled. 60 rows
    // overflow the table; 1 and 3 do not.
    const bool thumb =
        std::any_of(f.quads.begin() + static_cast<std::ptrdiff_t>(f.quad_split), f.quads.end(),
                    [&](const QuadInstance& q) {
                      return near(q.rect[0], right - 4 * s) && near(q.rect[1], main.y + 27 * s);
                    });
    EXPECT_EQ(thumb, c.scrollbar);
  }
}

// The drawn History thumb is the one presses grab, in every window: even one
// lower than the table's header band, whose track still counts one pixel.
TEST(FrameViews, HistoryThumbIsTheOneThatIsHit) {
  // Heights run from 700 down to 20, the last one shorter than the 27 px header band.
  for (const std::uint32_t height : {700u, 300u, 100u, 20u}) {
    SCOPED_TRACE(height);
    Fixture fx(1, 1000, height);
    fx.w.view.commits = linear_commits(500);
    fx.w.view.history_scroll = 2000;
    // history_scrollbar gives the thumb that presses use. The frame must draw one dim 0.4 quad
    // whose top is within half a pixel of its start, 4 px from the right and with the same length.
    const std::optional<ScrollbarThumb> want = history_scrollbar(fx.w);
    ASSERT_TRUE(want);
    const GitFrame f = fx.frame();
    const float right = main_layout_rects(fx.w).main_area.x + main_layout_rects(fx.w).main_area.w;
    const auto thumb =
        quads_in(f, lin(fx.w.theme.dim, 0.4f), want->start - 0.5f, want->start + 0.5f);
    ASSERT_EQ(thumb.size(), 1u);
    EXPECT_NEAR(thumb[0].rect[0], right - 4, 1e-3);
    EXPECT_NEAR(thumb[0].rect[3], want->length, 1e-3);
  }
}

// The side panel's thumb lies left of the splitter's band and is drawn hot (wide)
// only where a press grabs it: over its band, ending at 205, not on the splitter.
TEST(FrameViews, SidePanelThumbIsHotOnlyWhereItIsGrabbed) {
  const struct {
    float x;
    bool hot;
  } cases[] = {{195, false}, {197, true}, {204.5f, true}, {208, false}, {215, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.x);
    Fixture fx(1, 1000, 700);
    // 60 tags overflow the panel, so a thumb exists.
    for (int i = 0; i < 60; ++i) fx.w.view.tags.push_back("t" + std::to_string(i));
    const std::optional<ScrollbarThumb> thumb = side_panel_scrollbar(fx.w);
    ASSERT_TRUE(thumb);
    fx.w.pointer_x = c.x;
    fx.w.pointer_y = thumb->start + thumb->length / 2;
    const GitFrame f = fx.frame();
    // The hot thumb is 9 px wide from 196 at dim 0.7; otherwise it is 4 px wide from 201 at dim
    // 0.4. Both end at 205, and the two expectations require exactly one of them.
    EXPECT_EQ(has_quad(f, {196, thumb->start, 9, thumb->length}, lin(fx.w.theme.dim, 0.7f)), c.hot);
    EXPECT_EQ(has_quad(f, {201, thumb->start, 4, thumb->length}, lin(fx.w.theme.dim, 0.4f)),
              !c.hot);
  }
}

// At the end of every scroll range the last line is wholly in view: each list is
// scrolled as far as the wheel takes it, and its last line's row lies inside the
// clip the frame draws it with (the diff's last line is its "cut" note).
TEST(FrameViews, EachScrolledListEndsWithItsLastLineWhole) {
  enum class List { Side, Staged, Unstaged, Diff, History, Picker };
  struct Case {
    const char* name;
    List list;
    float s;
  };
  const Case cases[] = {
      {"side panel", List::Side, 1},
      {"staged files", List::Staged, 1},
      {"unstaged files", List::Unstaged, 1},
      {"diff with its cut note", List::Diff, 1},
      {"diff at scale 2", List::Diff, 2},
      {"history", List::History, 1},
      {"history at scale 1.5", List::History, 1.5f},
      {"commit picker", List::Picker, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const float s = c.s, lh = 22 * s;
    // At height 707 s, every list has more rows than its view: 300 tags, 120 staged and 120
    // unstaged files, a 201-line diff whose last line is the cut note with no final line feed, and
    // 300 commits.
    Fixture fx(s, static_cast<std::uint32_t>(1200 * s), static_cast<std::uint32_t>(707 * s));
    RepoView& v = fx.w.view;
    for (int i = 0; i < 300; ++i) v.tags.push_back("t" + std::to_string(i));
    for (int i = 0; i < 120; ++i) {
      v.status.push_back({"s" + std::to_string(i), U'M', U' '});
      v.status.push_back({"u" + std::to_string(i), U' ', U'M'});
    }
    std::string diff;
    for (int i = 0; i < 200; ++i) diff += "+line " + std::to_string(i) + "\n";
    diff += "… diff cut at 8 MiB";
    v.commits.resize(300);
    for (std::size_t i = 0; i < v.commits.size(); ++i) v.commits[i].hash = std::to_string(i);
    v.view_mode = c.list == List::History ? ViewMode::History : ViewMode::FileStatus;
    if (c.list == List::Diff) {
      v.file_selection = FileSelection{{"u0"}, "u0", 0, false};
      v.diff_text = diff;
    }
    if (c.list == List::Picker) {
      DialogState d;
      d.kind = DialogKind::Merge;
      d.lines = {"Into: main", ""};
      d.picker = true;
      v.dialog = d;
    }
    const FileStatusLayout fs = layout_file_status(fx.w);
    const MainLayout main = main_layout_rects(fx.w);
    // History and the picker take the wheel at this point, 100 s into the main area; each other
    // list moves the pointer over itself.
    LayoutPoint at{main.main_area.x + 100 * s, main.main_area.y + 100 * s};
    // History is checked through its first column's buffer, one line per commit; the picker swaps
    // only the buffer.
    const Buffer* buffer = &fx.text->history_columns[0];
    std::size_t lines = v.commits.size();
    switch (c.list) {
      case List::Side:
        at = {20 * s, main.side_list.y + 20 * s};
        buffer = &fx.text->side_panel_text;
        lines = build_side_panel_rows(fx.w).size();
        break;
      case List::Staged:
        at = {fs.staged_list.x + 20 * s, fs.staged_list.y + 5 * s};
        buffer = &fx.text->file_texts[0];
        lines = 120;
        break;
      case List::Unstaged:
        at = {fs.unstaged_list.x + 20 * s, fs.unstaged_list.y + 5 * s};
        buffer = &fx.text->file_texts[1];
        lines = 120;
        break;
      case List::Diff:
        at = {fs.diff_area.x + 20 * s, fs.diff_area.y + 20 * s};
        buffer = &fx.text->file_texts[2];
        lines = 201;
        break;
      case List::Picker:
        buffer = &fx.text->picker_columns[0];
        break;
      case List::History:
        break;
    }
    fx.w.pointer_x = at.x;
    fx.w.pointer_y = at.y;
    // 400 notches of −1 scroll each of these lists to its end.
    for (int i = 0; i < 400; ++i)
      handle_wheel(fx.w, fx.text->commit_field, fx.text->font_system, 0, -1);
    const GitFrame f = fx.frame();
    // The picker is drawn over the dialog's dimming, so the overlay areas are searched too;
    // exactly one placement is expected.
    std::vector<const TextArea*> found = areas_of(f.base_areas, *buffer);
    for (const TextArea* a : areas_of(f.overlay_areas, *buffer)) found.push_back(a);
    ASSERT_EQ(found.size(), 1u);
    const TextArea& area = *found[0];
    // The buffer holds the rows in view; its last line is the list's last.
    const std::size_t held = buffer->lines().size();
    ASSERT_GE(held, 2u);
    // A buffer that ends in a line feed holds an empty last line, in which case the last real line
    // is the one before it.
    const std::size_t last_held = buffer->lines()[held - 1].text().empty() ? held - 2 : held - 1;
    if (c.list == List::Diff) {
      EXPECT_EQ(buffer->lines()[last_held].text(), "… diff cut at 8 MiB");
    }
    // Lines are lh apart from the area's top. The +1 allows for the clip bounds being whole
    // pixels.
    const float top = area.top + static_cast<float>(last_held) * lh;
    EXPECT_GE(top, static_cast<float>(area.bounds.top));
    EXPECT_LE(top + lh, static_cast<float>(area.bounds.bottom) + 1)
        << "the last of " << lines << " lines ends " << top + lh - area.bounds.bottom
        << " px below the clip";
  }
}

TEST(FrameViews, HistoryColumnsWiderThanTableLeaveCommitEmpty) {
  // Columns totalling 940 px in a 700 px window leave nothing for the fourth column. Its clip has
  // left and right both at the table's right edge, so it is zero wide.
  Fixture fx(1, 700, 600);
  fx.w.view.commits = linear_commits(2);
  fx.w.view.layout.history_column_widths = {80, 600, 120, 140};
  const GitFrame f = fx.frame();
  const LayoutRect main = main_layout_rects(fx.w).main_area;
  const auto commit = areas_of(f.base_areas, fx.text->history_columns[3]);
  ASSERT_EQ(commit.size(), 1u);
  const auto r = static_cast<std::int32_t>(main.x + main.w);
  EXPECT_EQ(commit[0]->bounds.left, r);
  EXPECT_EQ(commit[0]->bounds.right, r);
}

TEST(FrameViews, UpdateBannerWaitsForTheDialog) {
  for (const bool dialog : {false, true}) {
    SCOPED_TRACE(dialog ? "dialog open" : "no dialog");
    Fixture fx(1, 1000, 700);
    // With a newer version available, the banner's bg quad and its text are drawn only when no
    // dialog is open. The text buffer is filled either way.
    fx.w.available_version = "1.2.0";
    if (dialog) {
      DialogState d;
      d.title = "New tag";
      d.ok_label = "Create";
      fx.w.view.dialog = d;
    }
    const GitFrame f = fx.frame();
    const LayoutRect r = update_banner_layout(fx.w).banner;
    EXPECT_EQ(has_quad(f, {r.x, r.y, r.w, r.h}, lin(fx.w.theme.bg, 1)), !dialog);
    EXPECT_EQ(areas_of(f.overlay_areas, fx.text->update_texts[0]).size(), dialog ? 0u : 1u);
    EXPECT_EQ(buffer_text(fx.text->update_texts[0]), "tolvan 1.2.0 is available");
  }
}

TEST(FrameViews, MergeDialogNamesThePickedCommit) {
  // The drawn second line names the picked commit as its hash and subject, with the subject cut to
  // 55 characters plus "…". A hash not among the two loaded commits falls back to the prompt.
  const std::string long_subject(70, 'x');
  struct Case {
    const char* name;
    std::optional<std::string> picked;
    std::string second_line;
  };
  const Case cases[] = {
      {"nothing picked", std::nullopt, "Merging: select a commit below"},
      {"picked commit not loaded", "c5", "Merging: select a commit below"},
      {"picked commit", "c1", "Merging: c1 commit 1"},
      {"long subject cut", "c0", "Merging: c0 " + std::string(55, 'x') + "…"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture fx(1, 1000, 700);
    fx.w.view.commits = linear_commits(2);
    fx.w.view.commits[0].subject = long_subject;
    const GraphLanes lanes = assign_graph_lanes(fx.w.view.commits);
    fx.w.view.graph_rows = lanes.rows;
    fx.w.view.max_lanes = lanes.max_lanes;
    DialogState d;
    d.kind = DialogKind::Merge;
    d.title = "Merge";
    d.lines = {"Into main", "placeholder"};
    d.picker = true;
    d.picked_commit = c.picked;
    d.ok_label = "Merge";
    fx.w.view.dialog = d;
    const GitFrame f = fx.frame();
    EXPECT_EQ(buffer_text(fx.text->dialog_texts[1]), "Into main\n" + c.second_line);
    EXPECT_EQ(fx.w.view.dialog->lines[1], "placeholder");  // the dialog itself is unchanged
    // The picker's table is drawn over the dimming, its node glyphs as overlay text.
    EXPECT_EQ(areas_of(f.overlay_areas, fx.text->node_glyphs[0]).size(), 2u);
    EXPECT_EQ(areas_of(f.overlay_areas, fx.text->picker_columns[0]).size(), 1u);
  }
}

TEST(FrameViews, DialogBoxesAndCaret) {
  struct Case {
    const char* name;
    bool input;
    std::vector<std::string> choices;
    std::size_t selected;
  };
  const Case cases[] = {
      {"two remotes, first chosen", false, {"origin", "upstream"}, 0},
      {"two remotes, second chosen", false, {"origin", "upstream"}, 1},
      {"input with a caret", true, {}, 0},
  };
  // Every case runs at both scales, since box, mark and caret sizes all scale with s.
  for (const float s : {1.0f, 2.0f}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + " at scale " + std::to_string(s));
      Fixture fx(s, static_cast<std::uint32_t>(1000 * s), static_cast<std::uint32_t>(700 * s));
      fx.w.view.view_mode = ViewMode::FileStatus;
      fx.w.view.commit_focused = true;  // the dialog takes the caret from the commit field
      DialogState d;
      d.title = "Push";
      d.choices = c.choices;
      d.selected_choice = c.selected;
      d.has_input = c.input;
      d.ok_label = "Push";
      fx.w.view.dialog = d;
      fx.text->dialog_input.set_text(fx.text->font_system, "v2");
      const GitFrame f = fx.frame();
      const DialogLayout layout = *layout_dialog(fx.w);
      const auto fg = lin(fx.w.theme.fg, 1);
      // The whole window is dimmed, in the overlay layer.
      EXPECT_TRUE(has_quad(f, {0, 0, 1000 * s, 700 * s}, lin(fx.w.theme.fg, 0.2f)));
      ASSERT_EQ(layout.choice_boxes.size(), c.choices.size());
      // A chosen choice box holds a filled fg square half its size, centred a quarter of the box
      // in from each side; unchosen boxes have none.
      for (std::size_t i = 0; i < layout.choice_boxes.size(); ++i) {
        const LayoutRect& b = layout.choice_boxes[i];
        EXPECT_EQ(has_quad(f, {b.x + b.w / 4, b.y + b.h / 4, b.w / 2, b.h / 2}, fg),
                  i == c.selected);
      }
      // A caret is a quad 2 s wide in fg; only a dialog input shows one.
      const bool caret = std::any_of(f.quads.begin(), f.quads.end(), [&](const QuadInstance& q) {
        return near(q.rect[2], 2 * s) && same_colour(q.color, fg);
      });
      EXPECT_EQ(caret, c.input);
      // The input's text buffer is placed in the overlay only when the dialog has an input.
      EXPECT_EQ(areas_of(f.overlay_areas, fx.text->dialog_input.buffer()).size(),
                c.input ? 1u : 0u);
    }
  }
}

// The remote-branch Delete confirmation's warning is drawn whole: its message
// buffer holds the layout's lines, every row of it ends inside the box, and the
// text ends above the buttons.
TEST(FrameViews, ALongDialogMessageIsDrawnInsideItsBox) {
  for (const float s : {1.0f, 2.0f}) {
    SCOPED_TRACE("scale " + std::to_string(s));
    Fixture fx(s, static_cast<std::uint32_t>(1000 * s), static_cast<std::uint32_t>(700 * s));
    DialogState d;
    d.title = "Delete remote branch";
    d.lines = {
        "Delete \"feature/login-page\" on remote \"origin\"? This deletes it on the server."};
    d.ok_label = "Delete";
    fx.w.view.dialog = d;
    const GitFrame f = fx.frame();
    const DialogLayout layout = *layout_dialog(fx.w);
    const Buffer& message = fx.text->dialog_texts[1];
    // The one message line wraps after "remote", so the buffer holds two lines, shown here joined
    // by a line feed.
    EXPECT_EQ(
        buffer_text(message),
        "Delete \"feature/login-page\" on remote\n\"origin\"? This deletes it on the server.");
    const auto areas = areas_of(f.overlay_areas, message);
    ASSERT_EQ(areas.size(), 1u);
    const std::vector<LayoutRun> runs = message.layout_runs();
    ASSERT_EQ(runs.size(), 2u);
    for (const LayoutRun& run : runs) {
      // Each run must end no further right than 16 s inside the box's right edge, and its row must
      // end above the OK button's top.
      EXPECT_LE(areas[0]->left + run.line_w, layout.box.right() - 16 * s + 1e-3f) << run.text;
      EXPECT_LE(areas[0]->top + run.line_top + run.line_height, layout.ok_button.y);
    }
  }
}

TEST(FrameViews, ContextMenuFrameAndHoveredRow) {
  struct Case {
    const char* name;
    float s;
    float py;  // below the menu's top, physical px
    std::optional<float> row;
  };
  const Case cases[] = {
      {"pointer on the second row", 1, 30, 1},
      {"pointer on the last row", 2, 71 * 2, 2},
      {"pointer on the frame's bottom pixel", 1, 72, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const float s = c.s;
    Fixture fx(s, static_cast<std::uint32_t>(1000 * s), static_cast<std::uint32_t>(700 * s));
    // Three default items give three rows of 24 s, 72 s in all. The origin (300, 200) and pointer
    // x 350 stay physical at either scale.
    fx.w.view.context_menu = std::vector<ContextMenuItem>(3);
    fx.w.view.menu_origin = {300, 200};
    fx.w.pointer_x = 350;
    // py 30 at scale 1 falls in row 1 (24–48) and 142 at scale 2 in row 2 (96–144). 72 at scale 1
    // is just past the last row, on the frame.
    fx.w.pointer_y = 200 + c.py;
    const GitFrame f = fx.frame();
    // The frame is dim at full alpha, one pixel larger on every side than the 150 s by 72 s menu.
    EXPECT_TRUE(has_quad(f, {299, 199, 150 * s + 2, 72 * s + 2}, lin(fx.w.theme.dim, 1)));
    const auto hovered = quads_in(f, lin(fx.w.theme.sel, 0.35f), 200, 200 + 72 * s);
    if (c.row) {
      ASSERT_EQ(hovered.size(), 1u);
      // The hovered row's wash starts at its row's top, 200 + row × 24 s, in sel at alpha 0.35.
      EXPECT_FLOAT_EQ(hovered[0].rect[1], 200 + *c.row * 24 * s);
    } else {
      EXPECT_TRUE(hovered.empty());
    }
  }
}

}  // namespace
}  // namespace tolvan
