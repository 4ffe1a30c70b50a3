// init.lua runs on the UI thread: code that never ends, ends the process or
// allocates without end must come back as an ordinary Lua error with the
// defaults, within the time limit, and the program must still be there.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "config/load_config.h"
#include "config_fixture.h"
#include "support/capped_child.h"
#include "theme/warnings.h"

namespace tolvan {
namespace {

using testing::ConfigFolder;

TEST(LoadConfigLimits, RunawayCodeEndsAsALuaError) {
  struct Case {
    const char* name;
    std::string text;
    std::string error_has;
  };
  const Case cases[] = {
      {"endless loop", "while true do end", "init.lua ran longer than 2 s"},
      {"endless loop in a key's __index",
       "return setmetatable({}, { __index = function() while true do end end })",
       "init.lua ran longer than 2 s"},
      {"os.exit", "os.exit(3)", "os.exit is not allowed"},
      {"os.exit through require", "require('os').exit(true, true)", "os.exit is not allowed"},
      {"os.exit inside pcall, then a table",
       "local ok = pcall(os.exit, 0)\nreturn { cursor_blink = ok }", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ConfigFolder folder;
    CapturedWarnings warnings;
    const auto start = std::chrono::steady_clock::now();
    const ConfigLoad got = folder.load(c.text);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_LT(took, std::chrono::seconds(4));
    if (c.error_has.empty()) {
      // The error was caught by the code itself: the load goes on.
      EXPECT_FALSE(got.error.has_value());
      EXPECT_EQ(got.config.cursor_blink, std::optional<bool>(false));
      continue;
    }
    ASSERT_TRUE(got.error.has_value());
    EXPECT_NE(got.error->find(c.error_has), std::string::npos) << *got.error;
    EXPECT_EQ(got.error->rfind("runtime error: ", 0), 0u) << *got.error;
    EXPECT_EQ(got.config, Config::defaults());
    EXPECT_NE(warnings.text().find("tolvan: config error in "), std::string::npos);
  }
}

TEST(LoadConfigLimits, EndlessAllocationStopsAtTheBudget) {
  const std::string texts[] = {
      // Many live blocks, each well under the budget.
      "local t = {}\nwhile true do t[#t + 1] = string.rep('x', 1 << 24) end",
      // One block far over it.
      "return { ui_font = string.rep('x', 1 << 30) }",
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    ConfigFolder folder;
    folder.write("init.lua", text);
    // The child's address space is capped at 1 GiB, so without a budget of its
    // own the load grows to that cap before Lua reports the memory error.
    const testing::ChildRun run = testing::run_in_capped_child(std::size_t{1} << 30, [&] {
      CapturedWarnings warnings;
      const ConfigLoad got = load_config_file(folder.init_lua());
      // Which limit comes first depends on how fast the machine fills 256 MiB;
      // the peak below shows that memory stayed within the budget either way.
      if (!got.error || (got.error->rfind("memory error: ", 0) != 0 &&
                         got.error->find("ran longer than 2 s") == std::string::npos))
        return 1;
      return got.config == Config::defaults() ? 0 : 2;
    });
    ASSERT_TRUE(run.exited);
    EXPECT_EQ(run.status, 0);
    // 256 MiB of Lua memory plus the test program itself.
    if (testing::kPeakMemoryIsMeaningful) {
      EXPECT_LT(run.peak_resident_kib, 400 * 1024);
    }
  }
}

}  // namespace
}  // namespace tolvan
