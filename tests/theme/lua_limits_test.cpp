// Every Lua state the program runs has limits: time (counted over everything
// run in the state), memory, and an os.exit that raises instead of ending the
// process. Theme sources run under them like init.lua.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <expected>
#include <filesystem>
#include <string>

#include "support/capped_child.h"
#include "theme/lua_sandbox.h"
#include "theme/theme_table.h"
#include "theme/warnings.h"

namespace tolvan {
namespace {

using namespace std::chrono_literals;

// Each case is given one limit that must stop it and leaves the other far out of
// reach, so which limit ends a chunk never depends on how fast the build runs
// (a sanitizer build fills memory several times slower).
TEST(LuaLimits, RunawayChunksEndWithAnErrorAndTheStateStaysUsable) {
  // A loop is stopped by the clock; its memory budget is the program's own.
  constexpr LuaLimits kTime{.time = 300ms};
  // Growth is stopped by the budget; the clock would take a minute.
  constexpr LuaLimits kMemory{.time = 60s, .memory = std::size_t{16} << 20};
  struct Case {
    const char* name;
    LuaLimits limits;
    std::string chunk;
    std::string error_starts;
    std::string error_has;
  };
  const Case cases[] = {
      {"endless loop", kTime, "while true do end",
       "runtime error: ", "t.lua ran longer than 300 ms"},
      {"errors caught and retried", kTime,
       "while true do pcall(function() while true do end end) end",
       "runtime error: ", "t.lua ran longer than 300 ms"},
      {"caught by xpcall with a handler that loops", kTime,
       "while true do xpcall(function() while true do end end,"
       " function() while true do end end) end",
       "runtime error: ", "t.lua ran longer than 300 ms"},
      {"endless loop in a coroutine", kTime, "coroutine.wrap(function() while true do end end)()",
       "runtime error: ", "t.lua ran longer than 300 ms"},
      {"a finalizer that would never end", kTime,
       "setmetatable({}, { __gc = function() while true do end end })\ncollectgarbage()",
       "runtime error: ", "__gc metamethods are not allowed"},
      {"os.exit", kTime, "os.exit(0)", "runtime error: ", "os.exit is not allowed"},
      {"one block over the budget", kMemory, "return string.rep('x', 64 << 20)",
       "memory error: ", "not enough memory"},
      {"endless growth", kMemory, "local t = {} while true do t[#t + 1] = {} end",
       "memory error: ", "not enough memory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LuaSandbox env("t.lua", c.limits);
    ASSERT_TRUE(env.ok()) << env.setup_error();
    const auto start = std::chrono::steady_clock::now();
    const std::expected<void, std::string> ran = env.eval_chunk(c.chunk, "t.lua");
    // Far below the slower limit: the limit meant for the case stopped it, and a
    // stopped chunk does not linger.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 30s);
    ASSERT_FALSE(ran.has_value());
    EXPECT_EQ(ran.error().rfind(c.error_starts, 0), 0u) << ran.error();
    EXPECT_NE(ran.error().find(c.error_has), std::string::npos) << ran.error();
    EXPECT_EQ(env.top(), 0);
  }
}

TEST(LuaLimits, ChunksWithinTheLimitsRun) {
  LuaSandbox env("t.lua", LuaLimits{.time = 10s, .memory = std::size_t{16} << 20});
  ASSERT_TRUE(env.ok());
  // Memory freed along the way is given back to the budget: 64 MiB in all,
  // never more than a few at once.
  const auto ran = env.eval_chunk(
      "local n = 0\n"
      "for i = 1, 64 do n = n + #string.rep('x', 1 << 20) end\n"
      "return n",
      "t.lua");
  ASSERT_TRUE(ran.has_value()) << ran.error();
  auto n = env.to_unsigned(-1, "n");
  ASSERT_TRUE(n.has_value());
  EXPECT_EQ(*n, 64u << 20);
}

// Work done inside one C function cannot be stopped by the time limit, so
// such work must not be endless in the first place.
TEST(LuaLimits, RepeatingNothingEndsAtOnce) {
  LuaSandbox env("t.lua", LuaLimits{.time = 10s});
  ASSERT_TRUE(env.ok());
  const auto start = std::chrono::steady_clock::now();
  const auto ran = env.eval_chunk(
      "return #string.rep('', 1e15) + #(''):rep(1e15, '') + #string.rep('ab', 3, '')", "t.lua");
  EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
  ASSERT_TRUE(ran.has_value()) << ran.error();
  auto n = env.to_unsigned(-1, "n");
  ASSERT_TRUE(n.has_value());
  EXPECT_EQ(*n, 6u);
  // Repeating something that many times is refused before any copying.
  const auto big = env.eval_chunk("return string.rep('x', 1e15)", "t.lua");
  EXPECT_FALSE(big.has_value());
  EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
}

// A C call the time limit cannot interrupt ends past the time: the code may
// start nothing after it, not even within the instructions before the next
// look at the clock, and the error names the line the code was on.
TEST(LuaLimits, NothingIsCalledOnceTheTimeIsUp) {
  const std::filesystem::path marker =
      std::filesystem::temp_directory_path() / ("tolvan-limit-" + std::to_string(::getpid()));
  std::filesystem::remove(marker);
  LuaSandbox env("t.lua", LuaLimits{.time = 300ms});
  ASSERT_TRUE(env.ok());
  const auto ran = env.eval_chunk(
      "os.execute('sleep 0.6')\nos.execute('touch " + marker.string() + "')", "t.lua");
  ASSERT_FALSE(ran.has_value());
  EXPECT_EQ(
      ran.error().rfind("runtime error: [string \"t.lua\"]:2: t.lua ran longer than 300 ms", 0), 0u)
      << ran.error();
  EXPECT_FALSE(std::filesystem::exists(marker)) << "a command ran after the time was up";
  std::filesystem::remove(marker);
}

TEST(ThemeSourceLimits, RunawayThemeSourcesFallBackWithAWarning) {
  struct Case {
    const char* name;
    std::string source;
    std::string warning_has;
  };
  const Case cases[] = {
      {"endless loop", "while true do end", "themes/loop.lua ran longer than 2 s"},
      {"os.exit", "os.exit(3)", "os.exit is not allowed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CapturedWarnings warnings;
    const auto start = std::chrono::steady_clock::now();
    const Theme got = theme_from_source("loop", c.source);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 4s);
    EXPECT_EQ(got, Theme::fallback());
    EXPECT_EQ(warnings.text().rfind("tolvan: bundled theme 'loop' failed to parse: ", 0), 0u)
        << warnings.text();
    EXPECT_NE(warnings.text().find(c.warning_has), std::string::npos) << warnings.text();
  }
}

TEST(ThemeSourceLimits, EndlessAllocationStopsAtTheBudget) {
  // Capped at 1 GiB of address space: without a budget of its own the source
  // grows to that cap before Lua reports the memory error.
  const testing::ChildRun run = testing::run_in_capped_child(std::size_t{1} << 30, [] {
    CapturedWarnings warnings;
    const Theme got = theme_from_source(
        "hungry", "local t = {}\nwhile true do t[#t + 1] = string.rep('x', 1 << 24) end");
    if (!(got == Theme::fallback())) return 1;
    // Which limit comes first depends on how fast the machine fills 256 MiB;
    // the peak below shows that memory stayed within the budget either way.
    const std::string text = warnings.text();
    return text.find("memory error: not enough memory") != std::string::npos ||
                   text.find("ran longer than 2 s") != std::string::npos
               ? 0
               : 2;
  });
  ASSERT_TRUE(run.exited);
  EXPECT_EQ(run.status, 0);
  if (testing::kPeakMemoryIsMeaningful) {
    EXPECT_LT(run.peak_resident_kib, 400 * 1024);
  }
}

}  // namespace
}  // namespace tolvan
