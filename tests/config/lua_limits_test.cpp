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

// Lua does not check binary chunks: a crafted one reads and writes memory at
// will and ends the program (a changed register number in a dumped function is
// enough). Configuration is text, so every way code loads code takes text only,
// and each still loads text as Lua does.
TEST(LoadConfigLimits, BinaryChunksAreRefusedWhereverCodeIsLoaded) {
  // `dump` is a dumped function that returns "ran", also written as bin.lua
  // beside init.lua; text.lua is the same function as text.
  const std::string prelude =
      "local dump = string.dump(function() return 'ran' end)\n"
      "local f = assert(io.open(config_dir .. '/bin.lua', 'wb'))\n"
      "f:write(dump) f:close()\n"
      "local bin = config_dir .. '/bin.lua'\n"
      "local text = config_dir .. '/text.lua'\n"
      "local function run(f, err) if f then return f() end return err end\n";
  struct Case {
    const char* name;
    std::string code;  // gives the text that becomes ui_font
    std::string want_has;
  };
  const Case cases[] = {
      {"load", "return run(load(dump))", "binary chunk"},
      {"load asking for binary", "return run(load(dump, '=x', 'b'))", "binary chunk"},
      {"load with an environment", "return run(load(dump, '=x', 'bt', {}))", "binary chunk"},
      {"load from a reader",
       "local d = dump\nreturn run(load(function() local r = d; d = nil; return r end))",
       "binary chunk"},
      {"loadfile", "return run(loadfile(bin))", "binary chunk"},
      {"dofile", "return select(2, pcall(dofile, bin))", "binary chunk"},
      {"require", "return select(2, pcall(require, 'bin'))", "binary chunk"},
      {"load of text with an environment", "return load('return x', '=x', 't', { x = 'ran' })()",
       "ran"},
      {"load of text sees the globals", "x = 'ran'\nreturn load('return x')()", "ran"},
      {"load of text with a nil environment",
       "x = 'ran'\nreturn select(2, pcall(load('return x', '=x', 't', nil)))", "_ENV"},
      {"loadfile of text", "return run(loadfile(text))", "ran"},
      {"dofile of text", "return dofile(text)", "ran"},
      {"require of text", "return require('text')", "ran"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ConfigFolder folder;
    folder.write("text.lua", "return 'ran'");
    CapturedWarnings warnings;
    const ConfigLoad got = folder.load(prelude + "local function result()\n" + c.code +
                                       "\nend\nreturn { ui_font = tostring(result()) }");
    ASSERT_FALSE(got.error.has_value()) << *got.error;
    ASSERT_TRUE(got.config.ui_font.has_value());
    EXPECT_NE(got.config.ui_font->find(c.want_has), std::string::npos) << *got.config.ui_font;
    if (c.want_has != "ran") {
      EXPECT_NE(*got.config.ui_font, "ran");
    }
  }
}

}  // namespace
}  // namespace tolvan
