#pragma once
// Scratch git repositories for tests: a fresh temporary folder per repository,
// removed afterwards. Every git run in the test process (the fixture's own and the
// code's under test) sees no system or global configuration, a fixed author and
// dates that advance by one minute per fixture commit.
#include <string>
#include <utility>
#include <vector>

#include "platform/process.h"

namespace tolvan::testing {

// Sets the process-wide git environment once; called by every fixture.
void use_test_git_environment();

class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  ScratchDir(ScratchDir&& other) noexcept : path_(std::exchange(other.path_, {})) {}
  ScratchDir& operator=(ScratchDir&&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

class ScratchRepo {
 public:
  // A new repository on branch "main"; `bare` makes a bare one.
  explicit ScratchRepo(bool bare = false);
  // A clone of `origin` (a path).
  static ScratchRepo clone_of(const std::string& origin);

  const std::string& path() const { return dir_.path(); }
  std::string sub(const std::string& rel) const { return path() + "/" + rel; }

  // Runs git in the repository; a non-zero exit fails the current test.
  ProcessResult git(const std::vector<std::string>& args) const;
  // Runs git and returns the result whatever the exit code.
  ProcessResult try_git(const std::vector<std::string>& args) const;

  void write(const std::string& rel, const std::string& content) const;
  // Writes the file, stages it and commits it; returns the new commit's short hash.
  std::string commit_file(const std::string& rel, const std::string& content,
                          const std::string& message) const;
  std::string head_short() const;

 private:
  struct NoInit {};
  explicit ScratchRepo(NoInit) {}
  ScratchDir dir_;
};

// A folder holding a file named "git" that is not executable: git is found on
// PATH but cannot be started.
std::string make_unrunnable_git(const ScratchDir& dir);

// A folder holding a "git" that runs the real git, except that for the given
// subcommands ("log", "diff") it sleeps for good instead (as the git process
// itself, so killing that process ends it), as "sleep <seconds>" so a test can
// tell its own hung gits by that number. Put the folder first on PATH.
std::string make_hanging_git(const ScratchDir& dir, const std::vector<std::string>& hang_on,
                             int seconds = 100000);

// A folder holding a "git" that runs a shell text of the test's own for the
// subcommands it names ("*" names every one; the first match counts) and the real
// git for the others. The text runs in the git process itself (its "$@" are git's
// arguments), so a "kill -SEGV $$" there is git ended by a signal. Put the folder
// first on PATH.
std::string make_stub_git(const ScratchDir& dir,
                          const std::vector<std::pair<std::string, std::string>>& scripts);

// PATH with `folder` put first.
std::string path_with_first(const std::string& folder);

// Sets PATH for the lifetime of the object (to a folder without git, say).
class ScopedPath {
 public:
  explicit ScopedPath(const std::string& value);
  ~ScopedPath();
  ScopedPath(const ScopedPath&) = delete;
  ScopedPath& operator=(const ScopedPath&) = delete;

 private:
  std::string saved_;
  bool had_ = false;
};

}  // namespace tolvan::testing
