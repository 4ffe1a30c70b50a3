/*
 * Each thread body runs one piece of git work and posts one event to the sink, and the spawn
 * functions start those bodies on detached threads. When no thread can be started, a job or a diff
 * posts its failure from the calling thread, so the window still gets its one event. A top-level
 * lookup instead returns the error to its caller.
 */
#include "git/jobs.h"

#include "platform/thread_start.h"

namespace tolvan {

GitOutcome run_command_list(std::string_view folder, const std::vector<CommandLine>& lines) {
  // With an empty list the outcome stays ok with no message.
  GitOutcome kept{true, {}};
  for (const CommandLine& line : lines) {
    kept = run_git_checked(folder, line);
    // Once a line fails, the lines after it are skipped, and the failing line's outcome is what
    // comes back.
    if (!kept.ok) break;
  }
  return kept;
}

void run_git_job(GitEventSink sink, GitJob job) {
  GitOutcome outcome = run_command_list(job.folder, job.lines);
  sink.post(GitEvent{GitEvent::GitDone{std::move(job.folder), std::move(outcome), job.id}});
}

void run_diff_job(GitEventSink sink, DiffRequest request) {
  DiffOutcome outcome = load_diff(request);
  sink.post(GitEvent{GitEvent::DiffLoaded{std::move(request), std::move(outcome)}});
}

void run_toplevel_job(GitEventSink sink, TopLevelRequest request) {
  TopLevel answer = find_toplevel(request.folder);
  sink.post(GitEvent{GitEvent::TopLevelFound{std::move(request), std::move(answer)}});
}

void spawn_git_job(GitEventSink sink, GitJob job) {
  // What the failure names, kept before the job moves into the thread's body.
  std::string folder = job.folder;
  const std::uint64_t id = job.id;
  std::expected<void, std::string> started = spawn_detached(
      [sink, job = std::move(job)]() mutable { run_git_job(std::move(sink), std::move(job)); });
  if (!started) {
    sink.post(GitEvent{
        GitEvent::GitDone{std::move(folder), GitOutcome{false, std::move(started.error())}, id}});
  }
}

void spawn_diff_job(GitEventSink sink, DiffRequest request) {
  // Copied because the request is moved into the thread's lambda, and a failed start still needs
  // it for its event.
  DiffRequest asked = request;
  std::expected<void, std::string> started =
      spawn_detached([sink, request = std::move(request)]() mutable {
        run_diff_job(std::move(sink), std::move(request));
      });
  if (!started) {
    DiffOutcome outcome;
    outcome.message = std::move(started.error());
    sink.post(GitEvent{GitEvent::DiffLoaded{std::move(asked), std::move(outcome)}});
  }
}

std::expected<void, std::string> spawn_toplevel_job(GitEventSink sink, TopLevelRequest request) {
  return spawn_detached([sink = std::move(sink), request = std::move(request)]() mutable {
    run_toplevel_job(std::move(sink), std::move(request));
  });
}

}  // namespace tolvan
