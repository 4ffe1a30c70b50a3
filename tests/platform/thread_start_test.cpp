// A worker thread that cannot be started ends the program with a diagnostic, or
// comes back to a caller that can go on without it.
#include "platform/thread_start.h"

#include <gtest/gtest.h>

#include <functional>
#include <system_error>

namespace tolvan {
namespace {

const ThreadStarter kFailing = [](std::function<void()>) {
  throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
};
const ThreadStarter kInline = [](std::function<void()> body) { body(); };

TEST(SpawnDetachedDeathTest, NoThreadEndsTheProgram) {
  // Earlier tests leave detached threads behind; re-executing is safe with them.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(spawn_detached_with(
                   kFailing, [] {}, ThreadFailure::EndProgram),
               "failed to spawn thread");
}

TEST(SpawnDetached, ReportedFailureComesBackAndTheBodyNeverRuns) {
  struct Case {
    const char* name;
    const ThreadStarter& start;
    ThreadFailure policy;
    bool started;
  };
  const Case cases[] = {
      {"no thread, reported", kFailing, ThreadFailure::Report, false},
      {"a thread, reported", kInline, ThreadFailure::Report, true},
      {"a thread, ending the program", kInline, ThreadFailure::EndProgram, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bool ran = false;
    const std::expected<void, std::string> result = spawn_detached_with(
        c.start, [&ran] { ran = true; }, c.policy);
    EXPECT_EQ(result.has_value(), c.started);
    EXPECT_EQ(ran, c.started);
    if (!c.started) {
      EXPECT_EQ(result.error(), "failed to spawn thread");
    }
  }
}

}  // namespace
}  // namespace tolvan
