#pragma once
// Starting a program on the user's behalf (a file manager, an editor, a web
// browser) rather than for its output.
//
// No shell: each argument arrives as one argument. Standard input, output and
// error are the null device, so neither a long-lived program nor one it starts in
// turn can hold a pipe of ours; the child leads a new session (no controlling
// terminal) and keeps no descriptor but those three. The call waits for the child
// to exit, so none is ever left a zombie: callers run it on a background thread.
#include <string>
#include <vector>

namespace tolvan {

struct QuietRun {
  bool started = false;
  bool not_found = false;  // not started because the program is not on PATH
  // The exit code once started; a child ended by a signal gets 128 + its number.
  int exit_code = -1;

  bool succeeded() const { return started && exit_code == 0; }
};

// Linux only: the program is looked up through PATH unless it holds a '/'.
QuietRun run_quiet(const std::string& program, const std::vector<std::string>& args);

}  // namespace tolvan
