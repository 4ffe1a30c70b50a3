#pragma once
// Repository refresh: twelve git queries run at the same time on a worker thread,
// assembled into one RepoSnapshot and posted to the sink the refresh was given.
#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "git/git_event.h"
#include "git/runner.h"
#include "git/snapshot.h"

namespace tolvan {

using RefreshResults = std::array<GitResult, kRefreshQueryCount>;

// How long each git run of a refresh may take. Past it the run is killed and its
// part of the snapshot says so ("git status took too long"), so a hung git never
// keeps a tab loading for ever; the next refresh asks again.
inline constexpr std::chrono::milliseconds kRefreshQueryTimeLimit{60000};

// What a refresh says of a bare repository, which has no files to show.
inline constexpr std::string_view kBareRepository = "bare repository: no working tree";

// The log query's arguments: HEAD's history, or with `all_branches` every ref
// except the stash (which is not history).
std::vector<std::string> log_arguments(bool all_branches);

// What the history depends on, read before a log query: the log's range (every
// ref or HEAD alone, per `all_branches`), HEAD's commit and the ref it names, and
// every ref with its object. Two equal states give the same log. None when git
// cannot tell (no commit yet, a failure): then the log always runs.
std::optional<std::string> read_refs_state(std::string_view folder, bool all_branches,
                                           std::chrono::milliseconds time_limit);

// The submodule list's file, relative to the folder the query runs in.
inline constexpr std::string_view kGitmodules = ".gitmodules";

// The arguments of one query after the fixed prefix (`log_args` for the log,
// `gitmodules` for the submodule list).
std::vector<std::string> query_arguments(RefreshSlot slot, const std::vector<std::string>& log_args,
                                         std::string_view gitmodules = kGitmodules);

// Single queries, run as a refresh runs them, for code that reads one output on
// its own (tests, the benchmark).
GitResult query_current_branch(std::string_view folder);
GitResult query_status(std::string_view folder);
GitResult query_log(std::string_view folder, const std::vector<std::string>& log_args);
GitResult query_local_branches(std::string_view folder);
GitResult query_tags(std::string_view folder);
GitResult query_submodules(std::string_view folder, std::string_view gitmodules = kGitmodules);

// The submodule query's answer: of the .gitmodules records in
// `gitmodules_paths` (its "config -z --get-regexp" output), those whose path the
// index in `top` (the folder .gitmodules lies in) records as a gitlink, in the
// same form. A .gitmodules may name any path; only the index says which are
// submodules. A failed listing of the index is the answer's failure.
GitResult confirm_submodules(GitResult gitmodules_paths, std::string_view top,
                             std::chrono::milliseconds time_limit = kRefreshQueryTimeLimit);

// Runs one query by slot, stopped past `time_limit`. The submodule query also
// asks the index (confirm_submodules). The log query with no `log_args` runs
// nothing and gives an empty success (the history is kept).
GitResult run_refresh_query(RefreshSlot slot, std::string_view folder,
                            const std::vector<std::string>& log_args,
                            std::string_view gitmodules = kGitmodules,
                            std::chrono::milliseconds time_limit = kRefreshQueryTimeLimit);

// Runs the twelve queries, each on a thread of its own, and returns their results
// in slot order once all have ended. A query whose thread fails with an exception
// gives a failure (started) in its slot; a query whose thread cannot be created
// runs on the calling thread instead. `gitmodules` names the top folder's
// .gitmodules when the folder may be a subfolder of the work tree.
RefreshResults refresh_fan_out(std::string_view folder, const std::vector<std::string>& log_args,
                               std::string_view gitmodules = kGitmodules,
                               std::chrono::milliseconds time_limit = kRefreshQueryTimeLimit);

// Creates the thread of one query; throws std::system_error when no thread can be
// created. refresh_fan_out uses std::jthread; tests supply one that fails.
using QueryThreadStarter = std::function<std::jthread(std::function<void()>)>;
RefreshResults refresh_fan_out_with(const QueryThreadStarter& start_thread, std::string_view folder,
                                    const std::vector<std::string>& log_args,
                                    std::string_view gitmodules = kGitmodules,
                                    std::chrono::milliseconds time_limit = kRefreshQueryTimeLimit);

// The snapshot from twelve results. A query git refused reads as empty output (no
// upstream, no .gitmodules); a failed status or log query also sets status_error
// or log_error to its message (not the log of a branch without commits); a query
// without an answer is marked unanswered.
RepoSnapshot assemble_snapshot(const RefreshResults& results);

// A whole refresh: tests the folder, fans out and assembles. GitMissing when git
// cannot be started; RepoLoaded without a snapshot and without a failure when git
// says the folder is not in a work tree; RepoLoaded with a failure when git gave
// no answer (ended by a signal, took too long) or the folder is a bare
// repository; else RepoLoaded with the snapshot. `sequence` is passed through.
// `known_refs` is the refs state of the history the caller shows: when the
// repository's is still that, no log query runs (history_unchanged), only the
// rows' relative dates are read again in git's default order.
GitEvent run_repository_refresh(const std::string& folder, bool all_branches,
                                std::uint64_t sequence,
                                std::chrono::milliseconds time_limit = kRefreshQueryTimeLimit);
// With a `preview` sink, a refresh that reads a history the caller does not
// know (no `known_refs`) first posts the history's first rows there as a
// GitEvent::HistoryPreview (git/history_preview.h) and waits until that event
// has been taken, then runs its queries.
GitEvent run_repository_refresh(const std::string& folder, bool all_branches,
                                std::uint64_t sequence, std::optional<std::string> known_refs,
                                std::chrono::milliseconds time_limit = kRefreshQueryTimeLimit,
                                const GitEventSink& preview = GitEventSink{});

// Whether a refresh posts a history preview before its snapshot.
enum class HistoryPreviews : bool { No, Yes };

// The refresh thread's body: run_repository_refresh, then posts its GitEvent to
// `sink` (nothing happens when nothing takes it any more); with previews, the
// preview goes to `sink` first.
void refresh_repository(GitEventSink sink, std::string folder, bool all_branches,
                        std::uint64_t sequence, std::optional<std::string> known_refs = {},
                        HistoryPreviews previews = HistoryPreviews::No);

// Starts refresh_repository on a detached thread and returns at once. Without a
// thread its one event is still posted, from the calling thread: a RepoLoaded
// whose failure is kNoThread, so the tab says so and keeps what it showed.
void spawn_refresh(GitEventSink sink, std::string folder, bool all_branches, std::uint64_t sequence,
                   std::optional<std::string> known_refs = {},
                   HistoryPreviews previews = HistoryPreviews::No);

}  // namespace tolvan
