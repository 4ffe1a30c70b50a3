#include "git/runner.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <thread>

#include "git/toplevel.h"
#include "platform/whole_file.h"
#include "support/processes.h"
#include "support/scoped_env.h"
#include "support/scratch_repo.h"
#include "support/stub_git.h"

namespace tolvan {
namespace {

using testing::ScopedEnv;
using testing::ScratchDir;
using testing::ScratchRepo;

std::string trimmed(std::string s) {
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
  return s;
}

// git's workers are detached threads: they may still build command lines while
// the program's exit destroys statics. A child whose threads copy the command
// line's environment and name a file error, without pause, as it exits must end
// cleanly (a sanitizer build ends it with a report otherwise, and any build may
// crash on a list already freed).
TEST(GitCommand, WhatWorkersReadOutlivesTheExit) {
  std::fflush(nullptr);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    constexpr int kThreads = 4;
    static std::atomic<int> started{0};
    for (int i = 0; i < kThreads; ++i) {
      std::thread([] {
        started.fetch_add(1);
        for (;;) {
          const ProcessSpec git = git_command("/", {"status"});
          if (git.env.size() != 3 || git.env[0].first != "GIT_TERMINAL_PROMPT") std::_Exit(3);
          if (make_error_code(WholeFileError::NotRegular).message().empty()) std::_Exit(4);
        }
      }).detach();
    }
    while (started.load() < kThreads) std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(RunGit, ArgumentWithBlanksAndShellCharactersIsOneArgument) {
  ScratchRepo repo;
  const std::string message = "two words; $(touch pwned) `id` | * && 'q' \"dq\" \\";
  repo.write("f", "x");
  repo.git({"add", "f"});
  const GitOutcome out = run_git_checked(repo.path(), {"commit", "-q", "-m", message});
  ASSERT_TRUE(out.ok) << out.message;
  EXPECT_EQ(trimmed(repo.git({"log", "-1", "--format=%B"}).out), message);
  EXPECT_FALSE(std::filesystem::exists(repo.sub("pwned")));
}

TEST(RunGit, MissingGitIsNotStarted) {
  ScratchRepo repo;
  ScratchDir empty;
  ScopedEnv path("PATH", empty.path());
  const GitResult r = run_git(repo.path(), {"status"});
  EXPECT_FALSE(r.ok);
  EXPECT_FALSE(r.started);
  EXPECT_EQ(run_git_checked(repo.path(), {"status"}), (GitOutcome{false, "git not found"}));
}

TEST(RunGit, GitThatCannotStartIsAFailedRunNotMissing) {
  ScratchRepo repo;
  ScratchDir bin;
  ScopedEnv path("PATH", testing::make_unrunnable_git(bin));
  const GitResult r = run_git(repo.path(), {"status"});
  EXPECT_FALSE(r.ok);
  EXPECT_TRUE(r.started);
  const GitOutcome out = run_git_checked(repo.path(), {"status"});
  EXPECT_FALSE(out.ok);
  EXPECT_EQ(out.message.rfind("failed to run git: ", 0), 0u) << out.message;
}

// A failed run keeps git's reason, for a caller that must say why it has nothing.
TEST(RunGit, FailureKeepsGitsMessage) {
  ScratchRepo repo;
  const GitResult r = run_git(repo.path(), {"rev-parse", "--verify", "no-such-ref"});
  EXPECT_FALSE(r.ok);
  EXPECT_TRUE(r.started);
  EXPECT_EQ(r.output, "");
  EXPECT_EQ(r.message, "fatal: Needed a single revision");
}

// Output is kept byte for byte: a name that is not UTF-8 must reach git again
// unchanged (drawing repairs it, not the runner).
TEST(RunGit, KeepsBytesThatAreNotUtf8) {
  ScratchRepo repo;
  repo.commit_file("f",
                   "a\xff"
                   "b\xe2\x82"
                   "c\n",
                   "bytes");
  const GitResult r = run_git(repo.path(), {"show", "HEAD:f"});
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.output,
            "a\xff"
            "b\xe2\x82"
            "c\n");
}

TEST(RunGit, NonZeroExitIsStartedFailureWithoutOutput) {
  ScratchRepo repo;
  const GitResult r = run_git(repo.path(), {"rev-parse", "--verify", "no-such-ref"});
  EXPECT_FALSE(r.ok);
  EXPECT_TRUE(r.started);
  EXPECT_EQ(r.output, "");
}

TEST(RunGit, LargeOutputOnBothPipesFinishes) {
  ScratchRepo repo;
  const GitResult r =
      run_git(repo.path(),
              {"-c", "alias.big=!head -c 1048576 /dev/zero >&2; head -c 1048576 /dev/zero", "big"});
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.output.size(), 1048576u);
}

TEST(RunGit, EnvironmentReachesGit) {
  ScratchRepo repo;
  const GitResult r = run_git(repo.path(), {"-c", "alias.envdump=!env", "envdump"});
  ASSERT_TRUE(r.ok);
  for (const char* line :
       {"GIT_TERMINAL_PROMPT=0\n", "GIT_LITERAL_PATHSPECS=1\n", "GIT_OPTIONAL_LOCKS=0\n"}) {
    EXPECT_NE(r.output.find(line), std::string::npos) << line;
  }
}

TEST(RunGit, PathspecsAreLiteral) {
  // Without literal pathspecs "*" would match every file, and ":!x" would be an
  // exclusion.
  ScratchRepo repo;
  repo.write("*", "star");
  repo.write(":!x", "magic");
  repo.write("other", "o");
  const GitResult star = run_git(repo.path(), {"ls-files", "-o", "--", "*"});
  EXPECT_EQ(star.output, "*\n");
  const GitResult magic = run_git(repo.path(), {"ls-files", "-o", "--", ":!x"});
  EXPECT_EQ(magic.output, ":!x\n");
}

struct CheckedCase {
  const char* name;
  std::string script;  // run as a git alias ("!" + script), so git starts it
  bool ok;
  std::string message;
};

void PrintTo(const CheckedCase& c, std::ostream* os) { *os << c.name; }

class RunGitChecked : public ::testing::TestWithParam<CheckedCase> {};

TEST_P(RunGitChecked, MessageIsTheRightLine) {
  ScratchRepo repo;
  const CheckedCase& c = GetParam();
  const GitOutcome out = run_git_checked(repo.path(), {"-c", "alias.t=!" + c.script, "t"});
  EXPECT_EQ(out.ok, c.ok);
  EXPECT_EQ(out.message, c.message);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RunGitChecked,
    ::testing::Values(
        CheckedCase{"crlf_removed", "printf 'word\\r\\n'", true, "word"},
        CheckedCase{"blanks_kept_first_blank_line_skipped", "printf ' \\t\\n  word  \\nnext\\n'",
                    true, "  word  "},
        // A lone CR ends a line as it does where the message is drawn: one row.
        CheckedCase{"lone_cr_ends_a_line", "printf ' \\ra\\rb\\n'", true, "a"},
        CheckedCase{"error_line_after_a_cr", "printf 'remote: 50%%\\rerror: why\\n' >&2; exit 1",
                    false, "error: why"},
        CheckedCase{"unicode_blank_line_skipped", "printf '\\342\\200\\203\\nx'", true, "x"},
        CheckedCase{"only_blank_lines", "printf '\\n  \\n\\t\\n'", true, ""},
        CheckedCase{"no_output", "true", true, ""},
        CheckedCase{"no_output_failure", "false", false, ""},
        CheckedCase{"stderr_ignored_on_success", "echo note >&2", true, ""},
        CheckedCase{"error_line_wins_over_stdout", "echo out; echo 'fatal: broke' >&2; exit 2",
                    false, "fatal: broke"},
        // The line that says what went wrong, not the first line git printed.
        CheckedCase{"error_line_after_others",
                    "printf 'To remote\\n ! [rejected] main\\nerror: failed to push\\nhint: x\\n' "
                    ">&2; exit 1",
                    false, "error: failed to push"},
        CheckedCase{"first_stderr_line_without_error_prefix",
                    "printf '\\nhint: a\\nhint: b\\n' >&2; exit 1", false, "hint: a"},
        // Without a line on standard error, git's summary: the last line it printed.
        CheckedCase{"last_stdout_line_when_stderr_blank",
                    "echo ' ' >&2; printf 'first\\n\\nsummary \\n \\n'; exit 1", false, "summary "},
        CheckedCase{"stdout_error_line_is_not_special", "printf 'error: early\\nlast\\n'; exit 1",
                    false, "last"},
        CheckedCase{"error_line_on_stderr_wins_over_stdout_summary",
                    "echo summary; printf 'hint: h\\nerror: why\\n' >&2; exit 1", false,
                    "error: why"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RunGitChecked, RejectedPushReportsTheErrorLine) {
  ScratchRepo bare(true);
  ScratchRepo a = ScratchRepo::clone_of(bare.path());
  a.commit_file("f", "1", "first");
  a.git({"push", "-q", "origin", "main"});
  ScratchRepo b = ScratchRepo::clone_of(bare.path());
  b.commit_file("f", "2", "from b");
  b.git({"push", "-q", "origin", "main"});
  a.commit_file("f", "3", "from a");
  const GitOutcome out = run_git_checked(a.path(), {"push", "origin", "main"});
  EXPECT_FALSE(out.ok);
  EXPECT_EQ(out.message.rfind("error: failed to push some refs to", 0), 0u) << out.message;
}

// Nothing staged: git writes only to standard output, its branch first and the
// reason last.
TEST(RunGitChecked, CommitWithNothingStagedSaysWhy) {
  ScratchRepo repo;
  repo.commit_file("f", "1", "first");
  repo.write("f", "2");
  const GitOutcome out = run_git_checked(repo.path(), {"commit", "-m", "nothing staged"});
  EXPECT_FALSE(out.ok);
  EXPECT_EQ(out.message.rfind("no changes added to commit", 0), 0u) << out.message;
}

TEST(FindToplevel, SubfolderAndOutside) {
  ScratchRepo repo;
  repo.write("deep/er/f", "x");
  EXPECT_EQ(find_toplevel(repo.sub("deep/er"), PathStyle::Posix), repo.path());
  std::string windows = repo.path();
  for (char& c : windows) {
    if (c == '/') c = '\\';
  }
  EXPECT_EQ(find_toplevel(repo.sub("deep/er"), PathStyle::Windows), windows);

  ScratchDir outside;
  EXPECT_EQ(find_toplevel(outside.str()), std::nullopt);
  EXPECT_EQ(find_toplevel(outside.str() + "/missing"), std::nullopt);
}

TEST(FindToplevel, PosixFolderNameEndingInABlankIsKept) {
  // Two sibling repositories whose names differ only by a trailing blank: the
  // top folder of the one must not name the other.
  ScratchDir parent;
  for (const char* name : {"repo", "repo "}) {
    ASSERT_TRUE(run_git_checked(parent.str(), {"init", "-q", std::string(name)}).ok);
  }
  std::filesystem::create_directories(parent.str() + "/repo /sub");
  EXPECT_EQ(find_toplevel(parent.str() + "/repo /sub", PathStyle::Posix), parent.str() + "/repo ");
  EXPECT_EQ(find_toplevel(parent.str() + "/repo", PathStyle::Posix), parent.str() + "/repo");
}

// git prints the top folder as its bytes; they are the folder's name, so they
// are kept as they are, never made valid UTF-8.
TEST(FindToplevel, PosixFolderNameThatIsNotUtf8IsKept) {
  ScratchDir parent;
  const std::string top = parent.str() + "/bad\xFFname";
  ASSERT_TRUE(run_git_checked(parent.str(), {"init", "-q", top}).ok);
  std::filesystem::create_directories(top + "/sub\xC3\x28");
  EXPECT_EQ(find_toplevel(top + "/sub\xC3\x28", PathStyle::Posix), top);
}

TEST(DiffPath, Arguments) {
  EXPECT_EQ(diff_path_args("a b", false),
            (std::vector<std::string>{"diff", "--no-color", "--no-ext-diff", "--", "a b"}));
  EXPECT_EQ(
      diff_path_args("-x", true),
      (std::vector<std::string>{"diff", "--no-color", "--no-ext-diff", "--cached", "--", "-x"}));
}

// What git's answer about a folder's repository becomes: a git that did not
// answer in time says so and never passes for "in no repository".
TEST(FindToplevel, AGitWithoutAnAnswerIsNoAnswerAboutTheFolder) {
  ScratchRepo repo;
  repo.commit_file("f", "a\n", "base");
  struct Case {
    const char* name;
    std::string script;  // run as git for "rev-parse"; empty: the real git
    bool on_path;        // false: no git on PATH at all
    TopLevel want;
  };
  const Case cases[] = {
      {"answered", "", true, repo.path()},
      {"git refused", "echo 'fatal: not a git repository' >&2; exit 128", true, std::nullopt},
      {"git not found", "", false, std::nullopt},
      {"hung", "sleep 30", true, std::unexpected(std::string(kGitTookTooLong))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir bin;
    std::optional<ScopedEnv> path;
    if (!c.on_path) {
      path.emplace("PATH", bin.path());
    } else if (!c.script.empty()) {
      path.emplace(
          "PATH", testing::path_with_first(testing::make_stub_git(bin, {{"rev-parse", c.script}})));
    }
    EXPECT_EQ(find_toplevel(repo.path(), PathStyle::Posix, std::chrono::milliseconds(400)), c.want);
  }
}

}  // namespace
}  // namespace tolvan

namespace tolvan {
namespace {

using testing::ScratchDir;
using testing::ScratchRepo;

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

TEST(DiffPath, ReadsAtMostTheCapOfABigDiff) {
  ScratchRepo repo;
  // One line of 50 MB of two-byte characters, and 12 MiB of short lines.
  std::string wide;
  wide.reserve(50u * 1024 * 1024);
  while (wide.size() < 50u * 1024 * 1024) wide += "\xc3\xa9";
  repo.write("one_line.txt", wide);
  std::string lines;
  for (int i = 0; lines.size() < 12u * 1024 * 1024; ++i)
    lines += "line " + std::to_string(i) + "\n";
  repo.write("many_lines.txt", lines);
  repo.git({"add", "one_line.txt", "many_lines.txt"});

  // The diff pane's own read: its cap, no time limit.
  const auto diff = [&](const std::string& path) {
    return run_git(repo.path(), diff_path_args(path, true), {std::nullopt, kMaxDiffBytes});
  };
  const auto start = std::chrono::steady_clock::now();
  const GitResult one = diff("one_line.txt");
  EXPECT_TRUE(one.ok);
  EXPECT_TRUE(one.cut);
  EXPECT_FALSE(one.timed_out);
  EXPECT_LE(one.output.size(), kMaxDiffBytes);
  EXPECT_GE(one.output.size(), kMaxDiffBytes - 1);
  EXPECT_TRUE(one.output.ends_with("\xc3\xa9")) << "no half character at the cut";
  EXPECT_EQ(one.output.find("\xef\xbf\xbd"), std::string::npos);
  const GitResult many = diff("many_lines.txt");
  EXPECT_TRUE(many.cut);
  EXPECT_EQ(many.output.size(), kMaxDiffBytes);
  EXPECT_LT(seconds_since(start), 10.0);

  repo.write("small.txt", "x\n");
  repo.git({"add", "small.txt"});
  const GitResult small = diff("small.txt");
  EXPECT_FALSE(small.cut);
  EXPECT_NE(small.output.find("+x\n"), std::string::npos);
}

// Installs an executable hook of the repository's.
void install_hook(const ScratchRepo& repo, const std::string& name, const std::string& body) {
  const std::string file = repo.sub(".git/hooks/" + name);
  std::ofstream(file) << "#!/bin/sh\n" << body << "\n";
  std::filesystem::permissions(file, std::filesystem::perms::owner_all);
}

// A git that gives no answer of its own says what stopped it, and never passes
// for git refusing: a caller tells "not a repository" from "git crashed" by it.
TEST(RunGit, AGitWithoutAnAnswerSaysWhatStoppedIt) {
  struct Case {
    const char* name;
    std::string script;  // run as git for "status"
    std::optional<std::chrono::milliseconds> limit;
    std::string message;
    bool answered;
    int signal;
    bool timed_out;
    bool checked_too;  // also run as an operation (which has no time limit)
  };
  const Case cases[] = {
      {"ended_by_a_signal",
       "kill -SEGV $$",
       {},
       "git was ended by signal 11",
       false,
       11,
       false,
       true},
      {"past_the_output_cap",
       "head -c 70000000 /dev/zero",
       {},
       "git wrote more than 64 MiB",
       false,
       0,
       false,
       true},
      {"past_the_time_limit", "sleep 30", std::chrono::milliseconds(300),
       "git status took too long", false, 0, true, false},
      {"refused",
       "echo 'fatal: not a git repository' >&2; exit 128",
       {},
       "fatal: not a git repository",
       true,
       0,
       false,
       true},
  };
  ScratchRepo repo;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir bin;
    ScopedEnv path("PATH",
                   testing::path_with_first(testing::make_stub_git(bin, {{"status", c.script}})));
    const GitResult r = run_git(repo.path(), {"status"}, {c.limit});
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.started);
    EXPECT_EQ(r.message, c.message);
    EXPECT_EQ(r.answered, c.answered);
    EXPECT_EQ(r.refused(), c.answered);
    EXPECT_EQ(r.signal, c.signal);
    EXPECT_EQ(r.timed_out, c.timed_out);
    EXPECT_TRUE(r.output.empty());
    if (c.checked_too) {
      EXPECT_EQ(run_git_checked(repo.path(), {"status"}), (GitOutcome{false, c.message}));
    }
  }
}

TEST(RunGit, OutputUpToTheCapIsAnAnswer) {
  ScratchRepo repo;
  ScratchDir bin;
  ScopedEnv path(
      "PATH", testing::path_with_first(testing::make_stub_git(
                  bin, {{"status", "head -c " + std::to_string(kMaxGitOutput) + " /dev/zero"}})));
  const GitResult r = run_git(repo.path(), {"status"});
  ASSERT_TRUE(r.ok) << r.message;
  EXPECT_EQ(r.output.size(), kMaxGitOutput);
  EXPECT_FALSE(r.cut);
}

// A hook may print any amount to standard error: git's reason is still found in
// what is kept of it, first or last.
TEST(RunGitChecked, AHooksReasonIsFoundInWhatIsKeptOfMoreOutput) {
  struct Case {
    const char* name;
    std::string hook;
    std::string message;
  };
  const std::string noise = "yes 'hook output line' | head -n 200000 >&2; ";  // 3.4 MB
  const Case cases[] = {
      {"noise_then_the_reason", noise + "echo 'error: refused by the hook' >&2; exit 1",
       "error: refused by the hook"},
      {"the_reason_then_noise", "echo 'error: said first' >&2; " + noise + "exit 1",
       "error: said first"},
      {"one_endless_line_then_the_reason",
       "head -c 3000000 /dev/zero | tr '\\0' x >&2; echo >&2; echo 'fatal: at the end' >&2; exit 1",
       "fatal: at the end"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchRepo repo;
    repo.write("f", "x\n");
    repo.git({"add", "f"});
    install_hook(repo, "pre-commit", c.hook);
    EXPECT_EQ(run_git_checked(repo.path(), {"commit", "-q", "-m", "one"}),
              (GitOutcome{false, c.message}));
    EXPECT_FALSE(repo.try_git({"rev-parse", "-q", "--verify", "HEAD"}).exit_code == 0);
  }
}

// A post-checkout hook that prints 800 MB: the checkout succeeds and costs about
// the kept megabyte, not the output. Measured in a process of its own.
TEST(RunGitCheckedDeathTest, AHookPrintingHundredsOfMegabytesCostsLittleMemory) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const auto body = [] {
    ScratchRepo repo;
    repo.commit_file("f", "x\n", "one");
    install_hook(repo, "post-checkout", "yes 'hook output line' | head -n 47000000 >&2");
    const long before = testing::peak_memory_kib();
    const GitOutcome out = run_git_checked(repo.path(), {"checkout", "-q", "-b", "other"});
    const long grown = testing::peak_memory_kib() - before;
    std::fprintf(stderr, "peak grew by %ld KiB\n", grown);
    if (before <= 0 || grown >= 32 * 1024) std::_Exit(2);
    if (!out.ok) std::_Exit(3);
    std::_Exit(0);
  };
  EXPECT_EXIT(body(), ::testing::ExitedWithCode(0), "peak grew by");
}

}  // namespace
}  // namespace tolvan
