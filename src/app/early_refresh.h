#pragma once
// The first refresh, started before the event loop and the window exist. git's
// queries take most of the time before History can be shown, and the window shell,
// the window, the GL context and the fonts take much of the rest; run side by side, History
// shows about when git is done. A thread works out which refresh the window will
// ask for first (the same session, configuration and start folder, through the
// same tab functions) and runs it; the window's first refresh request, when it is
// that one, takes the result instead of running the queries again. The folders
// the thread looks up on the way (the start folder, the current directory) are
// the window's too: its start-up takes those answers instead of asking git
// again, and never waits for them on the UI thread.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/model/window_ports.h"
#include "config/config.h"
#include "config/pending_config.h"
#include "git/git_event.h"
#include "git/toplevel.h"

namespace tolvan {

class EarlyRefresh {
 public:
  // Starts the thread. None when no thread can be started (the window then
  // refreshes as usual).
  // `config` is init.lua as the window will use it (read once, for both); the
  // thread waits for it as the window does, at most until its deadline.
  static std::shared_ptr<EarlyRefresh> start(std::optional<std::string> start_folder,
                                             PendingConfig config);

  // The first call only: when the refresh of `folder` with `all_branches` is the
  // one running early, its result goes to `sink` with `sequence` (now or when
  // it is ready) and the answer is true. Otherwise false: the caller runs the
  // refresh itself, and the early result is dropped. Never waits: asked before
  // the thread has chosen its refresh (a lookup of the start folder may take
  // git's whole time limit), the answer is true, and when the choice turns out
  // to be another refresh the thread calls `otherwise`, which runs this one.
  bool adopt(const GitEventSink& sink, std::string_view folder, bool all_branches,
             std::uint64_t sequence, std::function<void()> otherwise);

  // The top folders the thread looked up while choosing, each given to the
  // window once: the window's start-up asks for the same folders, and git is not
  // asked twice. take_lookup gives an answer the thread already has, or none.
  // adopt_lookup posts the answer to `sink` as GitEvent::TopLevelFound, now or
  // once the thread has chosen (then, for a folder it did not look up, after a
  // lookup of its own on a worker) and is true; false when the thread has chosen
  // without looking that folder up (the caller asks git itself).
  void record_lookup(std::string folder, TopLevel answer);
  // The window is going: what it asked for and the thread has not answered yet
  // is dropped (an `otherwise` would start a refresh through a job starter that
  // is gone). Waits for an answer being given at the moment.
  void forget_waiting();
  std::optional<TopLevel> take_lookup(std::string_view folder);
  bool adopt_lookup(const GitEventSink& sink, const TopLevelRequest& request);

  // The thread's body (tests run it directly): `choose` names the refresh, then
  // `run` is run for it.
  struct Request {
    std::string folder;
    bool all_branches = true;
  };
  void run(const std::function<std::optional<Request>()>& choose,
           const std::function<GitEvent(const Request&)>& run);

  // Whether the result has been posted to the window.
  bool delivered();

  // The refresh's history preview: posted to the window with the sequence it
  // gave, now or once it asks; dropped when the result is there first.
  void offer_preview(GitEvent preview);

 private:
  void deliver();  // with mutex_ held: posts the result once both sides are there
  std::optional<TopLevel> take_lookup_locked(std::string_view folder);

  struct WaitingRefresh {
    GitEventSink sink;
    std::string folder;
    bool all_branches = true;
    std::uint64_t sequence = 0;
    std::function<void()> otherwise;
  };

  std::mutex mutex_;
  bool chosen_ = false;
  std::optional<Request> request_;
  std::optional<GitEvent> result_;
  std::optional<GitEvent> preview_;
  bool asked_ = false;
  bool delivered_ = false;
  std::optional<std::pair<GitEventSink, std::uint64_t>> taker_;
  std::optional<WaitingRefresh> waiting_refresh_;  // asked for before the choice
  std::vector<std::pair<std::string, TopLevel>> lookups_;
  std::vector<std::pair<GitEventSink, TopLevelRequest>> waiting_lookups_;
};

// The refresh the window's start-up asks for first, worked out on a scratch
// window state that stores no session: none when it asks for none. The folders
// it opens are looked up with `lookup` (on the calling thread), find_toplevel
// without one.
std::optional<EarlyRefresh::Request> first_refresh_request(std::optional<std::string> start_folder,
                                                           const Config& config);
std::optional<EarlyRefresh::Request> first_refresh_request(
    std::optional<std::string> start_folder, const Config& config,
    const std::function<TopLevel(std::string_view)>& lookup);

// The window's job starter with the early refresh in front: the first refresh
// request is offered to it, everything else goes to `inner`. A refresh asked for
// once the early result is out (the one the window's focus left pending) is held
// until release(), which the loop calls after drawing, so its git processes do
// not compete with the frame that first shows History.
class EarlyRefreshJobs final : public JobStarter {
 public:
  // Starts a held refresh once the early result has been delivered; after that
  // nothing is held again.
  void release();
  // The window's start-up has opened what it opens: from now on every folder's
  // top folder is asked of git afresh (a later open of the same folder may find
  // a repository made since).
  void end_start() { starting_ = false; }

  EarlyRefreshJobs(JobStarter& inner, std::shared_ptr<EarlyRefresh> early)
      : inner_(inner), early_(std::move(early)) {}
  ~EarlyRefreshJobs() override;
  EarlyRefreshJobs(const EarlyRefreshJobs&) = delete;
  EarlyRefreshJobs& operator=(const EarlyRefreshJobs&) = delete;
  void start_refresh(GitEventSink sink, std::string folder, bool all_branches,
                     std::uint64_t sequence, std::optional<std::string> known_refs) override;
  void start_job(GitEventSink sink, GitJob job) override {
    inner_.start_job(std::move(sink), std::move(job));
  }
  void start_diff(GitEventSink sink, DiffRequest request) override {
    inner_.start_diff(std::move(sink), std::move(request));
  }
  // During the start-up, the lookups the early thread made.
  std::expected<void, std::string> start_toplevel(GitEventSink sink,
                                                  TopLevelRequest request) override;
  std::optional<TopLevel> toplevel_at_hand(std::string_view folder) override;

 private:
  struct Held {
    GitEventSink sink;
    std::string folder;
    bool all_branches;
    std::uint64_t sequence;
    std::optional<std::string> known_refs;
  };
  JobStarter& inner_;
  std::shared_ptr<EarlyRefresh> early_;
  bool released_ = false;
  bool starting_ = true;
  std::optional<Held> held_;
};

}  // namespace tolvan
