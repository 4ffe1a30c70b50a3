// init.lua on a thread of its own: whoever waits for it waits at most its limit,
// also when the load is stuck inside one C call that the Lua time limit cannot
// interrupt, and a load that ends after its waiters went on changes nothing.
#include "config/pending_config.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "config_fixture.h"
#include "platform/thread_start.h"
#include "support/poll_until.h"
#include "theme/warnings.h"

namespace tolvan {
namespace {

using namespace std::chrono_literals;
using testing::ConfigFolder;
using Clock = std::chrono::steady_clock;

std::string took_too_long_line(const ConfigFolder& folder) {
  return "tolvan: config error in " + folder.init_lua().string() +
         ": took longer than 2 s; using defaults\n";
}

// A command for init.lua that sleeps 30 s: it notes its process id, so the
// test can end it, and holds none of the test's output pipes.
std::string sleep_30_command() {
  return "local sleep_30 = 'echo $$ > \"' .. config_dir .. '/pid\"; "
         "exec sleep 30 </dev/null >/dev/null 2>&1'\n";
}

void end_sleep(const ConfigFolder& folder) {
  std::ifstream in(folder.dir() / "pid");
  pid_t pid = 0;
  if (in >> pid && pid > 0) ::kill(pid, SIGTERM);
}

// Each of these stays inside one C function for far longer than the limit: the
// count hook never runs while it does.
TEST(PendingConfig, ACallThatDoesNotReturnGivesTheDefaultsAtTheLimit) {
  struct Case {
    const char* name;
    std::string init;
  };
  const std::vector<Case> cases = {
      // Backtracks for minutes over 200 characters.
      {"backtracking pattern search",
       "local found = string.find(('a'):rep(200), ('a*'):rep(25) .. 'b')\n"
       "return { cursor_blink = false }"},
      {"os.execute", "os.execute(sleep_30)\nreturn { cursor_blink = false }"},
      {"io.popen", "local out = io.popen(sleep_30):read('a')\nreturn { cursor_blink = false }"},
      // Opening a FIFO nobody writes to waits for a writer.
      {"reading a pipe nobody writes",
       "local f = io.open(config_dir .. '/pipe')\nreturn { cursor_blink = f:read('a') == '' }"},
  };
  // Side by side, so the table costs the limit once.
  std::vector<std::unique_ptr<ConfigFolder>> folders;
  std::vector<PendingConfig> loads;
  const Clock::time_point start = Clock::now();
  for (const Case& c : cases) {
    folders.push_back(std::make_unique<ConfigFolder>());
    ASSERT_EQ(::mkfifo((folders.back()->dir() / "pipe").c_str(), 0600), 0);
    folders.back()->write("init.lua", sleep_30_command() + c.init);
    loads.push_back(PendingConfig::start(folders.back()->init_lua()));
  }
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    CapturedWarnings warnings;
    const ConfigLoad got = loads[i].wait_and_report();
    const auto waited = Clock::now() - start;
    EXPECT_GE(waited, 1900ms);
    EXPECT_LT(waited, 2500ms);
    EXPECT_TRUE(got.timed_out);
    EXPECT_EQ(got.error, std::optional<std::string>("took longer than 2 s; using defaults"));
    EXPECT_EQ(got.config, Config::defaults());
    EXPECT_EQ(warnings.text(), took_too_long_line(*folders[i]));
    // Told once, however many wait.
    loads[i].wait_and_report();
    EXPECT_EQ(warnings.lines().size(), 1u);
  }
  // Lets the stuck loads end: the reader of the pipe gets its end, the commands
  // are stopped.
  for (const auto& folder : folders) {
    const int fd = ::open((folder->dir() / "pipe").c_str(), O_WRONLY | O_NONBLOCK);
    if (fd >= 0) ::close(fd);
    end_sleep(*folder);
  }
}

// Loads that end in time are what every waiter gets, their warnings written by
// the waiter that reports them; Lua code stopped by its own time limit still
// says where it was.
TEST(PendingConfig, ALoadThatEndsInTimeIsTheLoad) {
  struct Case {
    const char* name;
    std::string init;
    std::optional<bool> cursor_blink;
    std::string error_has;     // empty: no error
    std::string warnings_has;  // empty: no warnings
  };
  const std::vector<Case> cases = {
      {"a table", "return { cursor_blink = false }", false, "", ""},
      {"a bad colour is a warning", "return { cursor_blink = false, theme = { bg = 'nope' } }",
       false, "", "tolvan: bad color for 'bg': \"nope\"\n"},
      {"a Lua error", "return { ui_font = {} }", std::nullopt, "error converting Lua table",
       "tolvan: config error in "},
      {"an endless Lua loop", "local n = 0\nwhile true do n = n + 1 end", std::nullopt,
       "[string \"init.lua\"]:2: init.lua ran longer than 2 s", "init.lua ran longer than 2 s"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ConfigFolder folder;
    folder.write("init.lua", c.init);
    CapturedWarnings warnings;
    const Clock::time_point start = Clock::now();
    const PendingConfig pending = PendingConfig::start(folder.init_lua());
    const ConfigLoad quiet = pending.wait();
    EXPECT_LT(Clock::now() - start, 2000ms);
    EXPECT_TRUE(warnings.lines().empty()) << "only the reporting wait writes";
    const ConfigLoad got = pending.wait_and_report();
    EXPECT_FALSE(got.timed_out);
    EXPECT_EQ(got.config, quiet.config);
    EXPECT_EQ(got.config.cursor_blink, c.cursor_blink);
    if (c.error_has.empty()) {
      EXPECT_EQ(got.error, std::nullopt);
    } else {
      ASSERT_TRUE(got.error.has_value());
      EXPECT_NE(got.error->find(c.error_has), std::string::npos) << *got.error;
    }
    if (c.warnings_has.empty())
      EXPECT_EQ(warnings.text(), "");
    else
      EXPECT_NE(warnings.text().find(c.warnings_has), std::string::npos) << warnings.text();
  }
}

// The load ends a little after its waiters gave up on it: a later waiter (the
// window after the early refresh) still gets the same answer, and what the
// late load wrote and read is dropped.
TEST(PendingConfig, ALoadThatEndsLateIsDropped) {
  ConfigFolder folder;
  const std::filesystem::path done = folder.dir() / "done";
  // A bad colour and a table after the sleep; the sleep's end is marked in a file.
  folder.write("init.lua",
               "os.execute('{ sleep 2.5; touch \"' .. config_dir .. '/done\"; } >/dev/null 2>&1')\n"
               "return { cursor_blink = false, theme = { bg = 'nope' } }");
  CapturedWarnings warnings;
  const PendingConfig pending = PendingConfig::start(folder.init_lua());
  EXPECT_TRUE(pending.wait().timed_out);
  ASSERT_TRUE(testing::poll_until([&] { return std::filesystem::exists(done); }, 5s));
  // The load's own end, well after the command's: nothing outside the load's
  // thread can see it.
  std::this_thread::sleep_for(300ms);

  const ConfigLoad got = pending.wait_and_report();
  EXPECT_TRUE(got.timed_out);
  EXPECT_EQ(got.config, Config::defaults());
  EXPECT_EQ(warnings.text(), took_too_long_line(folder));
}

TEST(PendingConfig, WithoutAFileTheDefaultsAreThereAtOnce) {
  CapturedWarnings warnings;
  const ConfigLoad got = PendingConfig::start(std::nullopt).wait_and_report();
  EXPECT_EQ(got.config, Config::defaults());
  EXPECT_EQ(got.error, std::nullopt);
  EXPECT_FALSE(got.timed_out);
  EXPECT_EQ(warnings.text(), "");
}

// No thread for the load: the defaults at once, told like a load that fell back
// to them, and whoever waits for its end hears of it at once.
TEST(PendingConfig, WithoutAThreadTheDefaultsAreThereAtOnceWithTheError) {
  ConfigFolder folder;
  folder.write("init.lua", "return { cursor_blink = false }");
  CapturedWarnings warnings;
  fail_next_thread_starts();
  const PendingConfig pending = PendingConfig::start(folder.init_lua());
  EXPECT_FALSE(pending.running());
  bool ended = false;
  pending.when_ended([&ended] { ended = true; });
  EXPECT_TRUE(ended);
  const ConfigLoad got = pending.wait_and_report();
  EXPECT_EQ(got.config, Config::defaults());
  EXPECT_EQ(got.error, "failed to spawn thread; using defaults");
  EXPECT_FALSE(got.timed_out) << "nothing waits for a load that never runs";
  EXPECT_EQ(warnings.text(), "tolvan: config error in " + folder.init_lua().string() +
                                 ": failed to spawn thread; using defaults\n");
}

}  // namespace
}  // namespace tolvan
