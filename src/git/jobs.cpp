#include "git/jobs.h"

#include "platform/thread_start.h"

namespace tolvan {

GitOutcome run_command_list(std::string_view folder, const std::vector<CommandLine>& lines) {
  GitOutcome kept{true, {}};
  for (const CommandLine& line : lines) {
    kept = run_git_checked(folder, line);
    if (!kept.ok) break;
  }
  return kept;
}

void run_git_command_job(GitEventSink sink, CommandLine line, std::string folder,
                         std::uint64_t job_id) {
  GitOutcome outcome = run_git_checked(folder, line);
  sink.post(GitEvent{GitEvent::GitDone{std::move(folder), std::move(outcome), job_id}});
}

void run_git_commands_job(GitEventSink sink, std::vector<CommandLine> lines, std::string folder,
                          std::uint64_t job_id) {
  GitOutcome outcome = run_command_list(folder, lines);
  sink.post(GitEvent{GitEvent::GitDone{std::move(folder), std::move(outcome), job_id}});
}

void run_diff_job(GitEventSink sink, DiffRequest request) {
  DiffOutcome outcome = load_diff(request);
  sink.post(GitEvent{GitEvent::DiffLoaded{std::move(request), std::move(outcome)}});
}

void run_toplevel_job(GitEventSink sink, TopLevelRequest request) {
  TopLevel answer = find_toplevel(request.folder);
  sink.post(GitEvent{GitEvent::TopLevelFound{std::move(request), std::move(answer)}});
}

void spawn_git_command_job(GitEventSink sink, CommandLine line, std::string folder,
                           std::uint64_t job_id) {
  spawn_detached(
      [sink = std::move(sink), line = std::move(line), folder = std::move(folder),
       job_id]() mutable {
        run_git_command_job(std::move(sink), std::move(line), std::move(folder), job_id);
      },
      ThreadFailure::EndProgram);
}

void spawn_git_commands_job(GitEventSink sink, std::vector<CommandLine> lines, std::string folder,
                            std::uint64_t job_id) {
  spawn_detached(
      [sink = std::move(sink), lines = std::move(lines), folder = std::move(folder),
       job_id]() mutable {
        run_git_commands_job(std::move(sink), std::move(lines), std::move(folder), job_id);
      },
      ThreadFailure::EndProgram);
}

void spawn_diff_job(GitEventSink sink, DiffRequest request) {
  spawn_detached(
      [sink = std::move(sink), request = std::move(request)]() mutable {
        run_diff_job(std::move(sink), std::move(request));
      },
      ThreadFailure::EndProgram);
}

void spawn_toplevel_job(GitEventSink sink, TopLevelRequest request) {
  spawn_detached(
      [sink = std::move(sink), request = std::move(request)]() mutable {
        run_toplevel_job(std::move(sink), std::move(request));
      },
      ThreadFailure::EndProgram);
}

}  // namespace tolvan
