#include "platform/process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "support/scoped_env.h"
#include "support/scratch_dir.h"

namespace tolvan {
namespace {

ProcessResult sh(const std::string& script) { return run_process({"sh", {"-c", script}, {}}); }

TEST(RunProcess, ArgumentsArriveWhole) {
  const std::vector<std::string> args = {"two words", "a;b|c&&d", "$(echo x) `y` *", "'\"\\",
                                         "",          "-n",       "line\nfeed"};
  std::vector<std::string> printf_args = {"<%s>\n"};
  printf_args.insert(printf_args.end(), args.begin(), args.end());
  const ProcessResult r = run_process({"printf", printf_args, {}});
  ASSERT_TRUE(r.started) << r.error;
  std::string expected;
  for (const auto& a : args) expected += "<" + a + ">\n";
  EXPECT_EQ(r.out, expected);
  EXPECT_EQ(r.exit_code, 0);
}

struct ExitCase {
  const char* name;
  std::string script;
  int exit_code;
  std::string out;
  std::string err;
};

void PrintTo(const ExitCase& c, std::ostream* os) { *os << c.name; }

class RunProcessExit : public ::testing::TestWithParam<ExitCase> {};

TEST_P(RunProcessExit, CollectsStatusAndBothOutputs) {
  const ExitCase& c = GetParam();
  const ProcessResult r = sh(c.script);
  ASSERT_TRUE(r.started) << r.error;
  EXPECT_EQ(r.exit_code, c.exit_code);
  EXPECT_EQ(r.out, c.out);
  EXPECT_EQ(r.err, c.err);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RunProcessExit,
    ::testing::Values(ExitCase{"success", "echo out; echo err >&2", 0, "out\n", "err\n"},
                      ExitCase{"exit_code", "printf x; exit 3", 3, "x", ""},
                      // A signal is a failure, never exit code 0.
                      ExitCase{"killed_by_signal", "kill -9 $$", 128 + 9, "", ""},
                      // Standard input is the null device: a read ends at once.
                      ExitCase{"stdin_is_null", "cat; echo done", 0, "done\n", ""},
                      // Binary output is kept byte for byte.
                      ExitCase{"binary", "printf 'a\\000\\377b'", 0,
                               std::string("a\0\xff"
                                           "b",
                                           4),
                               ""}),
    [](const auto& info) { return std::string(info.param.name); });

// A child that fills one pipe while we would be waiting on the other must not
// deadlock; both orders, 1 MiB each.
class RunProcessLargeOutput : public ::testing::TestWithParam<const char*> {};

TEST_P(RunProcessLargeOutput, ReadsBothPipesTogether) {
  const ProcessResult r = sh(GetParam());
  ASSERT_TRUE(r.started) << r.error;
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out.size(), 1048576u);
  EXPECT_EQ(r.err.size(), 1048576u);
}

INSTANTIATE_TEST_SUITE_P(
    Orders, RunProcessLargeOutput,
    ::testing::Values("head -c 1048576 /dev/zero >&2; head -c 1048576 /dev/zero",
                      "head -c 1048576 /dev/zero; head -c 1048576 /dev/zero >&2"));

TEST(RunProcess, MissingProgramIsNotFound) {
  const ProcessResult r = run_process({"tolvan-no-such-program-here", {}, {}});
  EXPECT_FALSE(r.started);
  EXPECT_TRUE(r.not_found);
  EXPECT_FALSE(r.error.empty());
}

TEST(RunProcess, NonExecutableFileIsAStartFailureButNotMissing) {
  testing::ScratchDir dir;
  const std::string file = (dir.path() / "plain").string();
  const int fd = ::open(file.c_str(), O_CREAT | O_WRONLY, 0644);
  ASSERT_GE(fd, 0);
  ::close(fd);
  const ProcessResult r = run_process({file, {}, {}});
  EXPECT_FALSE(r.started);
  EXPECT_FALSE(r.not_found);
}

TEST(RunProcess, EnvironmentIsInheritedPlusGiven) {
  ProcessResult r;
  {
    const testing::ScopedEnv inherited(std::vector<testing::EnvChange>{
        {"TOLVAN_PROCESS_TEST_INHERITED", "kept"}, {"TOLVAN_PROCESS_TEST_REPLACED", "old"}});
    r = run_process(
        {"sh",
         {"-c",
          "echo \"$TOLVAN_PROCESS_TEST_INHERITED $TOLVAN_PROCESS_TEST_REPLACED "
          "$TOLVAN_PROCESS_TEST_ADDED\"; env | grep -c '^TOLVAN_PROCESS_TEST_REPLACED='"},
         {{"TOLVAN_PROCESS_TEST_REPLACED", "new"}, {"TOLVAN_PROCESS_TEST_ADDED", "a b"}}});
  }
  ASSERT_TRUE(r.started) << r.error;
  EXPECT_EQ(r.out, "kept new a b\n1\n");
}

TEST(RunProcess, ChildGetsNoOtherDescriptorsAndANewSession) {
  // A descriptor without close-on-exec, as another part of the program might
  // hold, must not reach the child.
  const int leaked = ::open("/dev/null", O_RDONLY);
  ASSERT_GE(leaked, 3);
  // No pipeline in the script: while the shell sets one up it briefly holds the
  // pipe's descriptors itself, which a listing of its descriptors could catch.
  const ProcessResult r = sh("ls /proc/$$/fd; echo --; echo $$; cut -d' ' -f6 /proc/$$/stat");
  ::close(leaked);
  ASSERT_TRUE(r.started) << r.error;
  std::vector<std::string> lines;
  std::istringstream in(r.out);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  const auto marker = std::find(lines.begin(), lines.end(), "--");
  ASSERT_NE(marker, lines.end()) << r.out;
  EXPECT_EQ(std::vector<std::string>(lines.begin(), marker),
            (std::vector<std::string>{"0", "1", "2"}))
      << "descriptors open in the child";
  // The child leads its own session (session id = its pid).
  ASSERT_EQ(lines.end() - marker, 3) << r.out;
  EXPECT_EQ(marker[1], marker[2]);
}

}  // namespace
}  // namespace tolvan
