/*
 * Adapts run_process to a quiet run: output capture is turned off, and only whether the program
 * started, whether it was missing, and its exit code are kept.
 */
#include "platform/launch/quiet_process.h"

#ifndef _WIN32

#include "platform/process.h"

namespace tolvan {

QuietRun run_quiet(const std::string& program, const std::vector<std::string>& args) {
  ProcessSpec launch{program, args, {}};
  launch.capture_output = false;
  const ProcessResult run = run_process(launch);
  QuietRun result;
  result.started = run.started;
  result.not_found = run.not_found;
  result.exit_code = run.exit_code;
  return result;
}

}  // namespace tolvan

#endif
