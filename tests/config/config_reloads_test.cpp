// init.lua loaded again while the program runs: one load at a time on its own
// thread, never waited for; newer texts wait behind a running load (only the
// newest), a load past its time is given up on and its result dropped, and
// results come in the order of their texts. The time is the test's: each call
// is given its `now`.
#include "config/config_reloads.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "config_fixture.h"
#include "support/poll_until.h"
#include "theme/warnings.h"

namespace tolvan {
namespace {

using namespace std::chrono_literals;
using testing::ConfigFolder;
using Request = ConfigReloads::Request;
using Instant = ConfigReloads::Instant;

// A text whose load waits in a read of the folder's pipe until end_pipe, then
// sets ui_font to `font`.
std::string stuck_text(const std::string& font) {
  return "local f = io.open(config_dir .. '/pipe')\nf:read('a')\nreturn { ui_font = '" + font +
         "' }";
}

std::string text(const std::string& font) { return "return { ui_font = '" + font + "' }"; }

// The ends the loads' threads report, in the order they came.
class Ends {
 public:
  ConfigReloads::EndReport report() {
    return [shared = shared_](std::uint64_t load) {
      std::lock_guard lock(shared->mutex);
      shared->ends.push_back(load);
    };
  }
  // The next end reported, waited for; none when none comes.
  std::optional<std::uint64_t> next() {
    std::optional<std::uint64_t> found;
    testing::poll_until(
        [&] {
          std::lock_guard lock(shared_->mutex);
          if (shared_->ends.empty()) return false;
          found = shared_->ends.front();
          shared_->ends.erase(shared_->ends.begin());
          return true;
        },
        10s, 5ms);
    return found;
  }

 private:
  struct Shared {
    std::mutex mutex;
    std::vector<std::uint64_t> ends;
  };
  std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
};

const Instant t0 = Instant{} + 1h;

TEST(ConfigReloads, OneLoadRunsAtATimeAndOnlyTheNewestTextWaits) {
  ConfigFolder folder;
  ASSERT_TRUE(folder.make_pipe());
  Ends ends;
  ConfigReloads loads(folder.init_lua(), ends.report());

  folder.write("init.lua", stuck_text("A"));
  EXPECT_EQ(loads.request(t0), Request::Started);
  EXPECT_TRUE(loads.running());
  EXPECT_EQ(loads.deadline(), std::optional<Instant>(t0 + 2s));

  struct Step {
    std::string text;
    Request answer;
    bool waiting;
  };
  const Step steps[] = {
      {text("B"), Request::Waiting, true},
      {text("C"), Request::Waiting, true},
      // The running load's own bytes: the newest text is loading already.
      {stuck_text("A"), Request::Loading, false},
      {text("D"), Request::Waiting, true},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.text);
    folder.write("init.lua", step.text);
    EXPECT_EQ(loads.request(t0 + 100ms), step.answer);
    EXPECT_EQ(loads.waiting(), step.waiting);
    EXPECT_EQ(loads.deadline(), std::optional<Instant>(t0 + 2s)) << "still the first load's";
  }

  ASSERT_TRUE(folder.end_pipe());
  const std::optional<std::uint64_t> first = ends.next();
  ASSERT_TRUE(first);
  const std::optional<ConfigLoad> a = loads.ended(*first, t0 + 1s);
  ASSERT_TRUE(a);
  EXPECT_EQ(a->config.ui_font, "A");
  // The newest text began as the first ended; B and C never load.
  EXPECT_TRUE(loads.running());
  EXPECT_FALSE(loads.waiting());
  EXPECT_EQ(loads.deadline(), std::optional<Instant>(t0 + 3s));
  const std::optional<std::uint64_t> second = ends.next();
  ASSERT_TRUE(second);
  const std::optional<ConfigLoad> d = loads.ended(*second, t0 + 1s);
  ASSERT_TRUE(d);
  EXPECT_EQ(d->config.ui_font, "D");
  EXPECT_FALSE(loads.running());
  EXPECT_EQ(loads.deadline(), std::nullopt);
}

TEST(ConfigReloads, ALoadPastItsTimeIsGivenUpOnAndItsResultDropped) {
  ConfigFolder folder;
  ASSERT_TRUE(folder.make_pipe());
  Ends ends;
  ConfigReloads loads(folder.init_lua(), ends.report());
  CapturedWarnings warnings;

  folder.write("init.lua", stuck_text("Stuck"));
  ASSERT_EQ(loads.request(t0), Request::Started);
  EXPECT_EQ(loads.expire(t0 + 1999ms), std::nullopt);
  const std::optional<ConfigLoad> given_up = loads.expire(t0 + 2s);
  ASSERT_TRUE(given_up);
  EXPECT_TRUE(given_up->timed_out);
  EXPECT_EQ(given_up->error, std::optional<std::string>("took longer than 2 s; using defaults"));
  EXPECT_EQ(given_up->config, Config::defaults());
  EXPECT_EQ(warnings.text(), "tolvan: config error in " + folder.init_lua().string() +
                                 ": took longer than 2 s; using defaults\n");
  EXPECT_EQ(loads.expire(t0 + 5s), std::nullopt) << "given up on once";
  EXPECT_EQ(loads.deadline(), std::nullopt);
  EXPECT_TRUE(loads.running());

  folder.write("init.lua", text("B"));
  EXPECT_EQ(loads.request(t0 + 3s), Request::Stuck);
  EXPECT_TRUE(loads.waiting());
  folder.write("init.lua", stuck_text("Stuck"));
  EXPECT_EQ(loads.request(t0 + 3s), Request::StuckSame);
  EXPECT_FALSE(loads.waiting());
  folder.write("init.lua", text("C"));
  EXPECT_EQ(loads.request(t0 + 3s), Request::Stuck);

  ASSERT_TRUE(folder.end_pipe());
  const std::optional<std::uint64_t> stuck = ends.next();
  ASSERT_TRUE(stuck);
  EXPECT_EQ(loads.ended(*stuck, t0 + 10s), std::nullopt) << "a given-up load's result is dropped";
  const std::optional<std::uint64_t> newest = ends.next();
  ASSERT_TRUE(newest);
  const std::optional<ConfigLoad> c = loads.ended(*newest, t0 + 10s);
  ASSERT_TRUE(c);
  EXPECT_EQ(c->config.ui_font, "C");
  EXPECT_FALSE(c->timed_out);
}

// A report that is not the running load's (one already dealt with, or made
// up) changes nothing; the running load's result still comes with its warnings.
TEST(ConfigReloads, OnlyTheRunningLoadsEndCounts) {
  ConfigFolder folder;
  Ends ends;
  ConfigReloads loads(folder.init_lua(), ends.report());
  CapturedWarnings warnings;
  folder.write("init.lua", "return { ui_font = 'A', theme = { bg = 'nope' } }");
  ASSERT_EQ(loads.request(t0), Request::Started);
  const std::optional<std::uint64_t> end = ends.next();
  ASSERT_TRUE(end);
  EXPECT_EQ(loads.ended(*end + 1, t0), std::nullopt);
  EXPECT_TRUE(loads.running());
  EXPECT_EQ(warnings.text(), "") << "warnings are written with the result, on this thread";
  const std::optional<ConfigLoad> a = loads.ended(*end, t0);
  ASSERT_TRUE(a);
  EXPECT_EQ(a->config.ui_font, "A");
  EXPECT_EQ(warnings.text(), "tolvan: bad color for 'bg': \"nope\"\n");
  EXPECT_EQ(loads.ended(*end, t0), std::nullopt);
}

// The start-up's load, stuck past its time: later texts wait for its end, as
// for any load given up on.
TEST(ConfigReloads, AStuckStartupLoadIsTheRunningOne) {
  ConfigFolder folder;
  ASSERT_TRUE(folder.make_pipe());
  folder.write("init.lua", stuck_text("Stuck"));
  // Long enough for the load to reach its read on a slow machine, so the Lua
  // limit (a tenth earlier) does not end it first.
  const PendingConfig startup = PendingConfig::start(folder.init_lua(), 1s);
  ASSERT_TRUE(startup.wait().timed_out);
  Ends ends;
  ConfigReloads loads(folder.init_lua(), ends.report());
  loads.adopt(startup);
  EXPECT_TRUE(loads.running());
  EXPECT_EQ(loads.deadline(), std::nullopt);
  EXPECT_EQ(loads.expire(t0 + 1h), std::nullopt) << "the start-up gave it up already";

  folder.write("init.lua", text("B"));
  EXPECT_EQ(loads.request(t0), Request::Stuck);
  ASSERT_TRUE(folder.end_pipe());
  const std::optional<std::uint64_t> stuck = ends.next();
  ASSERT_TRUE(stuck);
  EXPECT_EQ(loads.ended(*stuck, t0), std::nullopt);
  const std::optional<std::uint64_t> b_end = ends.next();
  ASSERT_TRUE(b_end);
  const std::optional<ConfigLoad> b = loads.ended(*b_end, t0);
  ASSERT_TRUE(b);
  EXPECT_EQ(b->config.ui_font, "B");

  // A start-up load that ended is nothing to wait for.
  ConfigReloads fresh(folder.init_lua(), ends.report());
  fresh.adopt(startup);
  EXPECT_FALSE(fresh.running());
}

TEST(ConfigReloads, WithoutAFileTheDefaultsComeAtOnce) {
  Ends ends;
  ConfigReloads loads(std::nullopt, ends.report());
  EXPECT_EQ(loads.request(t0), Request::Started);
  const std::optional<std::uint64_t> end = ends.next();
  ASSERT_TRUE(end);
  const std::optional<ConfigLoad> got = loads.ended(*end, t0);
  ASSERT_TRUE(got);
  EXPECT_EQ(got->config, Config::defaults());
  EXPECT_EQ(got->error, std::nullopt);
  EXPECT_FALSE(loads.running());
}

// The end is reported after the result is in, on the load's thread, or at once
// to whoever asks after it; the load runs the bytes it read as it started.
TEST(PendingConfig, ReportsItsEndAndRunsTheBytesItRead) {
  ConfigFolder folder;
  ASSERT_TRUE(folder.make_pipe());
  folder.write("init.lua", stuck_text("First"));
  const PendingConfig pending = PendingConfig::start(folder.init_lua());
  EXPECT_EQ(pending.text(), std::optional<std::string>(stuck_text("First")));
  folder.write("init.lua", text("Later"));
  EXPECT_TRUE(pending.running());

  struct Seen {
    std::mutex mutex;
    std::optional<ConfigLoad> load;
  };
  auto seen = std::make_shared<Seen>();
  pending.when_ended([seen, pending] {
    std::lock_guard lock(seen->mutex);
    seen->load = pending.wait();  // in by now: no wait
  });
  ASSERT_TRUE(folder.end_pipe());
  ASSERT_TRUE(testing::poll_until([&] {
    std::lock_guard lock(seen->mutex);
    return seen->load.has_value();
  }));
  {
    std::lock_guard lock(seen->mutex);
    EXPECT_EQ(seen->load->config.ui_font, "First");
  }
  EXPECT_FALSE(pending.running());

  bool told = false;
  pending.when_ended([&] { told = true; });
  EXPECT_TRUE(told) << "told at once after the end";
}

}  // namespace
}  // namespace tolvan
