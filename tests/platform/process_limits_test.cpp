// Runs that must end although the child or its descendants would not: a grandchild
// holding the pipes, a time limit, an output cap and cancellation at exit.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "platform/process.h"

namespace tolvan {
namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

double seconds_since(steady_clock::time_point start) {
  return std::chrono::duration<double>(steady_clock::now() - start).count();
}

// Whether a process is still alive (a zombie waiting for its reaper is not).
bool alive(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string pid_field, name, state;
  if (!(stat >> pid_field >> name >> state)) return false;
  return state != "Z" && state != "X";
}

bool dies_within(pid_t pid, milliseconds limit) {
  const auto end = steady_clock::now() + limit;
  while (alive(pid)) {
    if (steady_clock::now() > end) return false;
    std::this_thread::sleep_for(milliseconds(20));
  }
  return true;
}

struct ScratchFile {
  std::string path = "/tmp/tolvan-process-limits-" + std::to_string(::getpid()) + "-" +
                     std::to_string(steady_clock::now().time_since_epoch().count());
  ~ScratchFile() { ::unlink(path.c_str()); }
  pid_t read_pid() const {
    std::ifstream in(path);
    pid_t pid = 0;
    in >> pid;
    return pid;
  }
};

TEST(RunProcessLimits, EndsWhenTheChildExitsWhileAGrandchildHoldsThePipes) {
  // The backgrounded sleep inherits standard output and error and keeps them
  // open for 20 s after the shell has exited.
  ScratchFile pid_file;
  const auto start = steady_clock::now();
  const ProcessResult r =
      run_process({"sh", {"-c", "sleep 20 & echo $! > " + pid_file.path + "; echo done"}, {}});
  const double took = seconds_since(start);
  ASSERT_TRUE(r.started) << r.error;
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, "done\n");
  EXPECT_FALSE(r.timed_out);
  // At most the drain time after the exit, with room for a slow machine.
  EXPECT_LT(took, 3.0);
  EXPECT_GE(took, 0.9) << "the pipes are drained for a while after the exit";
  if (const pid_t sleeper = pid_file.read_pid(); sleeper > 0) ::kill(sleeper, SIGKILL);
}

TEST(RunProcessLimits, OutputAGrandchildWritesJustAfterTheExitIsKept) {
  const ProcessResult r = run_process({"sh", {"-c", "(sleep 0.2; echo late) & echo early"}, {}});
  ASSERT_TRUE(r.started) << r.error;
  EXPECT_EQ(r.out, "early\nlate\n");
}

TEST(RunProcessLimits, TimeLimitKillsTheWholeProcessGroup) {
  ScratchFile pid_file;
  ProcessSpec launch{
      "sh", {"-c", "sleep 30 & echo $! > " + pid_file.path + "; echo started; sleep 30"}, {}};
  launch.time_limit = milliseconds(300);
  const auto start = steady_clock::now();
  const ProcessResult r = run_process(launch);
  const double took = seconds_since(start);
  ASSERT_TRUE(r.started) << r.error;
  EXPECT_TRUE(r.timed_out);
  EXPECT_NE(r.exit_code, 0);
  EXPECT_EQ(r.out, "started\n");
  EXPECT_LT(took, 2.0);
  const pid_t grandchild = pid_file.read_pid();
  ASSERT_GT(grandchild, 0);
  EXPECT_TRUE(dies_within(grandchild, milliseconds(2000))) << "grandchild " << grandchild;
  if (alive(grandchild)) ::kill(grandchild, SIGKILL);
}

TEST(RunProcessLimits, AChildWithinItsTimeLimitIsNotTouched) {
  ProcessSpec launch{"sh", {"-c", "sleep 0.1; echo ok"}, {}};
  launch.time_limit = milliseconds(5000);
  const ProcessResult r = run_process(launch);
  ASSERT_TRUE(r.started) << r.error;
  EXPECT_FALSE(r.timed_out);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, "ok\n");
}

TEST(RunProcessLimits, OutputPastTheCapIsNotReadAndTheChildIsKilled) {
  struct Case {
    const char* script;
    std::size_t cap;
    bool cut;
    std::size_t kept;
  };
  const Case cases[] = {
      {"while :; do echo 0123456789abcdef; done", 100000, true, 100000},  // never ends by itself
      {"head -c 5000 /dev/zero", 5000, false, 5000},                      // exactly the cap
      {"head -c 5001 /dev/zero", 5000, true, 5000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    ProcessSpec launch{"sh", {"-c", c.script}, {}};
    launch.max_output = c.cap;
    const auto start = steady_clock::now();
    const ProcessResult r = run_process(launch);
    ASSERT_TRUE(r.started) << r.error;
    EXPECT_EQ(r.output_cut, c.cut);
    EXPECT_EQ(r.out.size(), c.kept);
    if (!c.cut) {
      EXPECT_EQ(r.exit_code, 0);
    }
    EXPECT_LT(seconds_since(start), 3.0);
  }
}

// Cancellation cannot be undone, so it runs in a child process of its own.
TEST(RunProcessLimitsDeathTest, CancelKillsCancellableRunsAndLeavesOthers) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const auto body = [] {
    ProcessSpec query{"sleep", {"30"}, {}};
    query.cancellable = true;
    ProcessResult cancelled;
    std::thread waiting([&] { cancelled = run_process(query); });
    std::this_thread::sleep_for(milliseconds(200));
    const auto start = steady_clock::now();
    cancel_running_processes();
    waiting.join();
    if (!cancelled.started || !cancelled.cancelled || cancelled.exit_code == 0) std::_Exit(2);
    if (seconds_since(start) > 2.0) std::_Exit(3);
    // A query started afterwards is cancelled at once; an operation is not.
    const ProcessResult late = run_process(query);
    if (!late.cancelled) std::_Exit(4);
    ProcessSpec operation{"sh", {"-c", "sleep 0.2; echo written"}, {}};
    const ProcessResult op = run_process(operation);
    if (op.cancelled || op.exit_code != 0 || op.out != "written\n") std::_Exit(5);
    std::_Exit(0);
  };
  EXPECT_EXIT(body(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace tolvan
