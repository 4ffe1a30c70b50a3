#pragma once
// The messages worker threads post to the UI thread, and the handle they post
// through.
#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "git/diff_load.h"
#include "git/runner.h"
#include "git/snapshot.h"
#include "platform/event_channel.h"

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
  // any order). No snapshot: with no `failure`, git said the folder is not inside
  // a repository; with one, the repository could not be read (git was ended by
  // a signal or took too long, the repository is bare), which says nothing
  // about what the tab showed before.
  struct RepoLoaded {
    std::string path;
    std::optional<RepoSnapshot> snapshot;
    std::uint64_t sequence = 0;
    std::optional<std::string> failure = std::nullopt;
    friend bool operator==(const RepoLoaded&, const RepoLoaded&) = default;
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

  std::variant<GitMissing, RepoLoaded, GitDone, DiffLoaded> value;

  friend bool operator==(const GitEvent&, const GitEvent&) = default;
};

// The only message from other threads to the UI thread.
struct UserEvent {
  // A folder handed over by a second instance; none only brings the window up.
  struct OpenFolder {
    std::optional<std::string> folder;
    friend bool operator==(const OpenFolder&, const OpenFolder&) = default;
  };
  struct Git {
    GitEvent event;
    friend bool operator==(const Git&, const Git&) = default;
  };
  // The newer version's text from the update check.
  struct UpdateAvailable {
    std::string version;
    friend bool operator==(const UpdateAvailable&, const UpdateAvailable&) = default;
  };
  // init.lua changed on disk.
  struct ConfigChanged {
    friend bool operator==(const ConfigChanged&, const ConfigChanged&) = default;
  };

  std::variant<OpenFolder, Git, UpdateAvailable, ConfigChanged> value;

  friend bool operator==(const UserEvent&, const UserEvent&) = default;
};

// What worker threads carry: copyable, usable from any thread; post returns false
// once the event loop has ended, and the worker then stops quietly.
using EventLoopProxy = EventSender<UserEvent>;

// Posts `event` as UserEvent::Git; false when the loop has ended.
inline bool post_git_event(const EventLoopProxy& proxy, GitEvent event) {
  return proxy.post(UserEvent{UserEvent::Git{std::move(event)}});
}

}  // namespace tolvan
