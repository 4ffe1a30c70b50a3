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

void run_git_command_job(EventLoopProxy proxy, CommandLine line, std::string folder,
                         std::uint64_t job_id) {
  GitOutcome outcome = run_git_checked(folder, line);
  post_git_event(proxy, GitEvent{GitEvent::GitDone{std::move(folder), std::move(outcome), job_id}});
}

void run_git_commands_job(EventLoopProxy proxy, std::vector<CommandLine> lines, std::string folder,
                          std::uint64_t job_id) {
  GitOutcome outcome = run_command_list(folder, lines);
  post_git_event(proxy, GitEvent{GitEvent::GitDone{std::move(folder), std::move(outcome), job_id}});
}

void run_diff_job(EventLoopProxy proxy, DiffRequest request) {
  DiffOutcome outcome = load_diff(request);
  post_git_event(proxy, GitEvent{GitEvent::DiffLoaded{std::move(request), std::move(outcome)}});
}

void spawn_git_command_job(EventLoopProxy proxy, CommandLine line, std::string folder,
                           std::uint64_t job_id) {
  spawn_detached([proxy = std::move(proxy), line = std::move(line), folder = std::move(folder),
                  job_id]() mutable {
    run_git_command_job(std::move(proxy), std::move(line), std::move(folder), job_id);
  });
}

void spawn_git_commands_job(EventLoopProxy proxy, std::vector<CommandLine> lines,
                            std::string folder, std::uint64_t job_id) {
  spawn_detached([proxy = std::move(proxy), lines = std::move(lines), folder = std::move(folder),
                  job_id]() mutable {
    run_git_commands_job(std::move(proxy), std::move(lines), std::move(folder), job_id);
  });
}

void spawn_diff_job(EventLoopProxy proxy, DiffRequest request) {
  spawn_detached([proxy = std::move(proxy), request = std::move(request)]() mutable {
    run_diff_job(std::move(proxy), std::move(request));
  });
}

}  // namespace tolvan
