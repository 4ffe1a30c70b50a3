#pragma once
// The first refresh, started before the event loop and the window exist. git's
// queries take most of the time before History can be shown, and SDL, the window,
// the GL context and the fonts take much of the rest; run side by side, History
// shows about when git is done. A thread works out which refresh the window will
// ask for first (the same session, configuration and start folder, through the
// same tab functions) and runs it; the window's first refresh request, when it is
// that one, takes the result instead of running the queries again.
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "app/model/window_ports.h"
#include "config/config.h"
#include "config/pending_config.h"
#include "git/git_event.h"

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
  // refresh itself, and the early result is dropped. Waits for the thread to
  // have chosen its refresh (reading the session and configuration and asking
  // git for the top folder, as the window has just done).
  bool adopt(const GitEventSink& sink, std::string_view folder, bool all_branches,
             std::uint64_t sequence);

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

 private:
  void deliver();  // with mutex_ held: posts the result once both sides are there

  std::mutex mutex_;
  std::condition_variable chosen_cv_;
  bool chosen_ = false;
  std::optional<Request> request_;
  std::optional<GitEvent> result_;
  bool asked_ = false;
  bool delivered_ = false;
  std::optional<std::pair<GitEventSink, std::uint64_t>> taker_;
};

// The refresh the window's start-up asks for first, worked out on a scratch
// window state that stores no session: none when it asks for none.
std::optional<EarlyRefresh::Request> first_refresh_request(std::optional<std::string> start_folder,
                                                           const Config& config);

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

  EarlyRefreshJobs(JobStarter& inner, std::shared_ptr<EarlyRefresh> early)
      : inner_(inner), early_(std::move(early)) {}
  void start_refresh(GitEventSink sink, std::string folder, bool all_branches,
                     std::uint64_t sequence) override;
  void start_command(GitEventSink sink, CommandLine line, std::string folder,
                     std::uint64_t job_id) override {
    inner_.start_command(std::move(sink), std::move(line), std::move(folder), job_id);
  }
  void start_commands(GitEventSink sink, std::vector<CommandLine> lines, std::string folder,
                      std::uint64_t job_id) override {
    inner_.start_commands(std::move(sink), std::move(lines), std::move(folder), job_id);
  }
  void start_diff(GitEventSink sink, DiffRequest request) override {
    inner_.start_diff(std::move(sink), std::move(request));
  }

 private:
  struct Held {
    GitEventSink sink;
    std::string folder;
    bool all_branches;
    std::uint64_t sequence;
  };
  JobStarter& inner_;
  std::shared_ptr<EarlyRefresh> early_;
  bool released_ = false;
  std::optional<Held> held_;
};

}  // namespace tolvan
