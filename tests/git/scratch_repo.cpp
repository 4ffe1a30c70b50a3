/*
 * Creates throwaway git repositories and fake git programs for tests. use_test_git_environment
 * fixes the process environment once, before any fixture runs git. ScratchDir owns a canonical
 * temporary folder and deletes it on destruction. ScratchRepo runs git inside that folder through
 * run_process, giving each run a fresh date from one counter shared by all repositories. The
 * make_*_git helpers write a shell script named git into a folder that the test puts first on
 * PATH, for example through ScopedPath, which restores the previous PATH when it goes out of
 * scope.
 */
#include "scratch_repo.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <atomic>
#include <filesystem>
#include <fstream>

namespace tolvan::testing {
namespace {

// Shared by every repository and thread; each try_git call takes the next minute, so the dates of
// successive runs always increase until the count wraps after 1440 runs.
std::atomic<int> commit_minute{0};

std::string format_date() {
  const int m = commit_minute++;
  char buf[64];
  // Example: m = 75 gives "2024-01-01T01:15:00Z".
  std::snprintf(buf, sizeof buf, "2024-01-01T%02d:%02d:00Z", (m / 60) % 24, m % 60);
  return buf;
}

// Puts a space before every argument, so "git" + join({"add", "f"}) reads "git add f".
std::string join(const std::vector<std::string>& args) {
  std::string s;
  for (const auto& a : args) s += " " + a;
  return s;
}

}  // namespace

void use_test_git_environment() {
  // A function-local static initializer runs once even when several threads call this at the same
  // time.
  static const bool done = [] {
    ::setenv("GIT_CONFIG_NOSYSTEM", "1", 1);
    ::setenv("GIT_CONFIG_GLOBAL", "/dev/null", 1);
    ::setenv("GIT_AUTHOR_NAME", "Test Author", 1);
    ::setenv("GIT_AUTHOR_EMAIL", "author@example.com", 1);
    ::setenv("GIT_COMMITTER_NAME", "Test Committer", 1);
    ::setenv("GIT_COMMITTER_EMAIL", "committer@example.com", 1);
    ::setenv("GIT_AUTHOR_DATE", "2024-01-01T00:00:00Z", 1);
    ::setenv("GIT_COMMITTER_DATE", "2024-01-01T00:00:00Z", 1);
    // Local submodules are cloned over the file protocol, off by default.
    ::setenv("GIT_CONFIG_COUNT", "2", 1);
    ::setenv("GIT_CONFIG_KEY_0", "protocol.file.allow", 1);
    ::setenv("GIT_CONFIG_VALUE_0", "always", 1);
    ::setenv("GIT_CONFIG_KEY_1", "init.defaultBranch", 1);
    ::setenv("GIT_CONFIG_VALUE_1", "main", 1);
    ::unsetenv("GIT_DIR");
    ::unsetenv("GIT_WORK_TREE");
    ::unsetenv("GIT_INDEX_FILE");
    return true;
  }();
  (void)done;
}

ScratchDir::ScratchDir() {
  use_test_git_environment();
  // mkdtemp fills in the XXXXXX of tmpl in place, so tmpl then holds the created folder's name.
  std::string tmpl = (std::filesystem::temp_directory_path() / "tolvan-git-XXXXXX").string();
  if (::mkdtemp(tmpl.data()) == nullptr) {
    ADD_FAILURE() << "mkdtemp failed";
  }
  // Resolved, so paths git prints compare equal to ours.
  path_ = std::filesystem::canonical(tmpl).string();
}

ScratchDir::~ScratchDir() {
  // Empty only after a move, because the move constructor exchanges the path with an empty string.
  if (path_.empty()) return;  // moved from
  // The error_code form reports failures instead of throwing, so a destructor never throws from
  // here.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

ScratchRepo::ScratchRepo(bool bare) {
  std::vector<std::string> args = {"init", "-q", "-b", "main"};
  if (bare) args.push_back("--bare");
  git(args);
}

ScratchRepo ScratchRepo::clone_of(const std::string& origin) {
  // Skips git init so that cloning into "." finds an empty folder.
  ScratchRepo repo{NoInit{}};
  repo.git({"clone", "-q", origin, "."});
  return repo;
}

ProcessResult ScratchRepo::try_git(const std::vector<std::string>& args) const {
  ProcessSpec launch;
  launch.program = "git";
  // -C makes git work in the repository whatever the test's current directory is.
  launch.args = {"-C", path()};
  launch.args.insert(launch.args.end(), args.begin(), args.end());
  const std::string date = format_date();
  launch.env = {{"GIT_AUTHOR_DATE", date}, {"GIT_COMMITTER_DATE", date}};
  return run_process(launch);
}

ProcessResult ScratchRepo::git(const std::vector<std::string>& args) const {
  ProcessResult r = try_git(args);
  // A git that never started counts as a failure just like a non-zero exit.
  if (!r.started || r.exit_code != 0) {
    ADD_FAILURE() << "git" << join(args) << " failed: " << r.error << r.err;
  }
  return r;
}

void ScratchRepo::write(const std::string& rel, const std::string& content) const {
  const std::filesystem::path file = std::filesystem::path(path()) / rel;
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << content;
}

std::string ScratchRepo::commit_file(const std::string& rel, const std::string& content,
                                     const std::string& message) const {
  write(rel, content);
  // The "--" makes git read rel as a path even when it starts with a dash.
  git({"add", "--", rel});
  git({"commit", "-q", "-m", message});
  // head_short runs git again, so it also advances the date counter.
  return head_short();
}

std::string ScratchRepo::head_short() const {
  std::string out = git({"rev-parse", "--short", "HEAD"}).out;
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

std::string make_unrunnable_git(const ScratchDir& dir) {
  const std::string file = dir.path() + "/git";
  std::ofstream(file) << "#!/bin/sh\necho should not run\n";
  // Setting only owner read and write removes every execute bit, so trying to start this file
  // fails.
  std::filesystem::permissions(
      file, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  return dir.path();
}

std::string make_hanging_git(const ScratchDir& dir, const std::vector<std::string>& hang_on,
                             int seconds) {
  // Resolves the real git before the test changes PATH; the script runs that absolute path and so
  // never calls itself.
  const ProcessResult which = run_process({"sh", {"-c", "command -v git"}, {}});
  std::string real = which.out;
  while (!real.empty() && (real.back() == '\n' || real.back() == '\r')) real.pop_back();
  EXPECT_FALSE(real.empty()) << "no git on PATH";
  std::string list;
  for (const auto& sub : hang_on) list += " " + sub;
  const std::string file = dir.path() + "/git";
  // The subcommand is the first argument that is neither an option nor the value
  // of -C or -c.
  std::ofstream(file) << "#!/bin/sh\n"
                      << "sub=\nskip=0\n"
                      << "for a in \"$@\"; do\n"
                      << "  if [ $skip = 1 ]; then skip=0; continue; fi\n"
                      << "  case \"$a\" in -C|-c) skip=1 ;; -*) ;; *) sub=$a; break ;; esac\n"
                      << "done\n"
                      << "case \"" << list << " \" in *\" $sub \"*) exec sleep " << seconds
                      << " ;; esac\n"
                      << "exec '" << real << "' \"$@\"\n";
  // owner_all includes the owner's execute bit, so the script can be started as git.
  std::filesystem::permissions(file, std::filesystem::perms::owner_all);
  return dir.path();
}

std::string make_stub_git(const ScratchDir& dir,
                          const std::vector<std::pair<std::string, std::string>>& scripts) {
  const ProcessResult which = run_process({"sh", {"-c", "command -v git"}, {}});
  std::string real = which.out;
  while (!real.empty() && (real.back() == '\n' || real.back() == '\r')) real.pop_back();
  EXPECT_FALSE(real.empty()) << "no git on PATH";
  const std::string file = dir.path() + "/git";
  std::ofstream out(file);
  out << "#!/bin/sh\n"
      << "sub=\nskip=0\n"
      << "for a in \"$@\"; do\n"
      << "  if [ $skip = 1 ]; then skip=0; continue; fi\n"
      << "  case \"$a\" in -C|-c) skip=1 ;; -*) ;; *) sub=$a; break ;; esac\n"
      << "done\n"
      << "case \"$sub\" in\n";
  // Each pair becomes one case arm. A "*" stays an unquoted glob, while other names are
  // single-quoted literals. The exit $? after each script keeps the real git from running.
  for (const auto& [sub, script] : scripts) {
    out << "  " << (sub == "*" ? std::string("*") : "'" + sub + "'") << ")\n"
        << script << "\n    exit $? ;;\n";
  }
  out << "esac\n"
      << "exec '" << real << "' \"$@\"\n";
  // Closing flushes the script to disk before its permissions are set.
  out.close();
  std::filesystem::permissions(file, std::filesystem::perms::owner_all);
  return dir.path();
}

std::string path_with_first(const std::string& folder) {
  const char* old = ::getenv("PATH");
  // With no PATH at all, the result is the folder alone.
  return old ? folder + ":" + old : folder;
}

ScopedPath::ScopedPath(const std::string& value) {
  // had_ tells an unset PATH apart from an empty one, so the destructor can either restore it or
  // unset it.
  if (const char* old = ::getenv("PATH")) {
    had_ = true;
    saved_ = old;
  }
  ::setenv("PATH", value.c_str(), 1);
}

ScopedPath::~ScopedPath() {
  if (had_) {
    ::setenv("PATH", saved_.c_str(), 1);
  } else {
    ::unsetenv("PATH");
  }
}

}  // namespace tolvan::testing
