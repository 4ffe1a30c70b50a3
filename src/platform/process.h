#pragma once
// Running a child program and collecting its output.
//
// The program is found through PATH and receives its arguments as a vector, never
// through a shell, so blanks and shell characters in an argument arrive as they
// are. Standard input is the null device; standard output and error are read
// together until both end, so a child that writes a lot to both never blocks on a
// full pipe. There is no time-out: the call returns when the child has exited.
#include <string>
#include <utility>
#include <vector>

namespace tolvan {

struct ProcessSpec {
  std::string program;            // looked up through PATH unless it holds a '/'
  std::vector<std::string> args;  // argv[1..]
  // Added to the inherited environment, replacing a variable of the same name.
  std::vector<std::pair<std::string, std::string>> env;
  // Windows only: start the child without a console window (CREATE_NO_WINDOW).
  bool no_window = false;
  // False: standard output and error go to the null device and nothing is read
  // (a program started for the user, which may outlive any pipe of ours).
  bool capture_output = true;
};

struct ProcessResult {
  // The child ran and its exit status was collected.
  bool started = false;
  // Not started because the program was not found (only meaningful when
  // `started` is false; any other failure to start leaves it false).
  bool not_found = false;
  // The exit code; a child ended by a signal gets 128 + the signal number, so it
  // is never 0.
  int exit_code = -1;
  std::string out;  // raw bytes of standard output
  std::string err;  // raw bytes of standard error
  // When not started: what failed, for diagnostics.
  std::string error;
};

ProcessResult run_process(const ProcessSpec& launch);

}  // namespace tolvan
