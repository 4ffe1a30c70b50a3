/*
 * Rehearses the window's start-up on a worker thread to learn which refresh the window will ask
 * for first, runs that refresh early, and hands its preview and result to the window when the
 * window asks for the same one. EarlyRefresh is where the two sides meet, and all its state sits
 * behind one mutex. The thread calls run, record_lookup and offer_preview. The window reaches
 * adopt, adopt_lookup and take_lookup through EarlyRefreshJobs, which sends every other job to the
 * inner starter. deliver posts only once both a result or preview and a taker are present,
 * whichever side arrives last.
 */
#include "app/early_refresh.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "app/actions/start_tabs.h"
#include "app/model/git_window_state.h"
#include "app/session/session.h"
#include "config/load_config.h"
#include "git/jobs.h"
#include "git/refresh.h"
#include "platform/thread_start.h"

namespace tolvan {

namespace {

// Notes the refresh requests of the scratch state and runs nothing but the
// top-folder lookups, each at once on the calling thread (the early thread):
// every open of the rehearsal is carried out as soon as it is asked for.
class NotingJobs final : public JobStarter {
 public:
  // Only a reference is kept, so the lookup function must outlive these jobs;
  // first_refresh_request keeps both alive within one call.
  explicit NotingJobs(const std::function<TopLevel(std::string_view)>& lookup) : lookup_(lookup) {}
  std::optional<EarlyRefresh::Request> first;
  void start_refresh(GitEventSink, std::string folder, bool all_branches, std::uint64_t,
                     std::optional<std::string>) override {
    // Only the first request is noted; the refreshes that later tabs or opens ask for are ignored,
    // since the early result can serve only one.
    if (!first) first = EarlyRefresh::Request{std::move(folder), all_branches};
  }
  void start_job(GitEventSink, GitJob) override {}
  void start_diff(GitEventSink, DiffRequest) override {}
  // Never asked: every lookup is at hand.
  std::expected<void, std::string> start_toplevel(GitEventSink, TopLevelRequest) override {
    return {};
  }
  std::optional<TopLevel> toplevel_at_hand(std::string_view folder) override {
    return lookup_(folder);
  }

 private:
  const std::function<TopLevel(std::string_view)>& lookup_;
};

}  // namespace

std::optional<EarlyRefresh::Request> first_refresh_request(std::optional<std::string> start_folder,
                                                           const Config& config) {
  return first_refresh_request(std::move(start_folder), config,
                               [](std::string_view folder) { return find_toplevel(folder); });
}

std::optional<EarlyRefresh::Request> first_refresh_request(
    std::optional<std::string> start_folder, const Config& config,
    const std::function<TopLevel(std::string_view)>& lookup) {
  const Session session = load_session();
  SteadyClock clock;
  NotingJobs jobs(lookup);
  HeldDraft draft;
  GitWindowPorts ports;
  ports.clock = &clock;
  ports.jobs = &jobs;
  ports.commit_field = &draft;
  // The empty sink means events from the rehearsal reach no one; only the noted request matters.
  GitWindowState w = make_git_window_state(ports, GitEventSink{}, config, session);
  w.session_file.reset();  // the window stores the session, not this rehearsal
  restore_tabs(w, session);
  // Whichever refresh these calls start first, in this order, becomes jobs.first.
  open_start_folder(w, std::move(start_folder));
  return jobs.first;
}

std::shared_ptr<EarlyRefresh> EarlyRefresh::start(std::optional<std::string> start_folder,
                                                  PendingConfig config) {
  auto early = std::make_shared<EarlyRefresh>();
  // Without a thread the start goes on without the early refresh.
  if (!spawn_detached([early, start_folder = std::move(start_folder), config = std::move(config)] {
        early->run(
            [&] {
              // Every folder looked up while choosing is recorded, so the window's start-up can
              // take the answer instead of asking git again.
              return first_refresh_request(start_folder, config.wait().config,
                                           [&](std::string_view folder) {
                                             TopLevel answer = find_toplevel(folder);
                                             early->record_lookup(std::string(folder), answer);
                                             return answer;
                                           });
            },
            [&early](const Request& r) {
              // The first rows wait with the result for the window that takes them.
              const GitEventSink preview([&early](GitEvent event) {
                early->offer_preview(std::move(event));
                return true;
              });
              // Sequence 0 is provisional: deliver overwrites the event's sequence with the one
              // the adopting window gave.
              return run_repository_refresh(r.folder, r.all_branches, 0, std::nullopt,
                                            kRefreshQueryTimeLimit, preview);
            });
      }))
    return nullptr;
  return early;
}

void EarlyRefresh::run(const std::function<std::optional<Request>()>& choose,
                       const std::function<GitEvent(const Request&)>& run) {
  // Choosing runs outside the lock, since a lookup may take git's whole time limit.
  std::optional<Request> request = choose();
  {
    // What the window asked for meanwhile is answered under the lock, so a
    // window that is gone (forget_waiting) is never answered.
    std::vector<std::function<void()>> answers;
    std::lock_guard lock(mutex_);
    request_ = request;
    chosen_ = true;
    for (auto& [sink, lookup] : waiting_lookups_) {
      // A lookup the thread already made is posted at once; a folder it never looked up gets its
      // own worker job.
      if (std::optional<TopLevel> answer = take_lookup_locked(lookup.folder)) {
        answers.push_back([sink, lookup, answer = *answer] {
          sink.post(GitEvent{GitEvent::TopLevelFound{lookup, answer}});
        });
      } else {
        answers.push_back([sink, lookup] { spawn_toplevel_job(sink, lookup); });
      }
    }
    waiting_lookups_.clear();
    if (waiting_refresh_) {
      WaitingRefresh waiting = std::move(*waiting_refresh_);
      waiting_refresh_.reset();
      // The refresh the window asked for before the choice is adopted only when folder and
      // all_branches both match; otherwise its `otherwise` starts it through the window's own
      // starter.
      if (request_ && request_->folder == waiting.folder &&
          request_->all_branches == waiting.all_branches) {
        taker_.emplace(std::move(waiting.sink), waiting.sequence);
      } else {
        answers.push_back(std::move(waiting.otherwise));
      }
    }
    for (const std::function<void()>& answer : answers) answer();
  }
  // With no request the thread ends here, and any later adopt returns false because request_ is
  // empty.
  if (!request) return;
  GitEvent result = run(*request);
  std::lock_guard lock(mutex_);
  result_ = std::move(result);
  deliver();
}

bool EarlyRefresh::adopt(const GitEventSink& sink, std::string_view folder, bool all_branches,
                         std::uint64_t sequence, std::function<void()> otherwise) {
  std::lock_guard lock(mutex_);
  // asked_ is set even when the answer turns out false, so every later refresh goes straight to
  // the inner starter.
  if (asked_) return false;
  asked_ = true;
  if (!chosen_) {
    waiting_refresh_ =
        WaitingRefresh{sink, std::string(folder), all_branches, sequence, std::move(otherwise)};
    return true;
  }
  // On a mismatch no taker is ever set, so the early result is never posted.
  if (!request_ || request_->folder != folder || request_->all_branches != all_branches)
    return false;
  taker_.emplace(sink, sequence);
  deliver();
  return true;
}

void EarlyRefresh::forget_waiting() {
  std::lock_guard lock(mutex_);
  waiting_refresh_.reset();
  waiting_lookups_.clear();
}

void EarlyRefresh::record_lookup(std::string folder, TopLevel answer) {
  std::lock_guard lock(mutex_);
  lookups_.emplace_back(std::move(folder), std::move(answer));
}

// The answer is erased once taken, so each recorded folder is handed over only once; with
// duplicate entries the earliest is taken first.
std::optional<TopLevel> EarlyRefresh::take_lookup_locked(std::string_view folder) {
  const auto found = std::find_if(lookups_.begin(), lookups_.end(),
                                  [&](const auto& lookup) { return lookup.first == folder; });
  if (found == lookups_.end()) return std::nullopt;
  TopLevel answer = std::move(found->second);
  lookups_.erase(found);
  return answer;
}

std::optional<TopLevel> EarlyRefresh::take_lookup(std::string_view folder) {
  std::lock_guard lock(mutex_);
  return take_lookup_locked(folder);
}

bool EarlyRefresh::adopt_lookup(const GitEventSink& sink, const TopLevelRequest& request) {
  std::lock_guard lock(mutex_);
  if (std::optional<TopLevel> answer = take_lookup_locked(request.folder)) {
    sink.post(GitEvent{GitEvent::TopLevelFound{request, std::move(*answer)}});
    return true;
  }
  // After the choice no new lookups are recorded, so a folder missing now stays missing.
  if (chosen_) return false;
  waiting_lookups_.emplace_back(sink, request);
  return true;
}

void EarlyRefresh::offer_preview(GitEvent preview) {
  std::lock_guard lock(mutex_);
  // Once the result is out the preview has nothing to add (and is dropped,
  // which lets the refresh go on).
  if (delivered_) return;
  preview_ = std::move(preview);
  deliver();
}

void EarlyRefresh::deliver() {
  // A result there already replaces the preview: the window would draw the
  // preview's rows only to replace them in the same pass.
  if (result_) preview_.reset();
  // For example, a preview offered before any adopt waits in preview_; when adopt sets a taker
  // with sequence 7, the preview goes out carrying 7.
  if (preview_ && taker_) {
    if (auto* rows = std::get_if<GitEvent::HistoryPreview>(&preview_->value))
      rows->sequence = taker_->second;
    GitEvent event = std::move(*preview_);
    preview_.reset();
    taker_->first.post(std::move(event));
  }
  if (!result_ || !taker_) return;
  if (auto* loaded = std::get_if<GitEvent::RepoLoaded>(&result_->value))
    loaded->sequence = taker_->second;
  GitEvent event = std::move(*result_);
  result_.reset();
  taker_->first.post(std::move(event));
  taker_.reset();
  // From here on, previews are dropped and EarlyRefreshJobs holds the next refresh until release.
  delivered_ = true;
}

bool EarlyRefresh::delivered() {
  std::lock_guard lock(mutex_);
  return delivered_;
}

void EarlyRefreshJobs::start_refresh(GitEventSink sink, std::string folder, bool all_branches,
                                     std::uint64_t sequence,
                                     std::optional<std::string> known_refs) {
  // The fallback captures inner_ by reference; the destructor's forget_waiting keeps it from
  // running after these jobs are gone.
  if (early_ && early_->adopt(sink, folder, all_branches, sequence,
                              [&inner = inner_, sink, folder, all_branches, sequence, known_refs] {
                                inner.start_refresh(sink, folder, all_branches, sequence,
                                                    known_refs);
                              }))
    return;
  if (early_ && !released_ && early_->delivered()) {
    // Only one refresh is held, so a second request made before release replaces the first.
    held_ = Held{std::move(sink), std::move(folder), all_branches, sequence, std::move(known_refs)};
    return;
  }
  inner_.start_refresh(std::move(sink), std::move(folder), all_branches, sequence,
                       std::move(known_refs));
}

void EarlyRefreshJobs::release() {
  // Before delivery this returns without setting released_, so a later call can still release.
  if (released_ || !early_ || !early_->delivered()) return;
  released_ = true;
  if (!held_) return;
  Held h = std::move(*held_);
  held_.reset();
  inner_.start_refresh(std::move(h.sink), std::move(h.folder), h.all_branches, h.sequence,
                       std::move(h.known_refs));
}

EarlyRefreshJobs::~EarlyRefreshJobs() {
  if (early_) early_->forget_waiting();
}

std::expected<void, std::string> EarlyRefreshJobs::start_toplevel(GitEventSink sink,
                                                                  TopLevelRequest request) {
  // Outside start-up, or when the thread has chosen without that folder, git is asked through the
  // inner starter.
  if (starting_ && early_ && early_->adopt_lookup(sink, request)) return {};
  return inner_.start_toplevel(std::move(sink), std::move(request));
}

std::optional<TopLevel> EarlyRefreshJobs::toplevel_at_hand(std::string_view folder) {
  if (!starting_ || !early_) return std::nullopt;
  return early_->take_lookup(folder);
}

}  // namespace tolvan
