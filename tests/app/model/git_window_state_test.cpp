// The Git window's starting state from the configuration and the stored session,
// and persist_session writing what the tabs and layout are.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "app/model/session_persist.h"
#include "app/session_test_util.h"
#include "app/window_harness.h"
#include "support/files.h"

namespace tolvan {
namespace {

using testing::WindowHarness;

GitWindowState made(const Config& config, const Session& session) {
  // Empty ports and sink, so each case's result comes from the config and the session alone.
  return make_git_window_state(GitWindowPorts{}, GitEventSink{}, config, session);
}

TEST(MakeGitWindowState, LayoutComesFromTheSessionWithDefaultsAndClamps) {
  struct Case {
    const char* name;
    Session session;
    std::array<float, 4> history;
    std::array<float, 4> picker;
    float side;
    std::array<bool, 5> collapsed;
  };
  // The widths used when the session stores none, for both History and the picker.
  const std::array<float, 4> defaults{150, 360, 120, 140};
  const std::array<float, 4> cols{100, 200, 300, 400};
  const std::array<float, 4> pick{51, 52, 53, 54};
  constexpr float kHuge = 1e30f;
  constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
  // Applies fill to a default Session, so each case names only the fields it stores.
  auto session = [](auto fill) {
    Session s;
    fill(s);
    return s;
  };
  // Side widths: 100 rises to 130, 1000 falls to 420, and NaN takes the floor 130 rather than the
  // default 210.
  const Case cases[] = {
      {"empty", {}, defaults, defaults, 210, {}},
      {"cols_only", session([&](Session& s) { s.git_cols = cols; }), cols, cols, 210, {}},
      {"both_cols",
       session([&](Session& s) {
         s.git_cols = cols;
         s.git_pick_cols = pick;
       }),
       cols,
       pick,
       210,
       {}},
      // Stored widths are held to a drag's least width and the widest window.
      {"cols_out_of_range",
       session([&](Session& s) {
         // Traced: -1e30 and 10 rise to the least width 36, 1e30 falls to 16384, and NaN becomes
         // 36.
         s.git_cols = std::array<float, 4>{-kHuge, kHuge, 10, kNaN};
         // 35.5 rises to 36, and 36 itself is kept.
         s.git_pick_cols = std::array<float, 4>{kHuge, -kHuge, 35.5f, 36};
       }),
       {36, 16384, 36, 36},
       {16384, 36, 36, 36},
       210,
       {}},
      {"narrow_side", session([](Session& s) { s.git_side_w = 100; }), defaults, defaults, 130, {}},
      {"wide_side", session([](Session& s) { s.git_side_w = 1000; }), defaults, defaults, 420, {}},
      {"nan_side",
       session([](Session& s) { s.git_side_w = std::numeric_limits<float>::quiet_NaN(); }),
       defaults,
       defaults,
       130,
       {}},
      {"two_folded",
       session([](Session& s) {
         // Fewer flags than the five sections: the given ones lead and the rest stay unfolded.
         s.git_collapsed = std::vector<bool>{true, true};
       }),
       defaults,
       defaults,
       210,
       {true, true, false, false, false}},
      {"seven_flags",
       session([](Session& s) {
         // Seven flags: only the first five are read, the extra two are dropped.
         s.git_collapsed = std::vector<bool>{false, true, false, true, true, true, true};
       }),
       defaults,
       defaults,
       210,
       {false, true, false, true, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const GitWindowState w = made(Config::defaults(), c.session);
    EXPECT_EQ(w.view.layout.history_column_widths, c.history);
    EXPECT_EQ(w.view.layout.picker_column_widths, c.picker);
    EXPECT_EQ(w.side_panel_width, c.side);
    EXPECT_EQ(w.view.layout.collapsed, c.collapsed);
    // No session tabs here, so no tab is active and the view starts in History on its first load.
    EXPECT_FALSE(w.active_tab);
    EXPECT_TRUE(w.view.first_load);
    EXPECT_EQ(w.view.view_mode, ViewMode::History);
  }
}

TEST(MakeGitWindowState, OptionsTakeTheirDefaultsAndFloors) {
  struct Case {
    const char* name;
    void (*fill)(Config&);
    float tab_bar_height, tab_width;
    std::string ui_font;
    long blink_ms;
    bool all_branches;
  };
  // Unset options give a 30 px title band, 180 px tabs, a 530 ms blink and all branches in
  // History.
  const Case cases[] = {
      {"unset", [](Config&) {}, 30, 180, "JetBrains Mono", 530, true},
      {"below_floors",
       [](Config& c) {
         c.tab_bar_height = 12;
         c.tab_bar_width = 10;
         // Floors: a height of 12 rises to 20, a width of 10 to 48 and a 10 ms blink to 50.
         c.cursor_blink_ms = 10;
       },
       20, 48, "JetBrains Mono", 50, true},
      {"not_numbers",
       [](Config& c) {
         c.tab_bar_height = std::numeric_limits<float>::quiet_NaN();
         // NaN takes the floors 20 and 48, while infinity below takes the defaults 30 and 180.
         c.tab_bar_width = std::numeric_limits<float>::quiet_NaN();
       },
       20, 48, "JetBrains Mono", 530, true},
      {"infinite",
       [](Config& c) {
         c.tab_bar_height = std::numeric_limits<float>::infinity();
         c.tab_bar_width = std::numeric_limits<float>::infinity();
       },
       30, 180, "JetBrains Mono", 530, true},
      {"given",
       [](Config& c) {
         c.tab_bar_height = 40;
         c.tab_bar_width = 220;
         c.ui_font = "DejaVu Sans";
         c.cursor_blink_ms = 800;
         c.git_history_all_branches = false;
       },
       40, 220, "DejaVu Sans", 800, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Config config;
    c.fill(config);
    const GitWindowState w = made(config, Session{});
    EXPECT_EQ(w.tab_bar_height, c.tab_bar_height);
    // The editor title band always matches the tab bar height.
    EXPECT_EQ(w.editor_title_height, c.tab_bar_height);
    EXPECT_EQ(w.tab_width, c.tab_width);
    EXPECT_EQ(w.ui_font, c.ui_font);
    EXPECT_EQ(w.blink_period.count(), c.blink_ms);
    EXPECT_EQ(w.all_branches, c.all_branches);
  }
}

TEST(MakeGitWindowState, ThemeIsTheConfiguredOneElseEink) {
  // The default config's theme is the one named eink. A theme set in the config is used as given.
  EXPECT_EQ(made(Config::defaults(), {}).theme.name, "eink");
  Config c;
  c.theme = Theme::fallback();
  EXPECT_EQ(made(c, {}).theme, Theme::fallback());
}

TEST(MakeGitWindowState, AMinimisedWindowStillGivesAOnePixelSurface) {
  testing::ManualClock clock;
  RecordingWindow window;
  // A zero-sized window still yields a 1×1 surface. The scale is copied, and the spinner epoch is
  // the clock's time at construction.
  window.size = {0, 0};
  window.scale = 1.5;
  const GitWindowState w =
      make_git_window_state(GitWindowPorts{&clock, &window, nullptr, nullptr, nullptr},
                            GitEventSink{}, Config::defaults(), Session{});
  EXPECT_EQ(w.surface_width, 1u);
  EXPECT_EQ(w.surface_height, 1u);
  EXPECT_EQ(w.scale, 1.5f);
  EXPECT_EQ(w.spinner_epoch, clock.t);
}

TEST(TabPaths, AreTheFoldersExactlyAsOpened) {
  // Paths are kept byte for byte: trailing slash, case and backslashes.
  const std::vector<RepoTab> tabs{{"/w/Repo/", std::nullopt}, {"C:\\Work\\x", std::nullopt}};
  EXPECT_EQ(tab_paths(tabs), (std::vector<std::string>{"/w/Repo/", "C:\\Work\\x"}));
}

TEST(PersistSession, WritesTheTabsLayoutAndGeometryAndKeepsTheEditorsRecord) {
  WindowHarness h;
  Session before;
  before.config_window = WindowState{5, 6, 700, 500};
  before.dir = "/old";
  // A session already on disk: persist_session must keep its config_window, but dir comes back
  // unset.
  save_session(before, h.w.session_file);
  h.window.position = {40, 50};
  h.window.size = {1000, 700};
  // A 1000×700 surface at scale 2 is stored as 500×350 logical px; position 40,50 is written
  // unchanged.
  h.window.scale = 2;
  h.w.surface_width = 1000;
  h.w.surface_height = 700;
  h.add_tabs({"/r/a/", "/r/b"});
  select_tab(h.w, 1);
  h.w.view.layout.collapsed[4] = true;
  h.w.side_panel_width = 250;
  persist_session(h.w);

  const Session s = load_session(h.w.session_file);
  EXPECT_EQ(s.tabs, (std::vector<std::string>{"/r/a/", "/r/b"}));
  EXPECT_EQ(s.active_tab, 1u);
  EXPECT_EQ(s.config_window, before.config_window);
  EXPECT_FALSE(s.dir);
  EXPECT_EQ(s.git_window, (WindowState{40, 50, 500, 350}));
  EXPECT_EQ(s.git_side_w, 250.0f);
  EXPECT_EQ(s.git_collapsed, (std::vector<bool>{false, false, false, false, true}));
  // The columns were never dragged, so the defaults are written.
  EXPECT_EQ(s.git_cols, (std::array<float, 4>{150, 360, 120, 140}));

  // Minimised or maximised at the next write: the last normal geometry stays.
  for (bool minimized : {true, false}) {
    // First minimised, then maximised but not minimised. Neither write moves the stored geometry
    // to the new 0,0 position.
    h.window.minimized = minimized;
    h.w.maximized = !minimized;
    h.window.position = {0, 0};
    persist_session(h.w);
    EXPECT_EQ(load_session(h.w.session_file).git_window, (WindowState{40, 50, 500, 350}));
  }
}

TEST(PersistSession, WithNoTabWritesAnEmptyListAndNoActiveTab) {
  WindowHarness h;
  h.add_tabs({"/r/a"});
  // The file is read straight after closing the last tab, so closing a tab writes the session
  // itself.
  close_repo_tab(h.w, 0);
  const std::string text = testing::read_file(*h.w.session_file);
  // The raw JSON is checked: an empty array and an explicit null, not absent keys.
  EXPECT_NE(text.find("\"tabs\": []"), std::string::npos) << text;
  EXPECT_NE(text.find("\"active_tab\": null"), std::string::npos) << text;
}

}  // namespace
}  // namespace tolvan
