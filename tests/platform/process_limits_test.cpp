// Runs that must end although the child or its descendants would not: a grandchild
// holding the pipes, a time limit, an output cap and cancellation at exit.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "platform/process.h"
#include "support/poll_until.h"
#include "support/processes.h"
#include "support/scratch_dir.h"

namespace tolvan {
namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

double seconds_since(steady_clock::time_point start) {
  return std::chrono::duration<double>(steady_clock::now() - start).count();
}

bool dies_within(pid_t pid, milliseconds limit) {
  return testing::poll_until([&] { return !testing::is_running(pid); }, limit, milliseconds(20));
}

// A file in a scratch folder, for a child to write its own child's id to.
struct ScratchFile {
  testing::ScratchDir dir;
  std::string path = (dir.path() / "pid").string();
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
  if (testing::is_running(grandchild)) ::kill(grandchild, SIGKILL);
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

TEST(RunProcessLimits, ErrorKeepsItsFirstAndLastPartAndNeverAFragmentAsALine) {
  // Each case writes `head`, `middle` and `tail` to standard error with a limit
  // of twice the head's size, so exactly the middle falls out of the kept part.
  struct Case {
    const char* name;
    std::string head, middle, tail;
    std::string kept;
  };
  const std::string noise = [] {
    std::string n;
    for (int i = 0; i < 2000; ++i) n += "hook output line\n";
    return n;
  }();
  const Case cases[] = {
      {"whole_lines_on_both_sides", "fatal: first\n" + std::string(18, 'a') + "\n", noise,
       std::string(19, 'b') + "\nerror: last\n",
       "fatal: first\n" + std::string(18, 'a') + "\n" + std::string(19, 'b') + "\nerror: last\n"},
      // The last part begins inside a line: that fragment is no line of its own,
      // and the first part's cut line ends where the gap begins.
      {"a_line_cut_at_both_ends", "start\n" + std::string(26, 'q'), std::string(5000, 'q'),
       "fatal: not a line start\nend one\n", "start\n" + std::string(26, 'q') + "\nend one\n"},
      {"no_line_end_after_the_gap", "fatal: first\n" + std::string(18, 'a') + "\n",
       noise + std::string(5000, 'z'), std::string(32, 'z'),
       "fatal: first\n" + std::string(18, 'a') + "\n"},
      {"short_enough_to_keep_whole", "fatal: all\n", "", "of it\n", "fatal: all\nof it\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchFile stream;
    std::ofstream(stream.path, std::ios::binary) << c.head << c.middle << c.tail;
    ProcessSpec launch{"sh", {"-c", "cat '" + stream.path + "' >&2"}, {}};
    launch.max_error = c.middle.empty() ? 1024 : 2 * c.head.size();
    ASSERT_EQ(c.middle.empty() || c.tail.size() == c.head.size(), true);
    const ProcessResult r = run_process(launch);
    ASSERT_TRUE(r.started) << r.error;
    EXPECT_EQ(r.err, c.kept);
    EXPECT_EQ(r.err_dropped > 0, !c.middle.empty());
  }
}

// A child (a hook, say) that prints a gigabyte to standard error: what is kept,
// and so the memory taken, stays at the limit. Measured in a process of its own.
TEST(RunProcessLimitsDeathTest, AGigabyteOfErrorCostsNoMoreThanTheKeptPart) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const auto body = [] {
    const long before = testing::peak_memory_kib();
    ProcessSpec launch{"sh",
                       {"-c",
                        "echo 'first line' >&2; yes 'hook output line' | head -n 63161283 >&2; "
                        "echo 'fatal: the last line' >&2"},
                       {}};
    launch.max_error = 1024 * 1024;
    const ProcessResult r = run_process(launch);
    const long grown = testing::peak_memory_kib() - before;
    std::fprintf(stderr, "peak grew by %ld KiB\n", grown);
    if (before <= 0 || grown >= 32 * 1024) std::_Exit(2);
    if (!r.started || r.exit_code != 0) std::_Exit(3);
    if (r.err.size() > 1024 * 1024 + 1) std::_Exit(4);
    if (r.err.rfind("first line\nhook output line\n", 0) != 0) std::_Exit(5);
    if (!r.err.ends_with("hook output line\nfatal: the last line\n")) std::_Exit(6);
    if (r.err_dropped < 1000000000u) std::_Exit(7);
    std::_Exit(0);
  };
  EXPECT_EXIT(body(), ::testing::ExitedWithCode(0), "peak grew by");
}

TEST(RunProcessLimits, ASignalThatEndedTheChildIsNamed) {
  struct Case {
    const char* script;
    int signal;
    int exit_code;
  };
  const Case cases[] = {
      {"kill -SEGV $$", SIGSEGV, 128 + SIGSEGV},
      {"kill -KILL $$", SIGKILL, 128 + SIGKILL},
      {"exit 139", 0, 139},  // the same number, but the child's own exit
      {"exit 0", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    const ProcessResult r = run_process({"sh", {"-c", c.script}, {}});
    ASSERT_TRUE(r.started) << r.error;
    EXPECT_EQ(r.signal, c.signal);
    EXPECT_EQ(r.exit_code, c.exit_code);
  }
}

// A gentle stop sends SIGTERM first, so a program cleans up (git removes its
// lock files), and SIGKILL only when the group is still there after the grace.
TEST(RunProcessLimits, AGentleStopTerminatesFirstAndKillsAfterTheGrace) {
  struct Case {
    const char* name;
    std::string script;
    bool cleaned;
    int signal;
    double at_least, below;  // seconds the run takes
  };
  const Case cases[] = {
      {"cleans_up_and_exits", "trap 'echo cleaned >&2; exit 1' TERM; sleep 30 & wait", true, 0, 0.1,
       1.5},
      // SIGTERM ignored (the ignoring is inherited by sleep too): SIGKILL after
      // the grace.
      {"ignores_the_request", "trap '' TERM; sleep 30", false, SIGKILL, 0.65, 2.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProcessSpec launch{"sh", {"-c", c.script}, {}};
    launch.time_limit = milliseconds(200);
    launch.stop_grace = milliseconds(500);
    const auto start = steady_clock::now();
    const ProcessResult r = run_process(launch);
    const double took = seconds_since(start);
    ASSERT_TRUE(r.started) << r.error;
    EXPECT_TRUE(r.timed_out);
    EXPECT_EQ(r.err == "cleaned\n", c.cleaned) << r.err;
    EXPECT_EQ(r.signal, c.signal);
    EXPECT_NE(r.exit_code, 0);
    EXPECT_GE(took, c.at_least);
    EXPECT_LT(took, c.below);
  }
}

// The program's end cannot be undone, so it runs in a process of its own.
TEST(RunProcessLimitsDeathTest, TheEndStopsEveryRunMarkedForItWithItsGroup) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const auto body = [] {
    ScratchFile grandchild_file, stubborn_ready;
    // A run with a child of its own (a hook's), one that ignores SIGTERM, and a
    // program started for the user, which is not ours to end.
    ProcessSpec hook{"sh", {"-c", "sleep 30 & echo $! > " + grandchild_file.path + "; wait"}, {}};
    hook.end_at_exit = true;
    ProcessSpec stubborn{
        "sh", {"-c", "trap '' TERM; echo $$ > " + stubborn_ready.path + "; sleep 30"}, {}};
    stubborn.end_at_exit = true;
    ProcessSpec users{"sh", {"-c", "sleep 0.5; echo written"}, {}};
    ProcessResult hook_result, stubborn_result, users_result;
    std::thread a([&] { hook_result = run_process(hook); });
    std::thread b([&] { stubborn_result = run_process(stubborn); });
    std::thread c([&] { users_result = run_process(users); });
    // The hook's child runs and the stubborn one ignores SIGTERM from here on.
    testing::poll_until(
        [&] { return grandchild_file.read_pid() > 0 && stubborn_ready.read_pid() > 0; });
    const pid_t grandchild = grandchild_file.read_pid();
    if (grandchild <= 0) std::_Exit(2);
    const auto start = steady_clock::now();
    terminate_running_processes();
    a.join();
    if (!hook_result.cancelled || hook_result.signal != SIGTERM) std::_Exit(3);
    if (seconds_since(start) > 1.0) std::_Exit(4);
    if (!dies_within(grandchild, milliseconds(1000))) std::_Exit(5);
    // The one that ignores SIGTERM lives until the deadline, then gets SIGKILL.
    kill_remaining_processes(start + milliseconds(600));
    const double waited = seconds_since(start);
    b.join();
    if (stubborn_result.signal != SIGKILL || !stubborn_result.cancelled) std::_Exit(6);
    if (waited < 0.55 || waited > 1.5) std::_Exit(7);
    c.join();
    if (users_result.cancelled || users_result.exit_code != 0 || users_result.out != "written\n")
      std::_Exit(8);
    // A run started from now on is stopped at once, and the wait for its group
    // ends as soon as the group has.
    const auto late_start = steady_clock::now();
    const ProcessResult late = run_process(hook);
    if (!late.cancelled || seconds_since(late_start) > 1.0) std::_Exit(9);
    const auto wait_start = steady_clock::now();
    kill_remaining_processes(wait_start + milliseconds(2000));
    if (seconds_since(wait_start) > 0.5) std::_Exit(10);
    std::_Exit(0);
  };
  EXPECT_EXIT(body(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace tolvan
