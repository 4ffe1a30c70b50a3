// A worker thread that cannot be started ends the program with a diagnostic.
#include "platform/thread_start.h"

#include <gtest/gtest.h>

#include <functional>
#include <system_error>

namespace tolvan {
namespace {

TEST(SpawnDetachedDeathTest, NoThreadEndsTheProgram) {
  // Earlier tests leave detached threads behind; re-executing is safe with them.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const ThreadStarter failing = [](std::function<void()>) {
    throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
  };
  EXPECT_DEATH(spawn_detached_with(failing, [] {}), "failed to spawn thread");
}

}  // namespace
}  // namespace tolvan
