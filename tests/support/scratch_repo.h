#pragma once
// Scratch git repositories for tests: a fresh folder per repository, removed
// afterwards. Each git the fixture runs gets the tests' git environment
// (git_environment.h) passed to it, with dates that advance by one minute per
// run, so a date-ordered log is the same on every run.
#include <string>
#include <vector>

#include "platform/process.h"
#include "support/scratch_dir.h"

namespace tolvan::testing {

class ScratchRepo {
 public:
  // A new repository on branch "main"; `bare` makes a bare one.
  explicit ScratchRepo(bool bare = false);
  // A clone of `origin` (a path).
  static ScratchRepo clone_of(const std::string& origin);

  const std::string& path() const { return path_; }
  std::string sub(const std::string& rel) const { return path() + "/" + rel; }

  // Runs git in the repository; a non-zero exit fails the current test.
  ProcessResult git(const std::vector<std::string>& args) const;
  // Runs git and returns the result whatever the exit code.
  ProcessResult try_git(const std::vector<std::string>& args) const;
  // Runs git with its author and committer dates at `date` (git's date forms,
  // "1600000000 +0000"), where every other run takes the next of this run's
  // dates; a non-zero exit fails the current test.
  ProcessResult git_at(const std::string& date, const std::vector<std::string>& args) const;

  void write(const std::string& rel, const std::string& content) const;
  // Writes the file, stages it and commits it; returns the new commit's short hash.
  std::string commit_file(const std::string& rel, const std::string& content,
                          const std::string& message) const;
  std::string head_short() const;

 private:
  struct NoInit {};
  explicit ScratchRepo(NoInit);
  ProcessResult git_dated(const std::string& date, const std::vector<std::string>& args) const;
  ScratchDir dir_;
  std::string path_;
};

}  // namespace tolvan::testing
