/*
 * Tests how the Git window's live state is merged into a stored session and written back to disk.
 * merge_git_window_session takes the tabs, active tab, column widths, side panel width and folded
 * sections from the window every time, and keeps the stored editor record (config_window). It
 * replaces the stored Git window geometry only for a normal window: outer position as given,
 * client size divided by the scale factor, rounded and then kept between 1 and the 32-bit maximum.
 * store_git_window_session reads the file, merges and writes the result, so older and unknown keys
 * disappear while a damaged value costs only its own field.
 */
#include "app/session/session_merge.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "app/session_test_util.h"
#include "support/files.h"
#include "support/scratch_dir.h"

namespace tolvan {
namespace {

namespace fs = std::filesystem;
using testing::read_file;
using testing::ScratchDir;
using testing::write_file;

// kStoredGeometry is the Git window geometry already on disk, which a window that is not normal
// must leave in place; kEditorGeometry is the editor's record, which no merge may touch.
const WindowState kStoredGeometry{40, 50, 1000, 700};
const WindowState kEditorGeometry{900, 100, 700, 500};

// A Git window in its normal state at scale 2 with two tabs.
GitWindowSessionState normal_window() {
  // The scale is 2, so the expected stored size is 2400/2 by 1600/2, that is 1200 by 800, at the
  // unscaled outer position (-10, 20).
  GitWindowSessionState w;
  w.tab_folders = {"C:\\work\\a", "/srv/b"};
  w.active_tab = 1;
  w.history_column_widths = {150, 360, 120, 140};
  w.picker_column_widths = {100, 200.5f, 36, 80};
  w.side_panel_width = 250;
  w.collapsed = {false, true, false, false, true};
  w.outer_x = -10;
  w.outer_y = 20;
  w.client_width = 2400;
  w.client_height = 1600;
  w.scale_factor = 2;
  w.surface_width = 2400;
  w.surface_height = 1600;
  return w;
}

Session stored_session() {
  Session s;
  s.git_window = kStoredGeometry;
  s.config_window = kEditorGeometry;
  s.git_cols = std::array<float, 4>{1, 2, 3, 4};
  s.git_side_w = 130;
  s.tabs = {"/old"};
  s.active_tab = 0;
  return s;
}

TEST(SessionMerge, GeometryIsStoredOnlyForANormalWindow) {
  struct Case {
    const char* name;
    void (*change)(GitWindowSessionState&);
    std::optional<WindowState> want;
  };
  const Case cases[] = {
      {"normal", [](GitWindowSessionState&) {}, WindowState{-10, 20, 1200, 800}},
      {"halves round away from zero",
       [](GitWindowSessionState& w) {
         // 1001/2 is 500.5 and rounds up to 501, and 999/2 is 499.5 and rounds up to 500, so
         // halves round away from zero.
         w.client_width = 1001;
         w.client_height = 999;
       },
       WindowState{-10, 20, 501, 500}},
      {"fractional scale",
       [](GitWindowSessionState& w) {
         // 1000/1.25 is exactly 800, and 601/1.25 is 480.8, which rounds to 481.
         w.scale_factor = 1.25;
         w.client_width = 1000;
         w.client_height = 601;
       },
       WindowState{-10, 20, 800, 481}},
      // The surface can still be large while the client area has shrunk to nothing.
      {"client area of zero stores 1",
       [](GitWindowSessionState& w) {
         w.client_width = 0;
         w.client_height = 0;
       },
       WindowState{-10, 20, 1, 1}},
      {"huge client area saturates",
       [](GitWindowSessionState& w) {
         // 1e12 at scale 1 does not fit 32 bits and saturates to 4294967295, while the height
         // stays 1600/1.
         w.client_width = 1e12;
         w.scale_factor = 1;
       },
       WindowState{-10, 20, 4294967295u, 1600}},
      {"minimised keeps the stored geometry", [](GitWindowSessionState& w) { w.minimized = true; },
       kStoredGeometry},
      {"maximised keeps the stored geometry", [](GitWindowSessionState& w) { w.maximized = true; },
       kStoredGeometry},
      {"surface one pixel wide keeps the stored geometry",
       [](GitWindowSessionState& w) { w.surface_width = 1; }, kStoredGeometry},
      {"surface of zero height keeps the stored geometry",
       [](GitWindowSessionState& w) { w.surface_height = 0; }, kStoredGeometry},
  };
  // Each case starts from a fresh normal window and a fresh stored session, so no change carries
  // over into the next case.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GitWindowSessionState w = normal_window();
    c.change(w);
    const Session merged = merge_git_window_session(stored_session(), w);
    EXPECT_EQ(merged.git_window, c.want);
    // Everything else is the window's whatever its state, and the editor's record stays.
    EXPECT_EQ(merged.tabs, w.tab_folders);
    EXPECT_EQ(merged.active_tab, w.active_tab);
    EXPECT_EQ(merged.config_window, kEditorGeometry);
  }
}

TEST(SessionMerge, ReplacesTabsAndLayout) {
  const Session merged = merge_git_window_session(stored_session(), normal_window());
  EXPECT_EQ(merged.tabs, (std::vector<std::string>{"C:\\work\\a", "/srv/b"}));
  EXPECT_EQ(merged.active_tab, 1u);
  EXPECT_EQ(merged.git_cols, (std::array<float, 4>{150, 360, 120, 140}));
  EXPECT_EQ(merged.git_pick_cols, (std::array<float, 4>{100, 200.5f, 36, 80}));
  EXPECT_EQ(merged.git_side_w, 250.0f);
  EXPECT_EQ(merged.git_collapsed, (std::vector<bool>{false, true, false, false, true}));
}

// With no tabs the merge still writes both keys, as an empty list and a null index, and does not
// keep the stored "/old" tab.
TEST(SessionMerge, NoTabsWritesAnEmptyListAndNullIndex) {
  GitWindowSessionState w = normal_window();
  w.tab_folders.clear();
  w.active_tab.reset();
  const std::string text = format_session(merge_git_window_session(stored_session(), w));
  EXPECT_NE(text.find("  \"tabs\": [],\n  \"active_tab\": null\n}"), std::string::npos) << text;
}

// The whole write as the Git window does it: read, merge, write back.
TEST(SessionMerge, StoreKeepsTheEditorsRecordAndDropsOtherKeys) {
  // The stored file holds the editor's record, the older keys window and dir, and an unknown key;
  // the write must keep only the first.
  ScratchDir dir;
  const fs::path path = dir.path() / "tolvan" / "session.json";
  fs::create_directories(path.parent_path());
  write_file(path, R"({"config_window": {"x": 900, "y": 100, "w": 700, "h": 500},
      "window": {"x": 1, "y": 2, "w": 3, "h": 4}, "dir": "/old", "newer": true})");
  GitWindowSessionState w = normal_window();
  w.minimized = true;
  store_git_window_session(w, path);
  const Session after = load_session(path);
  EXPECT_EQ(after.config_window, kEditorGeometry);
  // Minimised at the first write, with no stored geometry to keep.
  EXPECT_EQ(after.git_window, std::nullopt);
  EXPECT_EQ(after.window, std::nullopt);
  EXPECT_EQ(after.dir, std::nullopt);
  EXPECT_EQ(read_file(path).find("newer"), std::string::npos);
  EXPECT_EQ(after.tabs, w.tab_folders);

  // Restored to normal: the geometry is written and the editor's record still stays.
  w.minimized = false;
  store_git_window_session(w, path);
  EXPECT_EQ(load_session(path).git_window, (WindowState{-10, 20, 1200, 800}));
  EXPECT_EQ(load_session(path).config_window, kEditorGeometry);
}

// A stored value that is damaged costs the Git window's write nothing else: the
// editor's record and the stored geometry survive it.
TEST(SessionMerge, StoreAfterABadValueKeepsEveryOtherKey) {
  struct Case {
    const char* name;
    std::string bad_member;
    std::optional<WindowState> git_window_after;  // the window is minimised: stored geometry stays
    std::optional<WindowState> config_window_after;
  };
  const Case cases[] = {
      {"window x of -1e308", R"("git_window": {"x": -1e308, "y": 50, "w": 1000, "h": 700})",
       WindowState{std::numeric_limits<std::int32_t>::min(), 50, 1000, 700}, kEditorGeometry},
      {"window of the wrong type", R"("git_window": "40,50")", std::nullopt, kEditorGeometry},
      {"widths of the wrong type", R"("git_cols": "wide", "git_window": [40, 50, 1000, 700])",
       kStoredGeometry, kEditorGeometry},
      {"tabs beyond any index",
       R"("tabs": [1, 2], "active_tab": 1e300, "git_window": [40, 50, 1000, 700])", kStoredGeometry,
       kEditorGeometry},
      {"editor window of the wrong type",
       R"("config_window": [1, 2], "git_window": [40, 50, 1000, 700])", kStoredGeometry,
       std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    const fs::path path = dir.path() / "session.json";
    const std::string editor = R"("config_window": {"x": 900, "y": 100, "w": 700, "h": 500})";
    // When the bad member is itself config_window, the good editor member is left out, because a
    // key given twice makes the read refuse the whole file.
    const bool replaces_editor = c.bad_member.find("config_window") != std::string::npos;
    write_file(path, "{" + c.bad_member + (replaces_editor ? "" : ", " + editor) + "}");
    GitWindowSessionState w = normal_window();
    w.minimized = true;
    store_git_window_session(w, path);
    const Session after = load_session(path);
    EXPECT_EQ(after.git_window, c.git_window_after);
    EXPECT_EQ(after.config_window, c.config_window_after);
    EXPECT_EQ(after.tabs, w.tab_folders);
    EXPECT_EQ(after.active_tab, w.active_tab);
    // The widths always come from the window, even when the stored widths were damaged.
    EXPECT_EQ(after.git_cols, (std::array<float, 4>{150, 360, 120, 140}));
  }
}

// With no file to read, the merge starts from an empty session, so the write holds no editor
// record.
TEST(SessionMerge, StoreWithoutAFileWritesOnlyTheWindowsPart) {
  ScratchDir dir;
  const fs::path path = dir.path() / "session.json";
  store_git_window_session(normal_window(), path);
  const Session after = load_session(path);
  EXPECT_EQ(after.config_window, std::nullopt);
  EXPECT_EQ(after.git_window, (WindowState{-10, 20, 1200, 800}));
  EXPECT_EQ(after.tabs, normal_window().tab_folders);
}

}  // namespace
}  // namespace tolvan
