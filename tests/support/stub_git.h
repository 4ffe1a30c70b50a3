#pragma once
// Stand-ins for git that a test puts first on PATH (path_with_first) for the code
// under test: one that cannot be started, one that hangs on given subcommands,
// one that holds one question until the test lets it go, and one that runs a
// shell text of the test's own. Each is a file named "git" in
// a folder of the test's; the functions return that folder.
#include <string>
#include <utility>
#include <vector>

#include "support/scratch_dir.h"

namespace tolvan::testing {

// A "git" that is not executable: git is found on PATH but cannot be started.
std::string make_unrunnable_git(const ScratchDir& dir);

// A "git" that runs a shell text of the test's own for the subcommands it names
// ("*" names every one; the first match counts) and the real git for the others.
// The text runs in the git process itself (its "$@" are git's arguments), so a
// "kill -SEGV $$" there is git ended by a signal.
std::string make_stub_git(const ScratchDir& dir,
                          const std::vector<std::pair<std::string, std::string>>& scripts);

// A "git" that runs the real git, except that for the given subcommands ("log",
// "diff") it sleeps for good instead (as the git process itself, so killing that
// process ends it), as "sleep <seconds>" so a test can tell its own hung gits by
// that number.
std::string make_hanging_git(const ScratchDir& dir, const std::vector<std::string>& hang_on,
                             int seconds = 100000);

// A "git" that, asked for the subcommand `sub` in `folder` (its "-C" folder),
// waits while the file `gate` exists and then runs the real git, so a test can
// hold that one question and let it be answered later; every other run is the
// real git's at once. The waiting process's command line holds `folder`.
std::string make_gated_git(const ScratchDir& dir, const std::string& sub, const std::string& folder,
                           const std::string& gate);

// The git that PATH finds now, for a stand-in's script to run.
std::string real_git();

// PATH with `folder` put first.
std::string path_with_first(const std::string& folder);

}  // namespace tolvan::testing
