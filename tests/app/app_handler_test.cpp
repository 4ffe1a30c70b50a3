// App over the shell's recording fakes: start-up from a stored session and a
// start folder, posted events drained on a wake, handed-over folders, focus
// refreshes and the close request. The configuration folder is a scratch one.
#include "app/app_handler.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <expected>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "app/actions/repo_tabs.h"
#include "app/actions/selected_diff.h"
#include "app/actions/start_tabs.h"
#include "app/actions/worker_jobs.h"
#include "app/draw/git_window_gpu.h"
#include "app/early_refresh.h"
#include "app/input/dialogs.h"
#include "app/input/left_press.h"
#include "app/input/mouse_input.h"
#include "app/input/pointer_input.h"
#include "app/layout/main_layout.h"
#include "app/layout/scrollbars.h"
#include "app/session/session.h"
#include "app/session/session_writer.h"
#include "app/worker_results.h"
#include "config/load_config.h"
#include "config_test_env.h"
#include "editor/config_editor.h"
#include "field/text_field.h"
#include "held_session_storage.h"
#include "platform/launch/recording_launch.h"
#include "support/fixed_fonts.h"
#include "support/poll_until.h"
#include "window_harness.h"

namespace tolvan {
namespace {

namespace fs = std::filesystem;
using testing::ConfigFolder;
using testing::ScopedEnv;

struct AppFixture {
  ConfigFolder config;
  ScopedEnv xdg{"XDG_CONFIG_HOME", config.root().c_str()};
  testing::ManualClock clock;
  testing::RecordingJobStarter jobs;
  ScriptedFolderPicker picker;
  RecordingLauncher launcher;
  RecordingEventLoop loop;
  std::shared_ptr<EventChannel<ThreadMessage>> channel =
      std::make_shared<EventChannel<ThreadMessage>>();
  std::vector<std::string> spawned;
  std::function<std::expected<std::unique_ptr<GitWindowGpu>, std::string>(Window&)> create_gpu;
  fs::path folders = config.root() / "repos";
  std::optional<SessionStorage> session_storage;  // none: session.json itself
  std::shared_ptr<EarlyRefresh> early;            // the first refresh, started early

  AppFixture() { fs::create_directories(folders); }

  std::string folder(const std::string& name) {
    fs::create_directories(folders / name);
    return (folders / name).string();
  }

  std::unique_ptr<App> make(std::optional<std::string> start) {
    AppServices s;
    s.spawn_update_check = [this](EventLoopProxy) { spawned.push_back("update"); };
    s.spawn_config_watcher = [this](EventLoopProxy) { spawned.push_back("watcher"); };
    s.fixed_advance_fonts = true;
    s.clock = &clock;
    s.jobs = &jobs;
    s.folder_picker = &picker;
    s.launcher = &launcher;
    s.create_gpu = create_gpu;
    s.session_storage = session_storage;
    s.early_refresh = early;
    return std::make_unique<App>(channel, std::move(start), std::move(s));
  }

  void store(const Session& session) { save_session(session); }

  // The file once everything `app` gave its session writer is written.
  static Session stored(App& app) {
    EXPECT_TRUE(
        app.finish_session_writes(std::chrono::steady_clock::now() + std::chrono::seconds(20)));
    return load_session();
  }

  std::vector<std::string> refreshed() const {
    std::vector<std::string> out;
    for (const auto& r : jobs.refreshes) out.push_back(r.folder);
    return out;
  }
};

std::vector<std::string> tab_folders(const GitWindowState& w) {
  std::vector<std::string> out;
  for (const auto& t : w.tabs) out.push_back(t.folder);
  return out;
}

TEST(AppStart, OpensTheWindowWithStoredGeometryOrTheDefaultSize) {
  struct Case {
    const char* name;
    std::optional<WindowState> git_window, legacy;
    std::pair<double, double> size;
    std::optional<PhysicalPosition> position;
  };
  const Case cases[] = {
      {"no record", std::nullopt, std::nullopt, {1200, 800}, std::nullopt},
      {"stored",
       WindowState{10, 20, 1000, 600},
       std::nullopt,
       {1000, 600},
       PhysicalPosition{10, 20}},
      // Raised to the window's minimum size (the default title band, the side panel
      // giving way to its narrowest).
      {"too small", WindowState{0, 0, 100, 50}, std::nullopt, {867, 298}, PhysicalPosition{0, 0}},
      {"narrower than the minimum",
       WindowState{0, 0, 520, 360},
       std::nullopt,
       {867, 360},
       PhysicalPosition{0, 0}},
      {"legacy only",
       std::nullopt,
       WindowState{5, 6, 1000, 500},
       {1000, 500},
       PhysicalPosition{5, 6}},
      {"new wins",
       WindowState{1, 2, 1100, 500},
       WindowState{5, 6, 1000, 400},
       {1100, 500},
       PhysicalPosition{1, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AppFixture f;
    // The older record is only ever read, so it is written by hand.
    auto record = [](const WindowState& r) {
      return "{\"x\":" + std::to_string(r.x) + ",\"y\":" + std::to_string(r.y) +
             ",\"w\":" + std::to_string(r.w) + ",\"h\":" + std::to_string(r.h) + "}";
    };
    std::string json = "{";
    if (c.git_window) json += "\"git_window\":" + record(*c.git_window);
    if (c.legacy) json += std::string(c.git_window ? "," : "") + "\"window\":" + record(*c.legacy);
    json += "}";
    testing::write_file(*session_path(), json);
    auto app = f.make(std::nullopt);
    app->resumed(f.loop);
    app->resumed(f.loop);  // later resumes do nothing
    ASSERT_EQ(f.loop.created.size(), 1u);
    const WindowAttributes& a = f.loop.created[0];
    EXPECT_FALSE(a.decorations);
    EXPECT_EQ(a.inner_size, c.size);
    EXPECT_EQ(a.position.has_value(), c.position.has_value());
    if (c.position && a.position) {
      EXPECT_EQ(a.position->x, c.position->x);
      EXPECT_EQ(a.position->y, c.position->y);
    }
    EXPECT_TRUE(a.large_icon || a.small_icon);
    // The update check waits for the end of the loop's first pass, which draws
    // the first frame; it starts once.
    EXPECT_EQ(f.spawned, (std::vector<std::string>{"watcher"}));
    app->about_to_wait(f.loop);
    app->about_to_wait(f.loop);
    EXPECT_EQ(f.spawned, (std::vector<std::string>{"watcher", "update"}));
    EXPECT_EQ(f.loop.windows[0]->title, "tolvan");
  }
}

// Stored geometry from a damaged file or another screen, and the default size
// at a large scale, still open the window whole on the display.
TEST(AppStart, TheWindowOpensOnTheDisplay) {
  struct Case {
    const char* name;
    std::string json;
    double scale;
    std::pair<double, double> size;
    PhysicalPosition position;
  };
  const Case cases[] = {
      {"default at scale 1.5", "{}", 1.5, {1600 / 1.5, 1000 / 1.5}, {0, 0}},
      {"stored width above 16384",
       R"({"git_window": {"x": 0, "y": 0, "w": 20000, "h": 700}})",
       1,
       {1600, 700},
       {0, 0}},
      {"stored width 4294967295",
       R"({"git_window": {"x": 5, "y": 5, "w": 4294967295, "h": 4294967295}})",
       1,
       {1600, 1000},
       {0, 0}},
      {"stored off the screen",
       R"({"git_window": {"x": -3000, "y": 4000, "w": 1000, "h": 600}})",
       1,
       {1000, 600},
       {0, 400}},
      {"stored position of ±1e308",
       R"({"git_window": {"x": -1e308, "y": 1e308, "w": 1000, "h": 600}})",
       1,
       {1000, 600},
       {0, 400}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AppFixture f;
    f.loop.usable_areas = {ScreenArea{0, 0, 1600, 1000}};
    f.loop.scale = c.scale;
    testing::write_file(*session_path(), c.json);
    auto app = f.make(std::nullopt);
    app->resumed(f.loop);
    ASSERT_EQ(f.loop.created.size(), 1u);
    const WindowAttributes& a = f.loop.created[0];
    ASSERT_TRUE(a.inner_size && a.position);
    EXPECT_DOUBLE_EQ(a.inner_size->first, c.size.first);
    EXPECT_DOUBLE_EQ(a.inner_size->second, c.size.second);
    EXPECT_EQ(*a.position, c.position);
  }
}

// A damaged number in the window's record (as a hand edit or another program
// may leave it) neither loses the tabs nor the editor's record: the tabs open,
// and the session written at start still holds both.
TEST(AppStart, ADamagedNumberInTheSessionKeepsEverythingElse) {
  AppFixture f;
  const std::string a = f.folder("alpha"), b = f.folder("beta");
  const std::string json = R"({"git_window": {"x": -1e308, "y": 0, "w": 900, "h": 600},
      "config_window": {"x": 900, "y": 100, "w": 700, "h": 500},
      "git_side_w": "wide", "tabs": [")" +
                           a + R"(", ")" + b + R"("], "active_tab": 1})";
  testing::write_file(*session_path(), json);
  auto app = f.make(std::nullopt);
  app->resumed(f.loop);
  const GitWindowState& w = *app->git_window();
  EXPECT_EQ(tab_folders(w), (std::vector<std::string>{a, b}));
  EXPECT_EQ(w.active_tab, 1u);
  EXPECT_EQ(f.refreshed(), (std::vector<std::string>{b}));
  EXPECT_EQ(w.side_panel_width, 210);  // the default, for the width that was not a number
  const Session after = f.stored(*app);
  EXPECT_EQ(after.tabs, (std::vector<std::string>{a, b}));
  EXPECT_EQ(after.active_tab, 1u);
  EXPECT_EQ(after.config_window, (WindowState{900, 100, 700, 500}));
}

// The window's minimum size is the layout's, whatever the stored side panel (the
// panel gives way in a narrow window); a stored window below it opens at it, but
// a display smaller than the minimum wins: the window fits the display, and so
// does its minimum.
TEST(AppStart, TheWindowGetsTheLayoutsMinimumSizeAndTheDisplayWins) {
  struct Case {
    const char* name;
    std::string json;
    ScreenArea display;
    PhysicalSize minimum;
    std::pair<double, double> size;
  };
  const Case cases[] = {
      {"defaults", "{}", {0, 0, 1600, 1000}, {867, 298}, {1200, 800}},
      {"a stored 520 x 360",
       R"({"git_window": {"x": 0, "y": 0, "w": 520, "h": 360}})",
       {0, 0, 1600, 1000},
       {867, 298},
       {867, 360}},
      // The widest side panel does not widen the window: the panel gives way.
      {"side panel 420",
       R"({"git_window": {"x": 0, "y": 0, "w": 1000, "h": 600}, "git_side_w": 420})",
       {0, 0, 1600, 1000},
       {867, 298},
       {1000, 600}},
      {"a display narrower than the minimum", "{}", {0, 0, 800, 600}, {800, 298}, {800, 600}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AppFixture f;
    f.loop.usable_areas = {c.display};
    testing::write_file(*session_path(), c.json);
    auto app = f.make(std::nullopt);
    app->resumed(f.loop);
    ASSERT_EQ(f.loop.created.size(), 1u);
    const WindowAttributes& a = f.loop.created[0];
    ASSERT_TRUE(a.inner_size);
    EXPECT_NEAR(a.inner_size->first, c.size.first, 1e-6);
    EXPECT_NEAR(a.inner_size->second, c.size.second, 1e-6);
    EXPECT_EQ(f.loop.windows[0]->minimum_size, std::optional<PhysicalSize>(c.minimum));
  }
}

// The minimum follows what it is made of: a new scale gives the window the
// minimum for the new numbers; a splitter drag does not change it (the panel gives
// way in a narrow window rather than holding it wide), and the minimum is not
// sent again while it stays the same.
TEST(AppWindowEvents, TheMinimumSizeFollowsTheScaleNotTheSidePanel) {
  AppFixture f;
  f.loop.usable_areas = {ScreenArea{0, 0, 3000, 2000}};
  auto app = f.make(std::nullopt);
  app->resumed(f.loop);
  RecordingWindow& window = *f.loop.windows[0];
  const WindowId id = window.id();
  auto minimum_calls = [&] {
    return std::count_if(window.calls.begin(), window.calls.end(),
                         [](const std::string& c) { return c.starts_with("set_minimum_size"); });
  };
  ASSERT_EQ(window.minimum_size, (PhysicalSize{867, 298}));
  ASSERT_EQ(minimum_calls(), 1);

  app->window_event(f.loop, id, Resized{1200, 800});
  EXPECT_EQ(minimum_calls(), 1);  // nothing it depends on changed

  // The splitter from 210 to 420: the minimum stays.
  app->window_event(f.loop, id, CursorMoved{210, 300});
  app->window_event(f.loop, id, MouseInput{MouseButton::Left, true});
  ASSERT_TRUE(app->git_window()->splitter_drag);
  app->window_event(f.loop, id, CursorMoved{420, 300});
  app->window_event(f.loop, id, MouseInput{MouseButton::Left, false});
  EXPECT_FLOAT_EQ(app->git_window()->side_panel_width, 420);
  EXPECT_EQ(window.minimum_size, (PhysicalSize{867, 298}));
  EXPECT_EQ(minimum_calls(), 1);

  app->window_event(f.loop, id, ScaleFactorChanged{2});
  EXPECT_EQ(window.minimum_size, (PhysicalSize{1733, 596}));
  EXPECT_EQ(minimum_calls(), 2);
}

// The displays are asked for again when a change of them can show: at a move, a
// resize, a new scale or a focus change. Wheel notches, pointer motion and
// redraws ask nothing of the display server (each asking is a round trip).
TEST(AppWindowEvents, TheDisplaysAreAskedForAtMovesNotAtEveryEvent) {
  AppFixture f;
  f.loop.usable_areas = {ScreenArea{0, 0, 1600, 1000}};
  auto app = f.make(std::nullopt);
  app->resumed(f.loop);
  RecordingWindow& window = *f.loop.windows[0];
  const WindowId id = window.id();
  ASSERT_EQ(window.minimum_size, (PhysicalSize{867, 298}));

  // The window's display becomes narrower than the minimum.
  f.loop.usable_areas = {ScreenArea{0, 0, 800, 600}};
  const int asked = f.loop.display_queries;
  app->window_event(f.loop, id, CursorMoved{700, 400});
  app->window_event(f.loop, id, MouseWheel{0, -1});
  app->window_event(f.loop, id, RedrawRequested{});
  EXPECT_EQ(f.loop.display_queries, asked);

  app->window_event(f.loop, id, Moved{});
  EXPECT_EQ(window.minimum_size, (PhysicalSize{800, 298}));
}

TEST(AppStart, RestoresTabsAndOpensTheStartFolder) {
  AppFixture f;
  const std::string a = f.folder("alpha"), b = f.folder("beta"), c = f.folder("gamma");
  // Repositories whose folders differ only in letter case or in a trailing blank.
  const std::string upper = f.folder("Case"), lower = f.folder("case");
  const std::string twin = f.folder("twin"), twin_blank = f.folder("twin "),
                    twin_tab = f.folder("twin\t");
  std::ofstream(f.folders / "gamma" / "notes.txt") << "x";
  f.jobs.toplevels[c] = c;
  struct Case {
    const char* name;
    std::vector<std::string> stored;
    std::optional<std::size_t> active;
    std::optional<std::string> start;
    std::vector<std::string> tabs;
    std::size_t active_after;
    std::vector<std::string> refreshed;
  };
  const Case cases[] = {
      {"stored active tab", {a, b}, 1, std::nullopt, {a, b}, 1, {b}},
      {"missing folders and duplicates skipped",
       {a, "/no/such/dir", a, b},
       3,
       std::nullopt,
       {a, b},
       1,
       {b}},
      {"active index out of range", {a, b}, 7, std::nullopt, {a, b}, 0, {a}},
      {"folders differing only in case are two tabs",
       {upper, lower},
       1,
       std::nullopt,
       {upper, lower},
       1,
       {lower}},
      {"folders differing only in trailing white space are three tabs",
       {twin_blank, twin, twin_tab},
       0,
       std::nullopt,
       {twin_blank, twin, twin_tab},
       0,
       {twin_blank}},
      {"a trailing slash names the same folder", {a, a + "/", b}, 0, std::nullopt, {a, b}, 0, {a}},
      {"a file stands for its folder",
       {a},
       0,
       (f.folders / "gamma" / "notes.txt").string(),
       {a, c},
       1,
       {c}},
      {"start folder already the active tab", {a, b}, 1, b, {a, b}, 1, {b}},
      {"start folder that does not exist", {a}, 0, "/no/such/dir", {a}, 0, {a}},
  };
  for (const Case& cs : cases) {
    SCOPED_TRACE(cs.name);
    f.jobs.refreshes.clear();
    f.loop = RecordingEventLoop{};
    Session s;
    s.tabs = cs.stored;
    s.active_tab = cs.active;
    f.store(s);
    auto app = f.make(cs.start);
    app->resumed(f.loop);
    const GitWindowState& w = *app->git_window();
    EXPECT_EQ(tab_folders(w), cs.tabs);
    EXPECT_EQ(w.active_tab, cs.active_after);
    EXPECT_EQ(f.refreshed(), cs.refreshed);
    EXPECT_EQ(f.loop.windows[0]->title,
              "tolvan - " + fs::path(cs.tabs[cs.active_after]).filename().string());
    // The session on disk already holds the tabs.
    EXPECT_EQ(f.stored(*app).tabs, cs.tabs);
  }
}

TEST(AppStart, WithoutTabsOpensTheCurrentDirectorysRepository) {
  AppFixture f;
  const std::string cwd = fs::current_path().string();
  f.jobs.toplevels[cwd] = f.folder("top");
  auto app = f.make(std::nullopt);
  app->resumed(f.loop);
  EXPECT_EQ(tab_folders(*app->git_window()), (std::vector<std::string>{f.folder("top")}));

  AppFixture none;  // the current directory is in no repository
  auto bare = none.make(std::nullopt);
  bare->resumed(none.loop);
  EXPECT_TRUE(bare->git_window()->tabs.empty());
  EXPECT_EQ(none.loop.windows[0]->title, "tolvan");
  EXPECT_TRUE(none.jobs.refreshes.empty());
}

// At start-up the early refresh's thread looks the start folder up, and the
// window takes that answer instead of asking git again; it never waits for it:
// while git holds the answer the window is up and says "Opening <folder>…", and
// the tab, the title and the first refresh (the early one's) come with it.
TEST(AppStart, TheWindowTakesTheEarlyThreadsLookupWithoutWaitingForIt) {
  AppFixture f;
  const std::string a = f.folder("alpha");
  f.jobs.answers_at_hand = false;  // a lookup of the window's own would wait in f.jobs
  f.early = std::make_shared<EarlyRefresh>();
  std::promise<void> answer;
  std::shared_future<void> answered = answer.get_future().share();
  int lookups = 0;
  std::thread early_thread([&, early = f.early] {
    early->run(
        [&] {
          return first_refresh_request(a, Config::defaults(), [&](std::string_view folder) {
            // git holds its answer until the test lets it go (at most 20 s, so
            // a window that waited for it fails rather than hangs).
            answered.wait_for(std::chrono::seconds(20));
            ++lookups;
            const TopLevel top{std::string(folder)};
            early->record_lookup(std::string(folder), top);
            return top;
          });
        },
        [](const EarlyRefresh::Request& r) {
          RepoSnapshot snapshot;
          snapshot.current_branch = "main";
          return GitEvent{GitEvent::RepoLoaded{r.folder, snapshot, 0}};
        });
  });
  auto app = f.make(a);
  app->resumed(f.loop);
  const GitWindowState& w = *app->git_window();
  EXPECT_TRUE(w.tabs.empty());
  EXPECT_EQ(opening_message(w), "Opening " + a + "…");
  EXPECT_EQ(f.loop.windows[0]->title, "tolvan");

  answer.set_value();
  early_thread.join();
  app->user_wake(f.loop);  // git's answer: the tab opens and asks for its first refresh
  EXPECT_EQ(tab_folders(w), std::vector<std::string>{a});
  EXPECT_EQ(f.loop.windows[0]->title, "tolvan - alpha");
  EXPECT_FALSE(opening_message(w));
  app->user_wake(f.loop);  // the early refresh's result
  EXPECT_FALSE(w.view.refreshing);
  EXPECT_EQ(w.view.current_branch, "main");
  EXPECT_EQ(lookups, 1);
  EXPECT_TRUE(f.jobs.asked.empty()) << "the window asked git for the start folder again";
  EXPECT_TRUE(f.jobs.refreshes.empty()) << "the window ran the first refresh again";
}

// A Lua error in init.lua at start: the defaults apply and the Git window shows
// no message (the load has written the error to standard error).
TEST(AppStart, AnInitLuaErrorShowsNoMessage) {
  AppFixture f;
  f.config.write("init.lua", "return { theme = }\n");
  auto app = f.make(std::nullopt);
  app->resumed(f.loop);
  const GitWindowState& w = *app->git_window();
  EXPECT_EQ(w.status_message, std::nullopt);
  EXPECT_EQ(w.tab_bar_height, 30);
}

// init.lua stuck inside one C call (a read of a pipe nobody writes, as a
// pattern search that backtracks for minutes would be): the window opens with
// the defaults and the message saying why while the load is still stuck, its
// read still waiting on the pipe. Should the window wait for the load instead,
// the pipe ends once 20 s are up, so the load's own table is applied and the
// test fails rather than hangs.
TEST(AppStart, AnInitLuaThatDoesNotReturnOpensWithTheDefaultsWhileItIsStuck) {
  using namespace std::chrono_literals;
  AppFixture f;
  ASSERT_TRUE(f.config.make_pipe());
  f.config.write("init.lua",
                 "local stuck = io.open(config_dir .. '/pipe'):read('a')\n"
                 "return { tab_bar_height = 50 }\n");
  std::atomic<bool> opened = false;
  bool read_waited = false;
  std::thread late_end([&] {
    testing::poll_until([&] { return opened.load(); }, 20s);
    read_waited = f.config.end_pipe();
  });
  auto app = f.make(std::nullopt);
  app->resumed(f.loop);
  opened = true;
  const GitWindowState& w = *app->git_window();
  EXPECT_EQ(w.status_message, "init.lua: took longer than 2 s; using defaults");
  EXPECT_EQ(w.tab_bar_height, 30);
  EXPECT_EQ(f.loop.windows.size(), 1u);
  late_end.join();
  EXPECT_TRUE(read_waited) << "no load was reading the pipe once the window was up";
}

// The system reads a path only up to a NUL byte, so "<folder>\0<more>" from a
// peer's hand-off or from session.json would open a tab named one thing that
// runs git in another folder; such a text names no folder at all.
TEST(AppStart, AFolderWithANulByteNamesNoFolder) {
  AppFixture f;
  const std::string a = f.folder("alpha"), b = f.folder("beta");
  const std::string b_and_more = b + std::string("\0/elsewhere", 11);
  Session s;
  s.tabs = {a, b_and_more};
  s.active_tab = 1;
  f.store(s);
  auto app = f.make(std::nullopt);
  app->resumed(f.loop);
  GitWindowState& w = *app->git_window();
  EXPECT_EQ(tab_folders(w), std::vector<std::string>{a});

  EventLoopProxy(f.channel).post(ThreadMessage{ThreadMessage::OpenFolder{b_and_more}});
  app->user_wake(f.loop);
  EXPECT_EQ(tab_folders(w), std::vector<std::string>{a});
  EXPECT_EQ(folder_to_open(b_and_more), std::nullopt);
  EXPECT_EQ(folder_to_open(b), b);
}

// A window that cannot be made, or drawing that cannot be set up, ends the
// program the ordinary way: the reason on standard error, the loop asked to
// end, status 1, and no window left to take the loop's last calls.
TEST(AppStart, AWindowThatCannotOpenEndsTheLoopWithStatusOne) {
  struct Case {
    const char* name;
    bool window_fails;
    const char* stderr_text;
  };
  const Case cases[] = {
      {"no window", true, "tolvan: could not create the window: window creation failed\n"},
      {"no drawing", false, "tolvan: could not set up drawing: no OpenGL 3.3 here\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AppFixture f;
    f.loop.fail_windows = c.window_fails;
    f.create_gpu = [](Window&) -> std::expected<std::unique_ptr<GitWindowGpu>, std::string> {
      return std::unexpected("no OpenGL 3.3 here");
    };
    auto app = f.make(f.folder("beta"));

    ::testing::internal::CaptureStderr();
    app->resumed(f.loop);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.stderr_text);

    EXPECT_TRUE(f.loop.exit_requested);
    EXPECT_EQ(app->exit_code(), 1);
    EXPECT_EQ(app->git_window(), nullptr);
    // What the loop may still deliver before it ends finds no window.
    app->user_wake(f.loop);
    app->about_to_wait(f.loop);
  }
}

TEST(AppThreadMessages, DroppedBeforeTheWindowAndDrainedInOrderAfter) {
  AppFixture f;
  auto app = f.make(std::nullopt);
  EventLoopProxy proxy(f.channel);
  proxy.post(ThreadMessage{ThreadMessage::UpdateAvailable{"9.9.9"}});
  app->user_wake(f.loop);  // no window yet: dropped unread
  app->resumed(f.loop);
  GitWindowState& w = *app->git_window();
  EXPECT_FALSE(w.available_version);
  proxy.post(ThreadMessage{ThreadMessage::UpdateAvailable{"5.0.0"}});
  proxy.post(ThreadMessage{ThreadMessage::UpdateAvailable{"5.1.0"}});
  proxy.post(ThreadMessage{ThreadMessage::Git{GitEvent{GitEvent::GitMissing{}}}});
  app->user_wake(f.loop);
  EXPECT_EQ(w.available_version, "5.1.0");
  EXPECT_TRUE(w.git_missing);
  EXPECT_TRUE(w.redraw_pending);
}

// The update check or the init.lua watcher got no thread: the window says so and
// goes on.
TEST(AppThreadMessages, WorkWithoutAThreadIsToldAndTheWindowGoesOn) {
  AppFixture f;
  auto app = f.make(std::nullopt);
  app->resumed(f.loop);
  EventLoopProxy(f.channel).post(
      ThreadMessage{ThreadMessage::NoThread{"update check: failed to spawn thread"}});
  app->user_wake(f.loop);
  GitWindowState& w = *app->git_window();
  EXPECT_EQ(status_line_text(w), "update check: failed to spawn thread");
  EXPECT_FALSE(f.loop.exit_requested);
  EXPECT_EQ(app->exit_code(), 0);
}

TEST(AppThreadMessages, ARefreshResultReachesItsOwnTab) {
  AppFixture f;
  const std::string a = f.folder("alpha"), b = f.folder("beta");
  Session s;
  s.tabs = {a, b};
  s.active_tab = 0;
  f.store(s);
  auto app = f.make(std::nullopt);
  app->resumed(f.loop);
  GitWindowState& w = *app->git_window();
  RepoSnapshot snap;
  snap.current_branch = "topic";
  EventLoopProxy(f.channel).post(
      ThreadMessage{ThreadMessage::Git{GitEvent{GitEvent::RepoLoaded{b, snap, 0}}}});
  app->user_wake(f.loop);
  EXPECT_EQ(w.active_tab, 0u);
  EXPECT_NE(w.view.current_branch, "topic");
  ASSERT_TRUE(w.tabs[1].parked);
  EXPECT_EQ(w.tabs[1].parked->view.current_branch, "topic");
}

// Every worker the window starts reports to the window's git event sink; what
// it posts there comes back through App's own channel and is applied on the
// loop's next wake, never on the worker's thread. Once the loop has ended the
// worker is told so.
TEST(AppThreadMessages, WhatAWorkerPostsComesBackThroughTheLoop) {
  AppFixture f;
  auto app = f.make(std::nullopt);
  app->resumed(f.loop);
  GitWindowState& w = *app->git_window();
  EXPECT_TRUE(w.git_events.post(GitEvent{GitEvent::GitMissing{}}));
  EXPECT_FALSE(w.git_missing);
  app->user_wake(f.loop);
  EXPECT_TRUE(w.git_missing);
  f.channel->close();
  EXPECT_FALSE(w.git_events.post(GitEvent{GitEvent::GitMissing{}}));
}

// While git works on a diff the loop sleeps (a hung git must not keep it
// spinning for seconds); the worker's posted result wakes it, is applied and
// asks for the frame that shows it.
TEST(AppThreadMessages, ADiffResultArrivingIsAppliedAndDrawn) {
  AppFixture f;
  const std::string a = f.folder("alpha");
  auto app = f.make(a);
  app->resumed(f.loop);
  GitWindowState& w = *app->git_window();
  handle_git_event(w, GitEvent{GitEvent::RepoLoaded{a, RepoSnapshot{}, w.view.refresh_started}});
  w.view.view_mode = ViewMode::FileStatus;
  w.view.status = {StatusEntry{"f.txt", U' ', U'M'}};
  w.view.file_selection = FileSelection{{"f.txt"}, "f.txt", 0, false};
  load_selected_diff(w);
  ASSERT_EQ(f.jobs.diffs.size(), 1u);
  w.redraw_pending = false;  // the frame with "Loading…" was drawn

  app->about_to_wait(f.loop);
  EXPECT_NE(f.loop.control_flow(), ControlFlow::poll());
  EXPECT_FALSE(w.redraw_pending);

  EventLoopProxy(f.channel).post(ThreadMessage{ThreadMessage::Git{
      GitEvent{GitEvent::DiffLoaded{f.jobs.diffs.front(), {"+new\n", {}, false}}}}});
  app->user_wake(f.loop);
  EXPECT_EQ(w.view.diff_text, "+new\n");
  EXPECT_TRUE(w.redraw_pending);
}

TEST(AppThreadMessages, AHandedOverFolderOpensAndBringsTheWindowForward) {
  AppFixture f;
  const std::string a = f.folder("alpha"), b = f.folder("beta");
  const std::string a_blank = f.folder("alpha "), a_upper = f.folder("ALPHA");
  std::ofstream(f.folders / "beta" / "file.txt") << "x";
  struct Case {
    const char* name;
    std::optional<std::string> handed;
    bool dialog;
    std::vector<std::string> tabs;
    std::optional<std::string> message;
  };
  const Case cases[] = {
      {"no folder", std::nullopt, false, {a}, std::nullopt},
      {"a folder", b, false, {a, b}, std::nullopt},
      {"a file", (f.folders / "beta" / "file.txt").string(), false, {a, b}, std::nullopt},
      {"nothing there", "/no/such/dir", false, {a}, std::nullopt},
      {"the open folder's name with a trailing blank", a_blank, false, {a, a_blank}, std::nullopt},
      {"the open folder's name in other letters", a_upper, false, {a, a_upper}, std::nullopt},
      {"the open folder again", a + "/", false, {a}, std::nullopt},
      {"dialog open", b, true, {a}, "close the dialog to open another repo"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    f.loop = RecordingEventLoop{};
    Session s;
    s.tabs = {a};
    s.active_tab = 0;
    f.store(s);
    auto app = f.make(std::nullopt);
    app->resumed(f.loop);
    GitWindowState& w = *app->git_window();
    if (c.dialog) open_apply_stash_dialog(w, "stash@{0}");
    RecordingWindow& win = *f.loop.windows[0];
    win.minimized = true;
    win.calls.clear();
    EventLoopProxy(f.channel).post(ThreadMessage{ThreadMessage::OpenFolder{c.handed}});
    app->user_wake(f.loop);
    EXPECT_EQ(tab_folders(w), c.tabs);
    EXPECT_EQ(w.status_message, c.message);
    EXPECT_FALSE(win.minimized);
    EXPECT_NE(std::find(win.calls.begin(), win.calls.end(), "focus_window"), win.calls.end());
  }
}

// The window's first focus comes moments after its start: while the start's
// refresh runs, or up to a second after it was applied, that refresh stands for
// it and git is not asked again. A later first focus, and every focus after the
// first, refreshes the active tab.
TEST(AppWindowEvents, FocusGainRefreshesTheActiveTabButNotTwiceAtTheStart) {
  struct Case {
    const char* name;
    bool focus_before_result;
    std::chrono::milliseconds after_result;  // when the focus comes after the result
    bool refreshes;
  };
  const Case cases[] = {
      {"while_the_start_refresh_runs", true, {}, false},
      {"as_it_ends", false, std::chrono::milliseconds(0), false},
      {"a_second_after", false, std::chrono::milliseconds(1000), false},
      {"later", false, std::chrono::milliseconds(1001), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AppFixture f;
    const std::string a = f.folder("alpha");
    Session s;
    s.tabs = {a};
    f.store(s);
    auto app = f.make(std::nullopt);
    app->resumed(f.loop);
    const WindowId id = f.loop.windows[0]->id();
    ASSERT_EQ(f.refreshed(), (std::vector<std::string>{a}));
    f.jobs.refreshes.clear();
    app->window_event(f.loop, id, Focused{false});
    EXPECT_TRUE(f.jobs.refreshes.empty());
    EXPECT_FALSE(app->git_window()->focused);
    GitWindowState& w = *app->git_window();
    const auto start_result = [&] {
      handle_git_event(w,
                       GitEvent{GitEvent::RepoLoaded{a, RepoSnapshot{}, w.view.refresh_started}});
    };
    if (c.focus_before_result) {
      app->window_event(f.loop, id, Focused{true});
      start_result();
    } else {
      start_result();
      f.clock.t += c.after_result;
      app->window_event(f.loop, id, Focused{true});
    }
    EXPECT_TRUE(app->git_window()->focused);
    EXPECT_EQ(f.refreshed(),
              c.refreshes ? std::vector<std::string>{a} : std::vector<std::string>{});
    // The focus coming back later refreshes, however soon.
    f.jobs.refreshes.clear();
    if (w.view.refreshing) start_result();
    app->window_event(f.loop, id, Focused{false});
    app->window_event(f.loop, id, Focused{true});
    EXPECT_EQ(f.refreshed(), (std::vector<std::string>{a}));
    // Another window's events go nowhere.
    app->window_event(f.loop, id + 40, Focused{true});
    EXPECT_EQ(f.jobs.refreshes.size(), 1u);
  }
}

TEST(AppWindowEvents, CloseRequestStoresTheSessionAndEndsTheLoop) {
  AppFixture f;
  const std::string a = f.folder("alpha"), b = f.folder("beta");
  Session s;
  s.tabs = {a};
  f.store(s);
  auto app = f.make(b);
  app->resumed(f.loop);
  const WindowId id = f.loop.windows[0]->id();
  app->window_event(f.loop, id, Resized{700, 500});
  EXPECT_EQ(app->git_window()->surface_width, 700u);
  // Something else wrote the file meanwhile; the close writes the window's keys.
  Session other;
  other.tabs = {"/elsewhere"};
  f.store(other);
  app->window_event(f.loop, id, CloseRequested{});
  EXPECT_TRUE(f.loop.exit_requested);
  EXPECT_EQ(f.stored(*app).tabs, (std::vector<std::string>{a, b}));
  EXPECT_EQ(f.stored(*app).active_tab, 1u);
}

// Moving and resizing the window never writes session.json on the UI thread: with
// every write held, the events are still handled, one after another; the drag is
// written as one write, and the file then holds what writing on every event
// would have left (the last normal geometry, the tabs, the editor's record). The
// exit waits for that write.
TEST(AppWindowEvents, MovesAndResizesAreWrittenOffTheWindowsThread) {
  AppFixture f;
  const std::string a = f.folder("alpha");
  Session before;
  before.config_window = WindowState{900, 100, 640, 480};
  f.store(before);
  testing::HeldStorage held(*session_path());
  f.session_storage = held.storage();
  auto app = f.make(a);
  held.hold();
  app->resumed(f.loop);  // the start's write: held
  ASSERT_TRUE(held.wait_started(1));
  RecordingWindow& window = *f.loop.windows[0];
  const WindowId id = window.id();
  for (int i = 1; i <= 30; ++i) {
    window.position = {10 * i, 5 * i};
    app->window_event(f.loop, id, Moved{10 * i, 5 * i});
    if (i % 10 == 0) {
      window.size = {900u + static_cast<std::uint32_t>(i), 700};
      app->window_event(f.loop, id, Resized{window.size.width, window.size.height});
      EXPECT_EQ(app->git_window()->surface_width, window.size.width);
    }
  }
  app->window_event(f.loop, id, CloseRequested{});
  EXPECT_TRUE(f.loop.exit_requested);
  held.let_go();
  app.reset();

  for (const std::thread::id thread : held.threads())
    EXPECT_NE(thread, std::this_thread::get_id()) << "session.json was written on the UI thread";
  EXPECT_EQ(held.written().size(), 2u) << "the start's write, then the drag and the close as one";
  const Session after = load_session();
  EXPECT_EQ(after.git_window, (WindowState{300, 150, 930, 700}));
  EXPECT_EQ(after.tabs, std::vector<std::string>{a});
  EXPECT_EQ(after.config_window, before.config_window);
}

// The editor in a recording window of its own (id 9), over the scratch init.lua.
RecordingWindow* put_editor(GitWindowState& w, FontSystem& fonts) {
  auto window = std::make_unique<RecordingWindow>(9);
  window->size = {640, 720};
  window->focused = true;
  RecordingWindow* raw = window.get();
  const EditorContext context{
      .font_system = fonts, .theme = w.theme, .ui_font = w.ui_font, .key_chords = w.key_chords};
  w.config_editor = std::make_unique<ConfigEditor>(context, std::move(window), *config_path());
  return raw;
}

TEST(AppWindowEvents, CloseWaitsForAnEditorWithUnsavedEdits) {
  struct Case {
    const char* name;
    bool edit;
    bool exits;
  };
  const Case cases[] = {{"unsaved edits", true, false}, {"nothing edited", false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AppFixture f;
    testing::write_file(*config_path(), "return {}\n");
    auto app = f.make(std::nullopt);
    app->resumed(f.loop);
    GitWindowState& w = *app->git_window();
    FontSystem fonts{FixedAdvance{}};
    RecordingWindow* editor_window = put_editor(w, fonts);
    editor_window->position = {33, 44};
    // Keys reach the editor through the application.
    if (c.edit) {
      KeyEvent key;
      key.logical_key = Key::of("x");
      key.key_without_modifiers = Key::of("x");
      key.text = "x";
      app->window_event(f.loop, 9, KeyboardInput{key});
    }
    app->window_event(f.loop, f.loop.windows[0]->id(), CloseRequested{});
    EXPECT_EQ(f.loop.exit_requested, c.exits);
    EXPECT_EQ(w.config_editor == nullptr, c.exits);
    if (c.exits) {
      ASSERT_TRUE(f.stored(*app).config_window);
      EXPECT_EQ(f.stored(*app).config_window->x, 33);
    } else {
      EXPECT_TRUE(w.config_editor->state.save_prompt);
    }
  }
}

// Closing the Git window while the editor holds unsaved edits over a file that
// another program changed: the program ends only after the editor has asked
// whether to save and then whether to replace that file.
TEST(AppWindowEvents, CloseOverAnOutsideChangeAsksBeforeReplacingTheFile) {
  AppFixture f;
  testing::write_file(*config_path(), "return {}\n");
  auto app = f.make(std::nullopt);
  app->resumed(f.loop);
  GitWindowState& w = *app->git_window();
  FontSystem fonts{FixedAdvance{}};
  put_editor(w, fonts);
  auto key = [&](Key k, std::optional<std::string> text) {
    KeyEvent e;
    e.logical_key = k;
    e.key_without_modifiers = k;
    e.text = std::move(text);
    app->window_event(f.loop, 9, KeyboardInput{e});
  };
  key(Key::of("x"), "x");
  testing::write_file(*config_path(), "return { theme = 'mars' }\n");

  app->window_event(f.loop, f.loop.windows[0]->id(), CloseRequested{});
  ASSERT_TRUE(w.config_editor);
  EXPECT_EQ(w.config_editor->state.prompt_kind, PromptKind::UnsavedChanges);
  key(Key::of(NamedKey::Enter), std::nullopt);  // Save
  ASSERT_TRUE(w.config_editor);
  EXPECT_EQ(w.config_editor->state.prompt_kind, PromptKind::OutsideChange);
  EXPECT_FALSE(f.loop.exit_requested);
  std::ifstream before(*config_path(), std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(before), {}), "return { theme = 'mars' }\n");

  key(Key::of(NamedKey::Enter), std::nullopt);  // Save over it
  EXPECT_TRUE(f.loop.exit_requested);
  EXPECT_FALSE(w.config_editor);
  std::ifstream after(*config_path(), std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(after), {}), "xreturn {}\n");
}

TEST(AppWindowEvents, ResizedToNothingKeepsAOnePixelSurface) {
  AppFixture f;
  auto app = f.make(std::nullopt);
  app->resumed(f.loop);
  app->window_event(f.loop, f.loop.windows[0]->id(), Resized{0, 0});
  EXPECT_EQ(app->git_window()->surface_width, 1u);
  EXPECT_EQ(app->git_window()->surface_height, 1u);
}

}  // namespace
}  // namespace tolvan

namespace tolvan {
namespace {

TEST(GitWindowHitTest, BorderResizesEmptyStripMovesTheRestIsTheProgramsOwn) {
  struct Case {
    const char* name;
    double x, y;
    bool dialog;
    HitTestResult result;
  };
  const Case cases[] = {
      {"right edge", 998, 400, false, HitTestResult::resize(ResizeDirection::East)},
      {"bottom-left corner", 1, 698, false, HitTestResult::resize(ResizeDirection::SouthWest)},
      {"empty strip", 600, 15, false, HitTestResult::move()},
      {"a tab", 90, 15, false, HitTestResult::normal()},
      {"close button", 980, 15, false, HitTestResult::normal()},
      {"content", 600, 400, false, HitTestResult::normal()},
      {"border under a dialog", 998, 400, true, HitTestResult::normal()},
      {"strip under a dialog", 600, 15, true, HitTestResult::normal()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::WindowHarness h;
    h.w.surface_width = 1000;
    h.w.surface_height = 700;
    h.add_tabs({"/r/a"});
    if (c.dialog) open_apply_stash_dialog(h.w, "stash@{0}");
    EXPECT_EQ(git_window_hit_test(h.w, c.x, c.y), c.result);
  }
}

// The side panel's scrollbar thumb lies inside the panel, left of the splitter's
// grab band, so each is grabbed where it is drawn, and the press, the pointer's
// shape and the system's hit test agree: on the thumb a press drags the thumb; on
// the splitter's band it drags the splitter with the sideways resize shape; the
// system leaves both presses to the program. In a window so narrow that the
// splitter lies on its right border, the splitter wins over the border.
TEST(GrabBands, TheSidePanelThumbAndTheSplitterEachTakeTheirOwnPress) {
  enum class Grab { Splitter, Thumb };
  struct Case {
    const char* name;
    float dx;            // from the side panel's edge, logical px
    bool below_thumb;    // else at the thumb's middle
    float window_width;  // logical px
    Grab grab;
    CursorIcon cursor;
  };
  const Case cases[] = {
      {"the thumb as drawn", -7, false, 1000, Grab::Thumb, CursorIcon::Default},
      {"the thumb's band, left end", -13.5f, false, 1000, Grab::Thumb, CursorIcon::Default},
      {"the thumb's band, right end", -5.25f, false, 1000, Grab::Thumb, CursorIcon::Default},
      {"the splitter beside the thumb", -2, false, 1000, Grab::Splitter, CursorIcon::EwResize},
      {"the splitter's left end beside the thumb", -3.75f, false, 1000, Grab::Splitter,
       CursorIcon::EwResize},
      {"the splitter below the thumb", -2, true, 1000, Grab::Splitter, CursorIcon::EwResize},
      // The panel given way to 130 in a window 136 wide: its edge lies on the border.
      {"the splitter on the right border", 0, true, 136, Grab::Splitter, CursorIcon::EwResize},
  };
  for (const float s : {1.0f, 2.0f}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(::testing::Message() << c.name << " at scale " << s);
      testing::WindowHarness h;
      h.w.scale = s;
      h.w.surface_width = static_cast<std::uint32_t>(c.window_width * s);
      h.w.surface_height = static_cast<std::uint32_t>(700 * s);
      h.add_tabs({"/r/a"});
      for (int i = 0; i < 60; ++i) h.w.view.tags.push_back("t" + std::to_string(i));
      const std::optional<ScrollbarThumb> thumb = side_panel_scrollbar(h.w);
      ASSERT_TRUE(thumb);
      const float x = layout_metrics(h.w).side_width + c.dx * s;
      const float y =
          c.below_thumb ? thumb->start + thumb->length + 20 * s : thumb->start + thumb->length / 2;

      EXPECT_EQ(git_window_hit_test(h.w, x, y), HitTestResult::normal());

      TextField commit_field{testing::kMetrics, "JetBrains Mono"};
      TextField dialog_input{testing::kMetrics, "JetBrains Mono"};
      RecordingLauncher launcher;
      const PressTargets targets{commit_field, dialog_input, testing::fixed_fonts(), launcher};
      handle_pointer_motion(h.w, targets, x, y);
      EXPECT_EQ(h.window.cursor, c.cursor);

      handle_left_press(h.w, targets, LeftPressHooks{});
      EXPECT_EQ(h.w.splitter_drag, c.grab == Grab::Splitter);
      EXPECT_EQ(h.w.dragged_scrollbar,
                c.grab == Grab::Thumb ? ScrollbarId::SidePanel : ScrollbarId::None);
    }
  }
}

}  // namespace
}  // namespace tolvan
