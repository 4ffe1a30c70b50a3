#include "app/early_refresh.h"

#include <memory>
#include <utility>

#include "app/actions/start_tabs.h"
#include "app/model/git_window_state.h"
#include "app/session/session.h"
#include "config/load_config.h"
#include "git/refresh.h"
#include "platform/thread_start.h"

namespace tolvan {

namespace {

// Notes the refresh requests of the scratch state and runs nothing.
class NotingJobs final : public JobStarter {
 public:
  std::optional<EarlyRefresh::Request> first;
  void start_refresh(GitEventSink, std::string folder, bool all_branches, std::uint64_t) override {
    if (!first) first = EarlyRefresh::Request{std::move(folder), all_branches};
  }
  void start_command(GitEventSink, CommandLine, std::string, std::uint64_t) override {}
  void start_commands(GitEventSink, std::vector<CommandLine>, std::string, std::uint64_t) override {
  }
  void start_diff(GitEventSink, DiffRequest) override {}
};

}  // namespace

std::optional<EarlyRefresh::Request> first_refresh_request(std::optional<std::string> start_folder,
                                                           const Config& config) {
  const Session session = load_session();
  SteadyClock clock;
  NotingJobs jobs;
  ProcessGit git;
  HeldDraft draft;
  GitWindowPorts ports;
  ports.clock = &clock;
  ports.jobs = &jobs;
  ports.git = &git;
  ports.commit_field = &draft;
  GitWindowState w = make_git_window_state(ports, GitEventSink{}, config, session);
  w.session_file.reset();  // the window stores the session, not this rehearsal
  restore_tabs(w, session);
  open_start_folder(w, std::move(start_folder));
  return jobs.first;
}

std::shared_ptr<EarlyRefresh> EarlyRefresh::start(std::optional<std::string> start_folder,
                                                  PendingConfig config) {
  auto early = std::make_shared<EarlyRefresh>();
  // Without a thread the start goes on without the early refresh.
  if (!spawn_detached(
          [early, start_folder = std::move(start_folder), config = std::move(config)] {
            early->run([&] { return first_refresh_request(start_folder, config.wait().config); },
                       [](const Request& r) {
                         return run_repository_refresh(r.folder, r.all_branches, 0);
                       });
          },
          ThreadFailure::Report))
    return nullptr;
  return early;
}

void EarlyRefresh::run(const std::function<std::optional<Request>()>& choose,
                       const std::function<GitEvent(const Request&)>& run) {
  std::optional<Request> request = choose();
  {
    std::lock_guard lock(mutex_);
    request_ = request;
    chosen_ = true;
  }
  chosen_cv_.notify_all();
  if (!request) return;
  GitEvent result = run(*request);
  std::lock_guard lock(mutex_);
  result_ = std::move(result);
  deliver();
}

bool EarlyRefresh::adopt(const GitEventSink& sink, std::string_view folder, bool all_branches,
                         std::uint64_t sequence) {
  std::unique_lock lock(mutex_);
  if (asked_) return false;
  asked_ = true;
  chosen_cv_.wait(lock, [&] { return chosen_; });
  if (!request_ || request_->folder != folder || request_->all_branches != all_branches)
    return false;
  taker_.emplace(sink, sequence);
  deliver();
  return true;
}

void EarlyRefresh::deliver() {
  if (!result_ || !taker_) return;
  if (auto* loaded = std::get_if<GitEvent::RepoLoaded>(&result_->value))
    loaded->sequence = taker_->second;
  GitEvent event = std::move(*result_);
  result_.reset();
  taker_->first.post(std::move(event));
  taker_.reset();
  delivered_ = true;
}

bool EarlyRefresh::delivered() {
  std::lock_guard lock(mutex_);
  return delivered_;
}

void EarlyRefreshJobs::start_refresh(GitEventSink sink, std::string folder, bool all_branches,
                                     std::uint64_t sequence) {
  if (early_ && early_->adopt(sink, folder, all_branches, sequence)) return;
  if (early_ && !released_ && early_->delivered()) {
    held_ = Held{std::move(sink), std::move(folder), all_branches, sequence};
    return;
  }
  inner_.start_refresh(std::move(sink), std::move(folder), all_branches, sequence);
}

void EarlyRefreshJobs::release() {
  if (released_ || !early_ || !early_->delivered()) return;
  released_ = true;
  if (!held_) return;
  Held h = std::move(*held_);
  held_.reset();
  inner_.start_refresh(std::move(h.sink), std::move(h.folder), h.all_branches, h.sequence);
}

}  // namespace tolvan
