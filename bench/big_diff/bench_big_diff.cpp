// Selecting a file with a huge diff, as the window does it: the press asks for the
// diff and draws at once, the worker reads git's diff and makes the pane's text,
// and the result is applied and drawn. Reports the time the UI thread spends on
// the press, the time from the selection to the frame that shows the diff, and
// the peak memory above the idle window. Targets: the press under 50 ms, the diff
// on screen under 0.5 s, under 64 MiB.
//
//   bench_big_diff [scratch folder, default a new one under /tmp]
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/actions/selected_diff.h"
#include "app/draw/git_frame.h"
#include "app/draw/git_window_text.h"
#include "app/model/git_window_state.h"
#include "app/model/window_ports.h"
#include "app/worker_results.h"
#include "config/load_config.h"
#include "git/refresh.h"
#include "platform/process.h"

namespace {

using namespace tolvan;

// Keeps the diff load the window asks for, so the benchmark runs it as the
// worker would, on a clock of its own.
class HeldJobs final : public JobStarter {
 public:
  std::vector<DiffRequest> diffs;
  void start_refresh(GitEventSink, std::string, bool, std::uint64_t,
                     std::optional<std::string>) override {}
  void start_job(GitEventSink, GitJob) override {}
  void start_diff(GitEventSink, DiffRequest request) override {
    diffs.push_back(std::move(request));
  }
  std::expected<void, std::string> start_toplevel(GitEventSink, TopLevelRequest) override {
    return {};
  }
};

class PlainDraft final : public CommitDraft {
 public:
  std::string text() const override { return {}; }
  void set_text(std::string_view) override {}
  void put_back(std::string_view) override {}
};

void git(const std::string& folder, std::vector<std::string> args) {
  args.insert(args.begin(), {"-C", folder});
  const ProcessResult r = run_process({"git", args, {}});
  if (!r.started || r.exit_code != 0) {
    std::fprintf(stderr, "git %s failed: %s\n", args[2].c_str(), r.err.c_str());
    std::exit(1);
  }
}

// Kernel memory figures of this process, KiB: "VmRSS" now, "VmHWM" the peak.
long status_kib(const char* field) {
  std::ifstream in("/proc/self/status");
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(field, 0) == 0)
      return std::atol(line.c_str() + std::char_traits<char>::length(field) + 1);
  }
  return -1;
}

// Makes the peak start again from the present size.
void reset_peak() { std::ofstream("/proc/self/clear_refs") << "5"; }

}  // namespace

int main(int argc, char** argv) {
  std::string folder;
  if (argc > 1) {
    folder = argv[1];
    std::filesystem::create_directories(folder);
  } else {
    char pattern[] = "/tmp/tolvan-big-diff-XXXXXX";
    if (!mkdtemp(pattern)) return 1;
    folder = pattern;
  }
  ::setenv("GIT_CONFIG_NOSYSTEM", "1", 1);
  ::setenv("GIT_CONFIG_GLOBAL", "/dev/null", 1);
  git(folder, {"init", "-q", "-b", "main"});
  git(folder, {"config", "user.name", "bench"});
  git(folder, {"config", "user.email", "bench@example.com"});
  {
    std::ofstream old(folder + "/lines.txt");
    for (int i = 0; i < 50000; ++i) old << "old line " << i << "\n";
  }
  git(folder, {"add", "lines.txt"});
  git(folder, {"commit", "-q", "-m", "base"});
  {
    // Every line changed: 50,000 removed and 50,000 added, a 100,000-line diff.
    std::ofstream changed(folder + "/lines.txt");
    for (int i = 0; i < 50000; ++i) changed << "new line " << i << "\n";
  }
  std::ofstream(folder + "/big.txt") << std::string(50u * 1024 * 1024, 'a');
  git(folder, {"add", "big.txt"});

  SteadyClock clock;
  HeldJobs jobs;
  PlainDraft draft;
  GitWindowPorts ports{&clock, nullptr, &jobs, &draft, nullptr};
  GitWindowState w = make_git_window_state(ports, GitEventSink{}, Config::defaults(), Session{});
  w.scale = 1;
  w.surface_width = 1600;
  w.surface_height = 1000;
  w.tabs.push_back(RepoTab{folder, std::nullopt});
  w.active_tab = 0;
  w.folder = folder;
  w.view.view_mode = ViewMode::FileStatus;
  w.view.status = parse_status(query_status(folder).output);
  GitWindowText text(FontSystem{}, "JetBrains Mono", 1);
  build_git_frame(w, text, clock.now());  // the idle window, shaped once

  struct Case {
    const char* name;
    const char* path;
    bool staged;
  };
  const Case cases[] = {{"staged 50 MB one-line file", "big.txt", true},
                        {"100,000-line diff", "lines.txt", false}};
  std::printf("repository   %s\n", folder.c_str());
  bool within = true;
  for (const Case& c : cases) {
    // Each case in a process of its own, so the one before leaves nothing in the
    // heap that the next could reuse unseen.
    std::fflush(stdout);
    const pid_t child = fork();
    if (child == 0) {
      const long idle = status_kib("VmRSS:");
      reset_peak();
      const auto since = [](std::chrono::steady_clock::time_point t) {
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t)
            .count();
      };
      const auto start = std::chrono::steady_clock::now();
      w.view.file_selection = FileSelection{{c.path}, c.path, 0, c.staged};
      load_selected_diff(w);
      build_git_frame(w, text, clock.now());
      const double press_ms = since(start);
      if (jobs.diffs.size() != 1) _exit(4);
      DiffRequest request = jobs.diffs.front();
      DiffOutcome outcome = load_diff(request);
      handle_git_event(w, GitEvent{GitEvent::DiffLoaded{std::move(request), std::move(outcome)}});
      const GitFrame frame = build_git_frame(w, text, clock.now());
      const double ms = since(start);
      const long above = status_kib("VmHWM:") - idle;
      std::printf(
          "%-28s press %5.1f ms   diff on screen %7.1f ms   peak %6.1f MiB above idle "
          "(%.1f MiB)   pane %zu bytes, %zu text areas\n",
          c.name, press_ms, ms, above / 1024.0, idle / 1024.0, w.view.diff_text.size(),
          frame.base_areas.size());
      std::fflush(stdout);
      _exit(press_ms < 50 && ms < 500 && above < 64 * 1024 ? 0 : 3);
    }
    int status = 0;
    waitpid(child, &status, 0);
    within = within && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }
  std::printf("targets      press under 50 ms, diff under 500 ms, under 64 MiB: %s\n",
              within ? "met" : "MISSED");
  if (argc <= 1) std::filesystem::remove_all(folder);
  return within ? 0 : 3;
}
