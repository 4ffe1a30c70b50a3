#pragma once
// Operation jobs: a detached thread runs a job's command lines in order and
// posts one GitEvent::GitDone. The diff of one file runs the same way and posts
// one GitEvent::DiffLoaded, and the top folder of a folder being opened one
// GitEvent::TopLevelFound.
#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include "git/diff_load.h"
#include "git/git_event.h"
#include "git/runner.h"
#include "git/toplevel.h"

namespace tolvan {

// The arguments after git_command's fixed prefix.
using CommandLine = std::vector<std::string>;

// One git job: command lines run in order in `folder`, stopping at the first
// that fails; a single command is a list of one. `id` comes back with its
// result, so a follow-up runs only on its own job's end.
struct GitJob {
  std::string folder;
  std::vector<CommandLine> lines;
  std::uint64_t id = 0;
};

// Runs the lines in order and stops at the first that fails; the outcome is the
// last line run's (ok with an empty message for an empty list).
GitOutcome run_command_list(std::string_view folder, const std::vector<CommandLine>& lines);

// Thread body: run the job's lines, then post GitDone with its folder, the
// outcome and its id.
void run_git_job(GitEventSink sink, GitJob job);

// Thread body: load_diff, then post DiffLoaded with the request and its outcome.
void run_diff_job(GitEventSink sink, DiffRequest request);

// Thread body: find_toplevel of the request's folder, then post TopLevelFound.
void run_toplevel_job(GitEventSink sink, TopLevelRequest request);

// Start the bodies on detached threads and return at once. A job or a diff that
// gets no thread still posts its one event, from the calling thread: a failure
// whose message is kNoThread, so the window shows it and goes on. A lookup that
// gets none posts nothing: the error comes back instead.
void spawn_git_job(GitEventSink sink, GitJob job);
void spawn_diff_job(GitEventSink sink, DiffRequest request);
std::expected<void, std::string> spawn_toplevel_job(GitEventSink sink, TopLevelRequest request);

}  // namespace tolvan
