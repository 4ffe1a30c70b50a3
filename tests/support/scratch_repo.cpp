/*
 * Runs git inside a folder owned by a ScratchDir, with the tests' git environment and a clock that
 * always moves forward. Every run goes through git_dated, which adds -C with the folder, passes
 * the git variables except those ending in _DATE, and then sets the author and committer dates.
 * try_git draws the next date from a counter shared by every repository in the process. git and
 * git_at report a failed start or a non-zero exit as a failure of the current test.
 */
#include "support/scratch_repo.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>

#include "support/files.h"
#include "support/git_environment.h"

namespace tolvan::testing {
namespace {

// The counter is shared by all repositories and threads; the atomic post-increment gives each run
// its own minute.
std::atomic<int> commit_minute{0};

std::string next_date() {
  const int m = commit_minute++;
  char buf[64];
  // Run number m becomes hour (m / 60) % 24 and minute m % 60, so m = 61 gives 01:01. After 1440
  // runs the times wrap around and repeat.
  std::snprintf(buf, sizeof buf, "2024-01-01T%02d:%02d:00Z", (m / 60) % 24, m % 60);
  return buf;
}

std::string join(const std::vector<std::string>& args) {
  std::string s;
  for (const auto& a : args) s += " " + a;
  return s;
}

}  // namespace

// dir_ is declared before path_, so the folder exists before path_ copies its string.
ScratchRepo::ScratchRepo(NoInit) : path_(dir_.str()) {}

ScratchRepo::ScratchRepo(bool bare) : ScratchRepo(NoInit{}) {
  std::vector<std::string> args = {"init", "-q", "-b", "main"};
  if (bare) args.push_back("--bare");
  git(args);
}

ScratchRepo ScratchRepo::clone_of(const std::string& origin) {
  ScratchRepo repo{NoInit{}};
  // The clone target is "." because the -C that git_dated adds already places git in the empty
  // scratch folder.
  repo.git({"clone", "-q", origin, "."});
  return repo;
}

ProcessResult ScratchRepo::try_git(const std::vector<std::string>& args) const {
  return git_dated(next_date(), args);
}

ProcessResult ScratchRepo::git_at(const std::string& date,
                                  const std::vector<std::string>& args) const {
  ProcessResult r = git_dated(date, args);
  if (!r.started || r.exit_code != 0) {
    ADD_FAILURE() << "git" << join(args) << " failed: " << r.error << r.err;
  }
  return r;
}

ProcessResult ScratchRepo::git_dated(const std::string& date,
                                     const std::vector<std::string>& args) const {
  ProcessSpec launch;
  launch.program = "git";
  launch.args = {"-C", path()};
  launch.args.insert(launch.args.end(), args.begin(), args.end());
  // The variables that point git elsewhere cannot be unset for one child; the
  // test program runs without them (test_main.cpp). The dates are this run's.
  for (const auto& [name, value] : git_test_environment())
    if (value && !name.ends_with("_DATE")) launch.env.emplace_back(name, *value);
  launch.env.emplace_back("GIT_AUTHOR_DATE", date);
  launch.env.emplace_back("GIT_COMMITTER_DATE", date);
  return run_process(launch);
}

ProcessResult ScratchRepo::git(const std::vector<std::string>& args) const {
  ProcessResult r = try_git(args);
  if (!r.started || r.exit_code != 0) {
    ADD_FAILURE() << "git" << join(args) << " failed: " << r.error << r.err;
  }
  return r;
}

void ScratchRepo::write(const std::string& rel, const std::string& content) const {
  write_file(dir_.path() / rel, content);
}

std::string ScratchRepo::commit_file(const std::string& rel, const std::string& content,
                                     const std::string& message) const {
  write(rel, content);
  git({"add", "--", rel});
  git({"commit", "-q", "-m", message});
  return head_short();
}

std::string ScratchRepo::head_short() const {
  std::string out = git({"rev-parse", "--short", "HEAD"}).out;
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

}  // namespace tolvan::testing
