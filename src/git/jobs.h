#pragma once
// Operation jobs: a detached thread runs one git command line, or a list of them
// in order, and posts one GitEvent::GitDone. The diff of one file runs the same
// way and posts one GitEvent::DiffLoaded, and the top folder of a folder being
// opened one GitEvent::TopLevelFound.
#include <cstdint>
#include <string>
#include <vector>

#include "git/diff_load.h"
#include "git/git_event.h"
#include "git/runner.h"
#include "git/toplevel.h"

namespace tolvan {

// The arguments after git_command's fixed prefix.
using CommandLine = std::vector<std::string>;

// Runs the lines in order and stops at the first that fails; the outcome is the
// last line run's (ok with an empty message for an empty list).
GitOutcome run_command_list(std::string_view folder, const std::vector<CommandLine>& lines);

// Thread bodies: run, then post GitDone with the folder, the outcome and `job_id`.
void run_git_command_job(GitEventSink sink, CommandLine line, std::string folder,
                         std::uint64_t job_id);
void run_git_commands_job(GitEventSink sink, std::vector<CommandLine> lines, std::string folder,
                          std::uint64_t job_id);

// Thread body: load_diff, then post DiffLoaded with the request and its outcome.
void run_diff_job(GitEventSink sink, DiffRequest request);

// Thread body: find_toplevel of the request's folder, then post TopLevelFound.
void run_toplevel_job(GitEventSink sink, TopLevelRequest request);

// Start the bodies on detached threads and return at once.
void spawn_git_command_job(GitEventSink sink, CommandLine line, std::string folder,
                           std::uint64_t job_id);
void spawn_git_commands_job(GitEventSink sink, std::vector<CommandLine> lines, std::string folder,
                            std::uint64_t job_id);
void spawn_diff_job(GitEventSink sink, DiffRequest request);
void spawn_toplevel_job(GitEventSink sink, TopLevelRequest request);

}  // namespace tolvan
