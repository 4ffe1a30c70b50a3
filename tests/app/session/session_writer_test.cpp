// session.json's writing thread: the caller never writes, a write that hangs
// holds nothing but the thread, the file ends as writing every change in turn
// would leave it, a drag's geometry waits for its interval, and the exit's
// finish writes what waits.
#include "app/session/session_writer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/held_session_storage.h"
#include "app/session_test_util.h"
#include "support/files.h"
#include "support/poll_until.h"
#include "support/scratch_dir.h"

namespace tolvan {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::HeldStorage;
using testing::ScratchDir;

std::chrono::steady_clock::time_point in(std::chrono::seconds s) {
  return std::chrono::steady_clock::now() + s;
}

SessionPatch geometry(std::int32_t x, std::uint32_t w) {
  SessionPatch p;
  p.git_window = WindowState{x, 20, w, 600};
  return p;
}

SessionPatch tabs(std::vector<std::string> folders, std::optional<std::size_t> active) {
  SessionPatch p;
  p.tabs = std::move(folders);
  p.active_tab.emplace(active);
  p.git_side_w = 240;
  return p;
}

SessionPatch editor(std::int32_t x) {
  SessionPatch p;
  p.config_window = WindowState{x, 100, 700, 500};
  return p;
}

// A maximised window's patch: everything but the geometry.
SessionPatch maximised(std::vector<std::string> folders) {
  SessionPatch p = tabs(std::move(folders), 0);
  p.git_window.reset();
  return p;
}

struct Step {
  SessionPatch patch;
  bool geometry = false;  // a move or a resize
};

// A file as another program or an older version left it: the editor's record,
// a key this version does not know and the older keys.
const char* kStartingFile = R"({"window": {"x": 1, "y": 2, "w": 800, "h": 500},
  "config_window": {"x": 900, "y": 100, "w": 640, "h": 480}, "dir": "/old",
  "from_a_newer_version": [1, 2], "tabs": ["/old"], "active_tab": 0})";

// Whatever the writes bunch into, the file ends byte for byte as writing each
// change in turn leaves it, and no change runs on the caller's thread.
TEST(SessionWriter, TheFileEndsAsWritingEveryChangeInTurnLeavesIt) {
  struct Case {
    const char* name;
    std::vector<Step> steps;
  };
  const Case cases[] = {
      {"a drag, then a tab opens",
       {{geometry(10, 900), true},
        {geometry(11, 900), true},
        {geometry(12, 910), true},
        {tabs({"/r/a", "/r/b"}, 1)},
        {geometry(13, 920), true}}},
      {"a drag, then the window is maximised: the last normal geometry stays",
       {{geometry(10, 900), true}, {geometry(40, 950), true}, {maximised({"/r/a"}), true}}},
      {"the editor closes between the Git window's writes",
       {{tabs({"/r/a"}, 0)},
        {geometry(5, 800), true},
        {editor(300)},
        {tabs({}, std::nullopt)},
        {geometry(6, 800), true},
        {editor(301)}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every change written on its own, in turn.
    ScratchDir one_by_one;
    const fs::path expected_file = fs::path(one_by_one.path()) / "session.json";
    testing::write_file(expected_file, kStartingFile);
    for (const Step& step : c.steps) {
      Session s = load_session(expected_file);
      apply_session_patch(s, step.patch);
      save_session(s, expected_file);
    }

    HeldStorage held;
    testing::write_file(held.file, kStartingFile);
    {
      SessionWriter writer(held.storage());
      held.hold();
      // The first change starts a write that hangs; the rest come meanwhile.
      for (const Step& step : c.steps) {
        if (step.geometry)
          writer.write_geometry(step.patch);
        else
          writer.write(step.patch);
        if (&step == &c.steps.front()) {
          ASSERT_TRUE(held.wait_started(1));
        }
      }
      held.let_go();
      EXPECT_TRUE(writer.finish(in(20s)));
      // The hung write and one write of everything that came meanwhile.
      EXPECT_EQ(writer.writes(), 2u);
    }
    EXPECT_EQ(testing::read_file(held.file), testing::read_file(expected_file));
    for (const std::thread::id id : held.threads()) EXPECT_NE(id, std::this_thread::get_id());
  }
}

// A later change is never overtaken by an earlier one: each write holds the
// newest state given before it began.
TEST(SessionWriter, WritesTheNewestStateInOrder) {
  HeldStorage held;
  SessionWriter writer(held.storage());
  held.hold();
  writer.write(tabs({"/r/a"}, 0));
  ASSERT_TRUE(held.wait_started(1));
  writer.write(tabs({"/r/a", "/r/b"}, 1));
  writer.write(tabs({"/r/a", "/r/b", "/r/c"}, 2));
  held.let_go();
  ASSERT_TRUE(writer.finish(in(20s)));
  const std::vector<Session> written = held.written();
  ASSERT_EQ(written.size(), 2u);
  EXPECT_EQ(written[0].tabs, std::vector<std::string>{"/r/a"});
  EXPECT_EQ(written[1].tabs, (std::vector<std::string>{"/r/a", "/r/b", "/r/c"}));
  EXPECT_EQ(load_session(held.file).active_tab, 2u);
}

// A drag's geometry waits for its interval after the previous write (here an
// hour, so nothing but another change or the finish can write it); any other
// change takes it along at once, and the finish at exit writes what waits.
TEST(SessionWriter, GeometryWaitsForItsIntervalUnlessSomethingElseIsWritten) {
  struct Case {
    const char* name;
    bool then_a_tab;  // a tab change comes after the drag
  };
  for (const Case& c :
       {Case{"a tab change takes it along", true}, Case{"the exit writes it", false}}) {
    SCOPED_TRACE(c.name);
    HeldStorage held;
    SessionWriter writer(held.storage(), std::chrono::hours(1));
    writer.write_geometry(geometry(1, 900));  // the first: nothing was written before
    ASSERT_TRUE(held.wait_started(1));
    ASSERT_TRUE(testing::poll_until([&] { return writer.writes() == 1; }));
    writer.write_geometry(geometry(2, 900));
    writer.write_geometry(geometry(3, 910));
    // The point of the pause: within it nothing is written, the interval being
    // an hour; a writer that wrote every geometry at once would have.
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(writer.writes(), 1u);
    if (c.then_a_tab) {
      writer.write(tabs({"/r/a"}, 0));
      ASSERT_TRUE(held.wait_started(2));
      ASSERT_TRUE(testing::poll_until([&] { return writer.writes() == 2; }));
    }
    EXPECT_EQ(writer.read().git_window, (WindowState{3, 20, 910, 600}));
    ASSERT_TRUE(writer.finish(in(20s)));
    EXPECT_EQ(writer.writes(), 2u);
    EXPECT_EQ(load_session(held.file).git_window, (WindowState{3, 20, 910, 600}));
  }
}

// What the writer holds but has not written yet is read back, so the editor
// opening again at once finds the geometry it closed with.
TEST(SessionWriter, ReadsWhatItHasNotWrittenYet) {
  HeldStorage held;
  testing::write_file(held.file, kStartingFile);
  SessionWriter writer(held.storage());
  held.hold();
  writer.write(editor(333));
  ASSERT_TRUE(held.wait_started(1));
  writer.write(tabs({"/r/n"}, 0));
  const Session read = writer.read();
  EXPECT_EQ(read.config_window, (WindowState{333, 100, 700, 500}));
  EXPECT_EQ(read.tabs, std::vector<std::string>{"/r/n"});
  EXPECT_EQ(load_session(held.file).config_window, (WindowState{900, 100, 640, 480}));
  // A finish that cannot wait for a hung write says so and returns.
  EXPECT_FALSE(writer.finish(std::chrono::steady_clock::now()));
  held.let_go();
  EXPECT_TRUE(writer.finish(in(20s)));
}

}  // namespace
}  // namespace tolvan
