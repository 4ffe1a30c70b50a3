#pragma once
// A Git window state wired to recording fakes: a clock the test moves, a job
// starter that records instead of starting threads (top folders from a table or
// real git), a plain-string commit field and a recording window. session.json
// goes to a scratch folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "app/actions/repo_tabs.h"
#include "app/model/git_window_state.h"
#include "app/model/window_ports.h"
#include "app/worker_results.h"
#include "git/toplevel.h"
#include "platform/launch/recording_launch.h"
#include "platform/shell/recording_window.h"
#include "support/scratch_repo.h"

namespace tolvan::testing {

class ManualClock final : public Clock {
 public:
  Instant t = Instant{} + std::chrono::hours(1);
  Instant now() override { return t; }
};

struct StartedRefresh {
  std::string folder;
  bool all_branches = false;
  std::uint64_t sequence = 0;
  std::optional<std::string> known_refs = std::nullopt;
  friend bool operator==(const StartedRefresh&, const StartedRefresh&) = default;
};

struct StartedJob {
  std::vector<CommandLine> lines;  // one entry for a single command line
  std::string folder;
  std::uint64_t job_id = 0;
  friend bool operator==(const StartedJob&, const StartedJob&) = default;
};

inline void PrintTo(const StartedRefresh& r, std::ostream* os) {
  *os << "refresh(" << r.folder << ", all=" << r.all_branches << ", #" << r.sequence << ")";
}
inline void PrintTo(const StartedJob& j, std::ostream* os) {
  *os << "job#" << j.job_id << "(" << j.folder << ":";
  for (const auto& line : j.lines) {
    *os << " [";
    for (const auto& a : line) *os << " " << a;
    *os << " ]";
  }
  *os << ")";
}

// Records what the window starts instead of starting threads. A folder's top
// folder comes from a table (a folder not listed is outside any repository), or
// from real git; by default the answer is at hand, so an open is carried out at
// once. Without `answers_at_hand` each lookup waits in `lookups` until the test
// answers it (WindowHarness::answer_lookup), as a worker would.
class RecordingJobStarter final : public JobStarter {
 public:
  std::vector<StartedRefresh> refreshes;
  std::vector<StartedJob> jobs;
  std::vector<DiffRequest> diffs;  // started, not yet answered (WindowHarness::finish_diffs)
  std::map<std::string, std::string> toplevels;
  bool real_git = false;            // git answers, not the table
  bool toplevel_times_out = false;  // every answer comes too late
  bool answers_at_hand = true;
  std::vector<std::string> asked;        // every folder whose top folder was asked for
  std::vector<TopLevelRequest> lookups;  // started, not yet answered

  void start_refresh(GitEventSink, std::string folder, bool all_branches, std::uint64_t sequence,
                     std::optional<std::string> known_refs) override {
    refreshes.push_back({std::move(folder), all_branches, sequence, std::move(known_refs)});
  }
  void start_job(GitEventSink, GitJob job) override {
    jobs.push_back({std::move(job.lines), std::move(job.folder), job.id});
  }
  void start_diff(GitEventSink, DiffRequest request) override {
    diffs.push_back(std::move(request));
  }
  std::expected<void, std::string> start_toplevel(GitEventSink, TopLevelRequest request) override {
    asked.push_back(request.folder);
    lookups.push_back(std::move(request));
    return {};
  }
  std::optional<TopLevel> toplevel_at_hand(std::string_view folder) override {
    if (!answers_at_hand) return std::nullopt;
    asked.emplace_back(folder);
    return answer(folder);
  }

  // What git says of `folder`.
  TopLevel answer(std::string_view folder) const {
    if (toplevel_times_out) return std::unexpected(std::string(kGitTookTooLong));
    if (real_git) return find_toplevel(folder);
    auto it = toplevels.find(std::string(folder));
    if (it == toplevels.end()) return {};
    return {it->second};
  }
};

class StringDraft final : public CommitDraft {
 public:
  std::string value;
  std::string text() const override { return value; }
  void set_text(std::string_view t) override { value = std::string(t); }
  void put_back(std::string_view t) override { value = std::string(t); }
};

struct WindowHarness {
  ManualClock clock;
  RecordingWindow window;
  RecordingJobStarter jobs;
  StringDraft field;
  ScriptedFolderPicker picker;
  ScratchDir session_dir;
  GitWindowState w;

  // With `real_git` top folders come from git itself (scratch repositories),
  // otherwise from the job starter's table.
  explicit WindowHarness(bool real_git = false) {
    window.size = {1000, 700};
    jobs.real_git = real_git;
    GitWindowPorts ports{&clock, &window, &jobs, &field, &picker};
    w = make_git_window_state(ports, GitEventSink{}, Config::defaults(), Session{});
    w.session_file = std::filesystem::path(session_dir.path()) / "session.json";
  }

  // Tabs for `folders` as start-up restores them (nothing parked), the first active.
  void add_tabs(const std::vector<std::string>& folders) {
    for (const auto& f : folders) w.tabs.push_back(RepoTab{f, std::nullopt});
    activate_tab(w, 0, true);
    after_tab_change(w);
  }

  std::vector<std::string> tab_folders() const {
    std::vector<std::string> out;
    for (const auto& t : w.tabs) out.push_back(t.folder);
    return out;
  }

  // Reports the running refresh of every tab as done with an empty snapshot, as
  // its worker would; a tab runs one refresh at a time, so a test that expects the
  // next one to start lets the last one finish first.
  void finish_refreshes() {
    std::vector<std::pair<std::string, std::uint64_t>> running;
    if (w.active_tab && w.view.refreshing) running.emplace_back(w.folder, w.view.refresh_started);
    for (const RepoTab& t : w.tabs) {
      if (t.parked && t.parked->view.refreshing)
        running.emplace_back(t.folder, t.parked->view.refresh_started);
    }
    for (auto& [folder, sequence] : running)
      handle_git_event(w, GitEvent{GitEvent::RepoLoaded{folder, RepoSnapshot{}, sequence}});
  }

  // Answers the diff loads the window started, oldest first, as their workers
  // would (by default with real git and the real files), and applies each result;
  // a load that a result starts (the pending one) is answered too. The requests
  // answered, in order.
  using DiffAnswer = std::function<DiffOutcome(const DiffRequest&)>;
  std::vector<DiffRequest> finish_diffs(const DiffAnswer& answer = [](const DiffRequest& r) {
    return load_diff(r);
  }) {
    std::vector<DiffRequest> answered;
    while (!jobs.diffs.empty()) {
      DiffRequest request = jobs.diffs.front();
      jobs.diffs.erase(jobs.diffs.begin());
      answered.push_back(request);
      DiffOutcome outcome = answer(request);
      handle_git_event(w, GitEvent{GitEvent::DiffLoaded{std::move(request), std::move(outcome)}});
    }
    return answered;
  }

  // Answers the waiting lookup of `folder` (the oldest one) as its worker would,
  // with `answer` or else what the job starter says of it, and applies it.
  void answer_lookup(const std::string& folder, std::optional<TopLevel> answer = std::nullopt) {
    const auto it = std::find_if(jobs.lookups.begin(), jobs.lookups.end(),
                                 [&](const TopLevelRequest& r) { return r.folder == folder; });
    ASSERT_NE(it, jobs.lookups.end()) << "no lookup of " << folder << " waits";
    TopLevelRequest request = *it;
    jobs.lookups.erase(it);
    TopLevel found = answer ? *answer : jobs.answer(folder);
    handle_git_event(w, GitEvent{GitEvent::TopLevelFound{std::move(request), std::move(found)}});
  }

  // Frames draw and clear the pending redraw; tests that count redraws call this.
  void draw_frame() { w.redraw_pending = false; }
};

}  // namespace tolvan::testing
