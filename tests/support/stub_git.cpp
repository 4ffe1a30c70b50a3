/*
 * Writes shell scripts named "git" into a test's folder and returns that folder for PATH.
 * make_stub_git builds a dispatcher that finds git's subcommand, runs the script that matches it,
 * and otherwise execs the real git, whose path was looked up when the stub was written.
 * make_hanging_git and make_gated_git only supply scripts to make_stub_git. make_unrunnable_git
 * writes a file that has no execute permission.
 */
#include "support/stub_git.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "platform/process.h"

namespace tolvan::testing {

std::string real_git() {
  // The path is resolved here and written into the script, so the stub never looks git up on PATH
  // and cannot end up running itself.
  const ProcessResult which = run_process({"sh", {"-c", "command -v git"}, {}});
  std::string real = which.out;
  while (!real.empty() && (real.back() == '\n' || real.back() == '\r')) real.pop_back();
  EXPECT_FALSE(real.empty()) << "no git on PATH";
  return real;
}

std::string make_unrunnable_git(const ScratchDir& dir) {
  const std::filesystem::path file = dir.path() / "git";
  std::ofstream(file) << "#!/bin/sh\necho should not run\n";
  std::filesystem::permissions(
      file, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  return dir.str();
}

std::string make_stub_git(const ScratchDir& dir,
                          const std::vector<std::pair<std::string, std::string>>& scripts) {
  const std::string real = real_git();
  const std::filesystem::path file = dir.path() / "git";
  std::ofstream out(file);
  // The subcommand is the first argument that is neither an option nor the value
  // of -C or -c.
  out << "#!/bin/sh\n"
      << "sub=\nskip=0\n"
      << "for a in \"$@\"; do\n"
      << "  if [ $skip = 1 ]; then skip=0; continue; fi\n"
      << "  case \"$a\" in -C|-c) skip=1 ;; -*) ;; *) sub=$a; break ;; esac\n"
      << "done\n"
      << "case \"$sub\" in\n";
  for (const auto& [sub, script] : scripts) {
    // Every name except "*" is single-quoted so that it matches literally. Each script ends with
    // exit $?, so a matched case never falls through to the real git below.
    out << "  " << (sub == "*" ? std::string("*") : "'" + sub + "'") << ")\n"
        << script << "\n    exit $? ;;\n";
  }
  out << "esac\n"
      << "exec '" << real << "' \"$@\"\n";
  out.close();
  std::filesystem::permissions(file, std::filesystem::perms::owner_all);
  return dir.str();
}

std::string make_hanging_git(const ScratchDir& dir, const std::vector<std::string>& hang_on,
                             int seconds) {
  std::vector<std::pair<std::string, std::string>> scripts;
  for (const std::string& sub : hang_on)
    scripts.emplace_back(sub, "    exec sleep " + std::to_string(seconds));
  return make_stub_git(dir, scripts);
}

std::string make_gated_git(const ScratchDir& dir, const std::string& sub, const std::string& folder,
                           const std::string& gate) {
  const std::string real = real_git();
  // $2 is the folder only when git is called as "git -C <folder> ..."; any call shaped differently
  // goes straight to the real git.
  return make_stub_git(dir, {{sub, "    if [ \"$2\" = '" + folder + "' ]; then\n" +
                                       "      while [ -e '" + gate + "' ]; do sleep 0.05; done\n" +
                                       "    fi\n" + "    exec '" + real + "' \"$@\""}});
}

std::string path_with_first(const std::string& folder) {
  const char* old = ::getenv("PATH");
  return old ? folder + ":" + old : folder;
}

}  // namespace tolvan::testing
