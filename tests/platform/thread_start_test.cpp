// A worker thread that cannot be started comes back to its caller as an error,
// never ending the program; the test hook fails exactly the starts it is asked to.
#include "platform/thread_start.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <system_error>

#include "support/poll_until.h"

namespace tolvan {
namespace {

const ThreadStarter kFailing = [](std::function<void()>) {
  throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
};
const ThreadStarter kInline = [](std::function<void()> body) { body(); };

TEST(SpawnDetached, FailureComesBackAndTheBodyNeverRuns) {
  struct Case {
    const char* name;
    const ThreadStarter& start;
    bool started;
  };
  const Case cases[] = {
      {"no thread", kFailing, false},
      {"a thread", kInline, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bool ran = false;
    const std::expected<void, std::string> result =
        spawn_detached_with(c.start, [&ran] { ran = true; });
    EXPECT_EQ(result.has_value(), c.started);
    EXPECT_EQ(ran, c.started);
    if (!c.started) {
      EXPECT_EQ(result.error(), "failed to spawn thread");
    }
  }
}

TEST(SpawnDetached, TheHookFailsTheNextStartsOnly) {
  fail_next_thread_starts(2);
  // Shared with the thread, which may end after this test.
  const auto ran = std::make_shared<std::atomic<int>>(0);
  const auto count = [ran] { ++*ran; };
  EXPECT_FALSE(spawn_detached(count));
  EXPECT_FALSE(spawn_detached(count));
  ASSERT_TRUE(spawn_detached(count));
  EXPECT_TRUE(testing::poll_until([&] { return ran->load() == 1; }));
  EXPECT_EQ(ran->load(), 1);
}

}  // namespace
}  // namespace tolvan
