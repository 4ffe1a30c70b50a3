#pragma once
// What git's worker threads report, and the sink they report it to.
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "git/diff_load.h"
#include "git/parsers.h"
#include "git/runner.h"
#include "git/snapshot.h"
#include "git/toplevel.h"

namespace tolvan {

// What a git worker thread reports.
struct GitEvent {
  // git cannot be run: the executable was not found.
  struct GitMissing {
    friend bool operator==(const GitMissing&, const GitMissing&) = default;
  };
  // A finished refresh. `path` is the folder of the request, unchanged.
  // `sequence` echoes the number the caller gave the refresh, so a result older
  // than one already applied can be recognised and dropped (refreshes finish in
  // any order). The snapshot is none when git said the folder is not inside a
  // repository; it fails with the line the tab shows when the repository could
  // not be read (git was ended by a signal or took too long, the repository is
  // bare), which says nothing about what the tab showed before.
  struct RepoLoaded {
    std::string path;
    std::expected<std::optional<RepoSnapshot>, std::string> snapshot;
    std::uint64_t sequence = 0;
    friend bool operator==(const RepoLoaded&, const RepoLoaded&) = default;
  };
  // The first rows of a refresh's history (git/history_preview.h), posted before
  // its RepoLoaded, with the same folder and sequence. The refresh's other
  // queries wait until `hold` is gone: whoever takes the event lets it go.
  struct HistoryPreview {
    std::string path;
    std::vector<CommitEntry> commits;
    std::uint64_t sequence = 0;
    std::shared_ptr<const void> hold;
    friend bool operator==(const HistoryPreview&, const HistoryPreview&) = default;
  };
  // A finished operation job; `job_id` echoes the id the caller gave the job, so
  // a follow-up (the push after a commit) runs only on that job's own result.
  struct GitDone {
    std::string path;
    GitOutcome outcome;
    std::uint64_t job_id = 0;
    friend bool operator==(const GitDone&, const GitDone&) = default;
  };

  // The diff of one file, for the request that asked for it (its folder is
  // request.folder).
  struct DiffLoaded {
    DiffRequest request;
    DiffOutcome outcome;
    friend bool operator==(const DiffLoaded&, const DiffLoaded&) = default;
  };

  // The repository a folder being opened belongs to, for the request that asked.
  struct TopLevelFound {
    TopLevelRequest request;
    TopLevel answer;
    friend bool operator==(const TopLevelFound&, const TopLevelFound&) = default;
  };

  std::variant<GitMissing, RepoLoaded, HistoryPreview, GitDone, DiffLoaded, TopLevelFound> value;

  friend bool operator==(const GitEvent&, const GitEvent&) = default;
};

// Where a git worker reports its one event. It is given to the worker by
// whoever starts it, copied freely and posted from the worker's thread; the
// git library does not know what carries the event on (the application wraps
// it in its own event for the UI thread, tests collect it), only that `post`
// may be called from any thread. post is false when
// nothing takes the event any more (the event loop has ended, or the sink is
// empty), and the worker then stops quietly.
class GitEventSink {
 public:
  using Post = std::function<bool(GitEvent)>;

  GitEventSink() = default;
  explicit GitEventSink(Post post) : post_(std::move(post)) {}

  bool post(GitEvent event) const { return post_ && post_(std::move(event)); }
  // Whether nothing was given to post to (a post would always be false).
  bool empty() const { return !post_; }

 private:
  Post post_;
};

}  // namespace tolvan
