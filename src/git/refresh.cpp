#include "git/refresh.h"

#include <algorithm>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

#include "git/history_preview.h"
#include "platform/path.h"
#include "platform/thread_start.h"
#include "platform/trace.h"
#include "platform/unicode.h"

namespace tolvan {

std::vector<std::string> log_arguments(bool all_branches) {
  std::vector<std::string> args = {
      "log",
      "--pretty=tformat:%h%x1f%an%x1f%ar%x1f%s%x1f%D%x1f%p",
      "--date-order",
      "--max-count=500",
      // A signed commit must not add gpg's verdict to the lines parse_log reads.
      "--no-show-signature",
  };
  if (all_branches) {
    // The exclusion must stand before "--all" to apply to it.
    args.push_back("--exclude=refs/stash");
    args.push_back("--all");
  }
  return args;
}

std::vector<std::string> query_arguments(RefreshSlot slot, const std::vector<std::string>& log_args,
                                         std::string_view gitmodules) {
  switch (slot) {
    case RefreshSlot::CurrentBranch:
      return {"branch", "--show-current"};
    case RefreshSlot::Status:
      return {"status", "--porcelain=v1", "-z", "-uall"};
    case RefreshSlot::Log:
      return log_args;
    case RefreshSlot::AheadBehind:
      return {"rev-list", "--left-right", "--count", "@{u}...HEAD"};
    case RefreshSlot::LocalBranches:
      // Each branch's upstream in full, so a remote branch's ref compares exactly.
      return {"for-each-ref", "--format=%(refname:lstrip=2)%00%(upstream)", "refs/heads"};
    case RefreshSlot::RemoteBranches:
      return {"for-each-ref", "--format=%(refname:lstrip=2)", "refs/remotes"};
    case RefreshSlot::Tags:
      return {"tag", "--sort=-creatordate"};
    case RefreshSlot::Stashes:
      return {"stash", "list"};
    case RefreshSlot::Submodules:
      return {"config", "--file",       std::string(gitmodules),
              "-z",     "--get-regexp", "^submodule\\..*\\.path$"};
    case RefreshSlot::Remotes:
      return {"remote"};
    case RefreshSlot::Upstream:
      return {"rev-parse", "--abbrev-ref", "--symbolic-full-name", "@{u}"};
    case RefreshSlot::FetchRefspecs:
      // Keys are read by their fixed "remote." and ".fetch" ends: the remote's
      // name between them may hold "." and "/".
      return {"config", "-z", "--get-regexp", "^remote\\..*\\.fetch$"};
  }
  return {};
}

namespace {

// Never destroyed: refresh threads may still read it while the program's exit
// runs the destructors of statics.
const std::vector<std::string>& kNoLogArgs = *new std::vector<std::string>;

// The folder .gitmodules lies in, which its paths are relative to: the top folder
// when the refresh named the file from there.
std::string gitmodules_folder(std::string_view folder, std::string_view gitmodules) {
  if (gitmodules.size() <= kGitmodules.size() || !gitmodules.ends_with(kGitmodules))
    return std::string(folder);
  return std::string(gitmodules.substr(0, gitmodules.size() - kGitmodules.size() - 1));
}

// Whether `path` has the form of a path the index holds: relative, with no empty,
// "." or ".." part. Any other would make git refuse the whole listing ("outside
// repository") or list the whole tree, and can be no gitlink anyway.
bool index_path_form(std::string_view path) {
  std::size_t start = 0;
  while (true) {
    const std::size_t slash = path.find('/', start);
    const std::string_view part = path.substr(start, slash - start);
    if (part.empty() || part == "." || part == "..") return false;
    if (slash == std::string_view::npos) return true;
    start = slash + 1;
  }
}

}  // namespace

GitResult confirm_submodules(GitResult gitmodules_paths, std::string_view top,
                             std::chrono::milliseconds time_limit) {
  if (!gitmodules_paths.ok) return gitmodules_paths;
  std::vector<std::string> args = {"ls-files", "--stage", "-z", "--"};
  for (std::string& path : collect_submodule_paths(gitmodules_paths.output)) {
    if (index_path_form(path)) args.push_back(std::move(path));
  }
  if (args.size() == 4) return GitResult::success({});
  GitResult index = run_git(top, args, {time_limit});
  if (!index.ok) return index;
  const std::vector<std::string> links = gitlink_paths(index.output);
  // The records of .gitmodules whose path the index holds as a gitlink, exactly
  // (not a file, not a folder with a gitlink somewhere inside).
  std::string kept;
  std::string_view rest = gitmodules_paths.output;
  while (!rest.empty()) {
    const std::size_t nul = rest.find('\0');
    const std::string_view record = rest.substr(0, nul);
    rest = nul == std::string_view::npos ? std::string_view() : rest.substr(nul + 1);
    const std::size_t lf = record.find('\n');
    if (lf == std::string_view::npos) continue;
    if (std::find(links.begin(), links.end(), record.substr(lf + 1)) == links.end()) continue;
    kept.append(record);
    kept.push_back('\0');
  }
  return GitResult::success(std::move(kept));
}

GitResult run_refresh_query(RefreshSlot slot, std::string_view folder,
                            const std::vector<std::string>& log_args, std::string_view gitmodules,
                            std::chrono::milliseconds time_limit) {
  if (slot == RefreshSlot::Log) {
    if (log_args.empty()) return GitResult::success({});
    // The log query, or the kept history's dates in git's default order.
    const bool dated = std::ranges::find(log_args, "--date-order") != log_args.end();
    trace_mark(dated ? "log_query" : "history_dates");
  }
  GitResult result = run_git(folder, query_arguments(slot, log_args, gitmodules), {time_limit});
  if (slot == RefreshSlot::Submodules) {
    result =
        confirm_submodules(std::move(result), gitmodules_folder(folder, gitmodules), time_limit);
  }
  return result;
}

std::optional<std::string> read_refs_state(std::string_view folder, bool all_branches,
                                           std::chrono::milliseconds time_limit) {
  // HEAD's commit and what it names ("HEAD" when detached): a checkout of another
  // branch at the same commit moves the history's decorations.
  const GitResult head =
      run_git(folder, {"rev-parse", "HEAD", "--symbolic-full-name", "HEAD"}, {time_limit});
  if (!head.ok) return std::nullopt;
  // Every ref, the stash too: the stash is outside the history but is read with
  // it, and a changed stash costs no more than one log query.
  const GitResult refs =
      run_git(folder, {"for-each-ref", "--format=%(objectname) %(refname)"}, {time_limit});
  if (!refs.ok) return std::nullopt;
  return std::string(all_branches ? "all\n" : "head\n") + head.output + refs.output;
}

GitResult query_current_branch(std::string_view folder) {
  return run_refresh_query(RefreshSlot::CurrentBranch, folder, kNoLogArgs);
}
GitResult query_status(std::string_view folder) {
  return run_refresh_query(RefreshSlot::Status, folder, kNoLogArgs);
}
GitResult query_log(std::string_view folder, const std::vector<std::string>& log_args) {
  return run_refresh_query(RefreshSlot::Log, folder, log_args);
}
GitResult query_local_branches(std::string_view folder) {
  return run_refresh_query(RefreshSlot::LocalBranches, folder, kNoLogArgs);
}
GitResult query_tags(std::string_view folder) {
  return run_refresh_query(RefreshSlot::Tags, folder, kNoLogArgs);
}
GitResult query_submodules(std::string_view folder, std::string_view gitmodules) {
  return run_refresh_query(RefreshSlot::Submodules, folder, kNoLogArgs, gitmodules);
}

RefreshResults refresh_fan_out(std::string_view folder, const std::vector<std::string>& log_args,
                               std::string_view gitmodules, std::chrono::milliseconds time_limit) {
  return refresh_fan_out_with(
      [](std::function<void()> body) { return std::jthread(std::move(body)); }, folder, log_args,
      gitmodules, time_limit);
}

RefreshResults refresh_fan_out_with(const QueryThreadStarter& start_thread, std::string_view folder,
                                    const std::vector<std::string>& log_args,
                                    std::string_view gitmodules,
                                    std::chrono::milliseconds time_limit) {
  RefreshResults results;
  const auto run_slot = [&](std::size_t i) {
    try {
      results[i] =
          run_refresh_query(static_cast<RefreshSlot>(i), folder, log_args, gitmodules, time_limit);
    } catch (...) {
      // The query's thread failed instead of returning: its field stays empty.
      results[i] = GitResult::failure(true);
    }
  };
  // Each thread writes only its own slot; joining orders the writes before the
  // reads below. std::jthread joins when the array goes out of scope, so the
  // folder and arguments the threads read in place outlive them.
  std::array<std::optional<std::jthread>, kRefreshQueryCount> threads;
  std::array<bool, kRefreshQueryCount> inline_slot{};
  for (std::size_t i = 0; i < kRefreshQueryCount; ++i) {
    try {
      threads[i].emplace(start_thread([&run_slot, i] { run_slot(i); }));
    } catch (const std::system_error&) {
      inline_slot[i] = true;  // no thread for it: run it here after the others start
    }
  }
  for (std::size_t i = 0; i < kRefreshQueryCount; ++i) {
    if (inline_slot[i]) run_slot(i);
  }
  for (std::size_t i = 0; i < kRefreshQueryCount; ++i) {
    if (threads[i]) threads[i]->join();
  }
  return results;
}

RepoSnapshot assemble_snapshot(const RefreshResults& results) {
  const auto result = [&](RefreshSlot slot) -> const GitResult& {
    return results[static_cast<std::size_t>(slot)];
  };
  const auto out = [&](RefreshSlot slot) -> std::string_view {
    const GitResult& r = result(slot);
    return r.ok ? std::string_view(r.output) : std::string_view();
  };
  // The line saying why a query failed.
  const auto why = [&](RefreshSlot slot) {
    const GitResult& r = result(slot);
    if (!r.message.empty()) return r.message;
    if (!r.started) return std::string("git not found");
    return "git " + query_arguments(slot, log_arguments(false)).front() + " failed";
  };
  RepoSnapshot s;
  for (std::size_t i = 0; i < kRefreshQueryCount; ++i) {
    const GitResult& r = results[i];
    if (r.ok || r.refused()) continue;
    s.unanswered[i] = true;
    if (!s.unanswered_message) s.unanswered_message = why(static_cast<RefreshSlot>(i));
  }
  s.current_branch = parse_optional_name(out(RefreshSlot::CurrentBranch));
  s.status = parse_status(out(RefreshSlot::Status));
  if (!result(RefreshSlot::Status).ok) s.status_error = why(RefreshSlot::Status);
  s.commits = parse_log(out(RefreshSlot::Log));
  const AheadBehind ab = parse_ahead_behind(out(RefreshSlot::AheadBehind));
  s.behind = ab.behind;
  s.ahead = ab.ahead;
  s.branches = parse_local_branches(out(RefreshSlot::LocalBranches), s.current_branch);
  // "branch --show-current" names a branch that has no commit yet too, but only a
  // branch with a commit has a ref that for-each-ref lists.
  if (s.current_branch && result(RefreshSlot::LocalBranches).ok) {
    s.unborn_branch = std::none_of(s.branches.begin(), s.branches.end(),
                                   [&](const BranchRef& b) { return b.name == *s.current_branch; });
  }
  // Without commits git refuses HEAD's log; that history is empty, not broken.
  if (const GitResult& log = result(RefreshSlot::Log);
      !log.ok && !(log.refused() && s.unborn_branch)) {
    s.log_error = why(RefreshSlot::Log);
  }
  for (BranchRef& b : parse_remote_branches(out(RefreshSlot::RemoteBranches))) {
    s.branches.push_back(std::move(b));
  }
  s.tags = collect_trimmed_lines(out(RefreshSlot::Tags));
  s.stashes = collect_lines(out(RefreshSlot::Stashes));
  s.submodules = collect_submodule_paths(out(RefreshSlot::Submodules));
  s.remotes = collect_trimmed_lines(out(RefreshSlot::Remotes));
  s.upstream = parse_optional_name(out(RefreshSlot::Upstream));
  s.fetch_refspecs = parse_fetch_refspecs(out(RefreshSlot::FetchRefspecs));
  return s;
}

namespace {

// Posts the first rows of the history to `preview` and waits until they are
// taken. Nothing is posted when the preview query fails or finds no commit: the
// log query's own answer follows.
void post_history_preview(const std::string& folder, const std::vector<std::string>& log_args,
                          std::uint64_t sequence, const GitEventSink& preview,
                          std::chrono::milliseconds time_limit) {
  const GitResult rows =
      run_git(folder, preview_log_arguments(log_args), {std::min(time_limit, kPreviewTimeLimit)});
  if (!rows.ok) return;
  std::vector<CommitEntry> commits = parse_log(rows.output);
  // No rows show nothing sooner (a repository without commits).
  if (commits.empty()) return;
  auto [taken, hold] = PreviewTaken::make();
  // A post nothing takes drops the event, and its hold with it.
  (void)preview.post(
      GitEvent{GitEvent::HistoryPreview{folder, std::move(commits), sequence, std::move(hold)}});
  taken->wait_for(kPreviewTakenWait);
}

GitEvent refresh_outcome(const std::string& folder, bool all_branches, std::uint64_t sequence,
                         const std::optional<std::string>& known_refs,
                         std::chrono::milliseconds time_limit, const GitEventSink& preview) {
  const GitResult test = run_git(folder, {"rev-parse", "--show-toplevel"}, {time_limit});
  if (!test.ok) {
    if (!test.started) return GitEvent{GitEvent::GitMissing{}};
    // A git that crashed or hung says nothing about the folder: the tab keeps
    // what it showed and says what happened.
    if (!test.answered) {
      return GitEvent{GitEvent::RepoLoaded{folder, std::unexpected(test.message), sequence}};
    }
    // A bare repository is a repository, but one without files to show.
    const GitResult bare = run_git(folder, {"rev-parse", "--is-bare-repository"}, {time_limit});
    if (bare.ok && trim_white_space(bare.output) == "true") {
      return GitEvent{
          GitEvent::RepoLoaded{folder, std::unexpected(std::string(kBareRepository)), sequence}};
    }
    return GitEvent{GitEvent::RepoLoaded{folder, std::nullopt, sequence}};
  }
  // A history the caller does not know is read whatever the refs say: its first
  // rows come before anything else is asked.
  if (!preview.empty() && !known_refs)
    post_history_preview(folder, log_arguments(all_branches), sequence, preview, time_limit);
  // The refs are read before the log, so a ref that moves meanwhile makes the
  // next refresh read the log again rather than keep a history older than it.
  std::optional<std::string> refs = read_refs_state(folder, all_branches, time_limit);
  const bool unchanged = known_refs && refs == known_refs;
  // A kept history's rows are read again in git's default order, which streams
  // and stops at the 500th commit, for their relative dates only.
  const std::vector<std::string> log_args =
      unchanged ? preview_log_arguments(log_arguments(all_branches)) : log_arguments(all_branches);
  // "config --file" reads a file path relative to where git runs, so in a
  // subfolder ".gitmodules" would miss the top folder's file and list no
  // submodules; name it from the top folder git just reported.
  const std::optional<std::string> top = toplevel_from(test, kHostPathStyle);
  const std::string gitmodules = top ? join_path(*top, kGitmodules) : std::string(kGitmodules);
  RefreshResults results = refresh_fan_out(folder, log_args, gitmodules, time_limit);
  // The dates' rows are no log: when git gives none, the kept history stays as
  // it is, with no error.
  GitResult dates;
  if (unchanged)
    dates =
        std::exchange(results[static_cast<std::size_t>(RefreshSlot::Log)], GitResult::success({}));
  RepoSnapshot snapshot = assemble_snapshot(results);
  if (unchanged && dates.ok) snapshot.commits = parse_log(dates.output);
  snapshot.refs_state = std::move(refs);
  snapshot.history_unchanged = unchanged;
  if (unchanged) trace_mark("refresh_history_kept");
  return GitEvent{GitEvent::RepoLoaded{folder, std::move(snapshot), sequence}};
}

}  // namespace

GitEvent run_repository_refresh(const std::string& folder, bool all_branches,
                                std::uint64_t sequence, std::chrono::milliseconds time_limit) {
  return run_repository_refresh(folder, all_branches, sequence, std::nullopt, time_limit);
}

GitEvent run_repository_refresh(const std::string& folder, bool all_branches,
                                std::uint64_t sequence, std::optional<std::string> known_refs,
                                std::chrono::milliseconds time_limit, const GitEventSink& preview) {
  trace_mark("refresh_begin");
  GitEvent event = refresh_outcome(folder, all_branches, sequence, known_refs, time_limit, preview);
  // Every end is marked, a folder's refusal and a crashed git's too, so whoever
  // waits for a refresh to end sees it end.
  trace_mark("refresh_end");
  return event;
}

void refresh_repository(GitEventSink sink, std::string folder, bool all_branches,
                        std::uint64_t sequence, std::optional<std::string> known_refs,
                        HistoryPreviews previews) {
  // A failed post means nothing takes the result any more: nothing more to do
  // either way.
  sink.post(run_repository_refresh(folder, all_branches, sequence, std::move(known_refs),
                                   kRefreshQueryTimeLimit,
                                   previews == HistoryPreviews::Yes ? sink : GitEventSink{}));
}

void spawn_refresh(GitEventSink sink, std::string folder, bool all_branches, std::uint64_t sequence,
                   std::optional<std::string> known_refs, HistoryPreviews previews) {
  std::string asked = folder;
  std::expected<void, std::string> started =
      spawn_detached([sink, folder = std::move(folder), all_branches, sequence,
                      known_refs = std::move(known_refs), previews]() mutable {
        refresh_repository(std::move(sink), std::move(folder), all_branches, sequence,
                           std::move(known_refs), previews);
      });
  if (!started) {
    sink.post(GitEvent{GitEvent::RepoLoaded{
        std::move(asked), std::unexpected(std::move(started.error())), sequence}});
  }
}

}  // namespace tolvan
