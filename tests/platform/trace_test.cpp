// The start-up trace reads its environment once per process, so each case runs
// in a forked child that sets the variable before the first mark.
#include "platform/trace.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace tolvan {
namespace {

namespace fs = std::filesystem;

// Runs `body` in a child process; its return value is the child's exit status.
int in_child(const std::function<int()>& body) {
  // The child leaves with _exit, which skips atexit handlers and stdio flushing, so it neither
  // repeats output the parent had buffered nor runs the test framework's shutdown.
  const pid_t pid = ::fork();
  if (pid == 0) ::_exit(body());
  int status = 0;
  ::waitpid(pid, &status, 0);
  // A child killed by a signal yields -1, which matches no expected status, so the test fails.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::vector<std::string> lines_of(const fs::path& path) {
  std::ifstream in(path);
  std::vector<std::string> out;
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

fs::path scratch_file(const char* name) {
  // The file name carries the test process's pid so parallel runs do not share a file, and any
  // file left over from an earlier run is removed first.
  fs::path path = fs::temp_directory_path() / (std::string(name) + std::to_string(::getpid()));
  fs::remove(path);
  return path;
}

TEST(Trace, OffWithoutTheVariableAndWritesNothing) {
  const fs::path path = scratch_file("tolvan_trace_off_");
  const int status = in_child([&] {
    ::unsetenv("TOLVAN_TRACE");
    trace_mark("start");
    trace_mark_once("first_frame");
    // Exit status 0 means the trace stayed off; in the next test the sense is reversed.
    return trace_enabled() ? 1 : 0;
  });
  EXPECT_EQ(status, 0);
  EXPECT_FALSE(fs::exists(path));
}

TEST(Trace, WritesEachMarkWithItsTimeAndAOnceMarkOnlyOnce) {
  const fs::path path = scratch_file("tolvan_trace_on_");
  const int status = in_child([&] {
    ::setenv("TOLVAN_TRACE", path.c_str(), 1);
    trace_mark("start");
    trace_mark_once("first_frame");
    trace_mark_once("first_frame");
    trace_mark("start");
    return trace_enabled() ? 0 : 1;
  });
  ASSERT_EQ(status, 0);
  const std::vector<std::string> lines = lines_of(path);
  // Two start marks plus one first_frame: the repeated trace_mark_once adds no line.
  ASSERT_EQ(lines.size(), 3u);
  std::vector<std::string> names;
  // Each line must parse as a name followed by three integers; previous starts at 0, so the first
  // time must also be non-negative.
  long long previous = 0;
  for (const std::string& line : lines) {
    std::istringstream in(line);
    std::string name;
    long long ns = -1, self = -1, children = -1;
    in >> name >> ns >> self >> children;
    ASSERT_FALSE(in.fail()) << line;
    EXPECT_GE(ns, previous) << "marks come in time order";
    EXPECT_GE(self, 0);
    EXPECT_GE(children, 0);
    previous = ns;
    names.push_back(name);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"start", "first_frame", "start"}));
  fs::remove(path);
}

}  // namespace
}  // namespace tolvan
