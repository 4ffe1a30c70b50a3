// The Git window's GPU side built on a hidden window of the real shell, one frame
// of a window with two tabs drawn into an offscreen target, read back and saved
// as app-git-frame.png in the build folder for a person to look at. Needs a
// display (skipped without one).
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/draw/git_frame.h"
#include "app/draw/git_window_gpu.h"
#include "app/draw/git_window_text.h"
#include "app/layout/file_status_layout.h"
#include "app/layout/main_layout.h"
#include "app/layout_fixture.h"
#include "app/model/graph_lanes.h"
#include "gfx/readback.h"
#include "gfx/render_pass.h"
#include "gfx/render_target.h"
#include "platform/shell/sdl_event_loop.h"

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace tolvan {
namespace {

// The sRGB bytes a theme colour is stored as: the target encodes the linear
// value back, so they are the theme's own bytes give or take rounding.
bool near(const RgbaImage& image, int x, int y, Rgb c) {
  const std::uint8_t* p = image.at(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y));
  return std::abs(p[0] - c.r) <= 2 && std::abs(p[1] - c.g) <= 2 && std::abs(p[2] - c.b) <= 2;
}

int differing(const RgbaImage& image, int x0, int y0, int x1, int y1, Rgb c) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) n += !near(image, x, y, c);
  return n;
}

TEST(GitWindowGl, DrawsAFrameWithTwoTabs) {
  if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "needs an X display (DISPLAY is unset)";
  auto loop = SdlEventLoop::create();
  ASSERT_TRUE(loop) << loop.error();
  set_gl_window_attributes();
  WindowAttributes attributes;
  attributes.title = "tolvan frame test";
  attributes.inner_size = std::pair<double, double>{1000, 640};
  attributes.visible = false;
  CreatedWindow created = (*loop)->create_window(attributes);
  ASSERT_TRUE(created) << created.error();
  std::unique_ptr<Window> window = std::move(*created);
  auto created_gpu = create_git_window_gpu(*window);
  ASSERT_TRUE(created_gpu) << created_gpu.error();
  std::unique_ptr<GitWindowGpu> gpu = std::move(*created_gpu);
  EXPECT_TRUE(gpu->mask_pipeline.has_texture());

  GitWindowText text(FontSystem{}, "JetBrains Mono", 1.0f);
  GitWindowState w = testing::layout_window(1, 1000, 640);
  w.theme = builtin_theme("space").value_or(Theme::fallback());
  w.tabs = {RepoTab{"/home/user/alpha", std::nullopt}, RepoTab{"/home/user/beta", std::nullopt}};
  w.active_tab = 1;
  w.folder = w.tabs[1].folder;
  w.status_message = "Fetched origin";
  w.view.ahead = 2;
  w.pointer_x = 230;  // on Push
  w.pointer_y = 50;
  const GitFrame frame = build_git_frame(w, text, Instant{});

  auto target = RenderTarget::create(1000, 640, "git frame test");
  ASSERT_TRUE(target);
  ASSERT_TRUE(prepare_git_frame(*gpu, frame));
  {
    RenderPass pass(target->framebuffer(), 1000, 640, kGitWindowPassLabel, frame.clear);
    ASSERT_TRUE(draw_git_frame(*gpu, frame, pass));
  }
  gpu->text_atlas.trim();
  const RgbaImage image = read_pixels(target->framebuffer(), 1000, 640);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  const std::string path = std::string(TOLVAN_BINARY_DIR) + "/app-git-frame.png";
  stbi_write_png(path.c_str(), 1000, 640, 4, image.pixels.data(), 1000 * 4);
  std::printf("saved %s\n", path.c_str());

  const Theme& th = w.theme;
  // Title bar in the panel colour; the active second tab in the page colour above
  // its title; the first tab stays panel.
  EXPECT_TRUE(near(image, 100, 3, th.panel));
  EXPECT_TRUE(near(image, 300, 3, th.bg));
  // Tab titles, the toolbar labels and the status text put glyphs where they
  // belong, not around them.
  EXPECT_GT(differing(image, 190, 5, 240, 25, th.bg), 20);      // "beta"
  EXPECT_GT(differing(image, 10, 58, 70, 77, th.panel), 20);    // "Commit"
  EXPECT_GT(differing(image, 860, 42, 984, 62, th.panel), 20);  // the status text
  // The configuration button's three dots show through the mask.
  EXPECT_GT(differing(image, 844, 8, 858, 22, th.panel), 6);
  // The Push button's hover wash is not the panel colour; the Fetch button has none.
  EXPECT_FALSE(near(image, 230, 34, th.panel));
  EXPECT_TRUE(near(image, 94, 34, th.panel));
  // The left column is panel-coloured, the main area the page, the border along
  // every edge its own colour.
  EXPECT_TRUE(near(image, 100, 400, th.panel));
  EXPECT_TRUE(near(image, 600, 400, th.bg));
  EXPECT_TRUE(near(image, 0, 300, th.border));
  EXPECT_TRUE(near(image, 999, 300, th.border));
  EXPECT_TRUE(near(image, 500, 639, th.border));

  // The same state drawn onto the window itself and presented.
  w.ports.window = window.get();
  w.redraw_pending = true;
  const auto drawn = render_git_window(w, text, *gpu, Instant{});
  ASSERT_TRUE(drawn) << drawn.error();
  EXPECT_FALSE(w.redraw_pending);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// A repository's state drawn through GL: the side panel with a selected branch,
// then the History table with its graph, then File Status with a selected file and
// its diff; each saved as a PNG in the build folder for a person to look at.
TEST(GitWindowGl, DrawsSidePanelHistoryAndFileStatus) {
  if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "needs an X display (DISPLAY is unset)";
  auto loop = SdlEventLoop::create();
  ASSERT_TRUE(loop) << loop.error();
  set_gl_window_attributes();
  WindowAttributes attributes;
  attributes.title = "tolvan views test";
  attributes.inner_size = std::pair<double, double>{1000, 640};
  attributes.visible = false;
  CreatedWindow created = (*loop)->create_window(attributes);
  ASSERT_TRUE(created) << created.error();
  std::unique_ptr<Window> window = std::move(*created);
  auto created_gpu = create_git_window_gpu(*window);
  ASSERT_TRUE(created_gpu) << created_gpu.error();
  std::unique_ptr<GitWindowGpu> gpu = std::move(*created_gpu);

  GitWindowText text(FontSystem{}, "JetBrains Mono", 1.0f);
  GitWindowState w = testing::layout_window(1, 1000, 640);
  w.theme = builtin_theme("space").value_or(Theme::fallback());
  w.tabs = {RepoTab{"/home/user/alpha", std::nullopt}};
  w.active_tab = 0;
  w.folder = w.tabs[0].folder;
  w.pointer_x = -100;
  w.pointer_y = -100;
  RepoView& v = w.view;
  v.branches = {
      {"main", true, false}, {"feature/graph", false, false}, {"origin/main", false, true}};
  v.current_branch = "main";
  v.tags = {"v1.0"};
  v.side_selection = SideSelection{SideKind::LocalBranch, "feature/graph"};
  v.layout.history_column_widths = {90, 380, 120, 140};
  // main: c0 merges c1 (feature/graph) into c2; both come from c3.
  const auto commit = [](std::string id, std::string subject, std::vector<std::string> parents,
                         std::vector<std::string> refs, bool head) {
    CommitEntry e;
    e.hash = std::move(id);
    e.author = "A U Thor";
    e.date = "3 days ago";
    e.subject = std::move(subject);
    e.parents = std::move(parents);
    e.refs = std::move(refs);
    e.is_head = head;
    return e;
  };
  v.commits = {commit("c0", "Merge feature/graph", {"c2", "c1"}, {"main"}, true),
               commit("c1", "Draw the graph", {"c3"}, {"feature/graph"}, false),
               commit("c2", "Fix the tabs", {"c3"}, {}, false),
               commit("c3", "First commit", {}, {"v1.0"}, false)};
  const GraphLanes lanes = assign_graph_lanes(v.commits);
  v.graph_rows = lanes.rows;
  v.max_lanes = lanes.max_lanes;
  v.history_selection = "c2";

  auto target = RenderTarget::create(1000, 640, "views test");
  ASSERT_TRUE(target);
  const auto draw = [&](const char* name) {
    const GitFrame frame = build_git_frame(w, text, Instant{});
    EXPECT_TRUE(prepare_git_frame(*gpu, frame));
    {
      RenderPass pass(target->framebuffer(), 1000, 640, kGitWindowPassLabel, frame.clear);
      EXPECT_TRUE(draw_git_frame(*gpu, frame, pass));
    }
    gpu->text_atlas.trim();
    RgbaImage image = read_pixels(target->framebuffer(), 1000, 640);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    const std::string path = std::string(TOLVAN_BINARY_DIR) + "/" + name;
    stbi_write_png(path.c_str(), 1000, 640, 4, image.pixels.data(), 1000 * 4);
    std::printf("saved %s\n", path.c_str());
    return image;
  };
  const Theme& th = w.theme;

  const RgbaImage history = draw("app-views-history.png");
  const LayoutRect main = main_layout_rects(w).main_area;
  // The selected branch's row (third line of the panel) is washed, the one above
  // it is not; the History selector is active.
  const int list_top = static_cast<int>(w.tab_bar_height + 124);
  EXPECT_FALSE(near(history, 200, list_top + 2 * 22 + 11, th.panel));
  EXPECT_TRUE(near(history, 200, list_top + 1 * 22 + 11, th.panel));
  EXPECT_FALSE(near(history, 200, static_cast<int>(w.tab_bar_height + 85 + 2), th.panel));
  // Subjects in the Description column, hashes in Commit, glyphs on the graph.
  const int row0 = static_cast<int>(main.y + 27);
  const int desc = static_cast<int>(main.x + 90);
  EXPECT_GT(differing(history, desc, row0, desc + 200, row0 + 22, th.bg), 20);
  EXPECT_GT(differing(history, static_cast<int>(main.x), row0, static_cast<int>(main.x) + 90,
                      row0 + 4 * 22, th.bg),
            40);

  v.view_mode = ViewMode::FileStatus;
  v.status = {{"src/app.cpp", U'M', U' '}, {"README.md", U' ', U'M'}, {"notes.txt", U'?', U'?'}};
  v.file_selection = FileSelection{{"README.md"}, "README.md", 0, false};
  v.diff_text =
      "diff --git a/README.md b/README.md\n--- a/README.md\n+++ b/README.md\n"
      "@@ -1,3 +1,3 @@\n # tolvan\n-A git client.\n+A desktop git client.\n more\n";
  v.push_after_commit = true;
  const RgbaImage status = draw("app-views-file-status.png");
  const FileStatusLayout fs = layout_file_status(w);
  // The focused unstaged row is washed; the staged row is not.
  const int un_y = static_cast<int>(fs.unstaged_list.y + 11);
  const int st_y = static_cast<int>(fs.staged_list.y + 11);
  const int mid_x = static_cast<int>(fs.unstaged_list.x + fs.unstaged_list.w - 40);
  EXPECT_FALSE(near(status, mid_x, un_y, th.bg));
  EXPECT_TRUE(near(status, mid_x, st_y, th.bg));
  // The diff's lines are drawn, an added line in the added colour somewhere.
  const LayoutRect& d = fs.diff_area;
  int added = 0;
  for (int y = static_cast<int>(d.y); y < static_cast<int>(d.y + 9 * 22); ++y)
    for (int x = static_cast<int>(d.x); x < static_cast<int>(d.x + 300); ++x)
      added += near(status, x, y, th.diff_add);
  EXPECT_GT(added, 10);

  // The Merge dialog over History with its commit picker, and the update banner
  // held back while it is open.
  v.view_mode = ViewMode::History;
  w.available_version = "9.9.9";
  DialogState merge;
  merge.kind = DialogKind::Merge;
  merge.title = "Merge into main";
  merge.lines = {"Pick the commit to merge.", ""};
  merge.picker = true;
  merge.picked_commit = "c1";
  merge.ok_label = "Merge";
  v.dialog = merge;
  v.layout.picker_column_widths = {60, 200, 90, 90};
  const RgbaImage dialog = draw("app-views-merge-dialog.png");
  // The dimming darkens the side panel; the box is the page colour.
  EXPECT_FALSE(near(dialog, 100, 600, th.panel));
}

}  // namespace
}  // namespace tolvan
