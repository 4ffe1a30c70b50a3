// Assembles Git window frames without a GPU (layout, text shaping and the
// instance lists) at 1920×1080 with 500 commits and 5,000 status entries, the
// way the program does on each redraw, with the real fonts:
//   HistoryFrame      a redraw of an unchanged History view
//   HistoryWheelStep  one wheel notch over History, then the frame it asks for
//   FileStatusFrame   a redraw of File Status with every entry unstaged
// Each reports the lines the text layer shaped per frame.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "app/draw/git_frame.h"
#include "app/draw/git_window_text.h"
#include "app/input/pointer_input.h"
#include "app/worker_results.h"

namespace tolvan {
namespace {

constexpr std::size_t kCommits = 500;
constexpr std::size_t kStatusEntries = 5000;

RepoSnapshot synthetic_snapshot() {
  RepoSnapshot s;
  s.current_branch = "main";
  for (std::size_t i = 0; i < kCommits; ++i) {
    CommitEntry c;
    c.hash = std::to_string(1000000 + i * 7919);
    c.author = "Author " + std::to_string(i % 37);
    c.date = std::to_string(i / 10 + 1) + " days ago";
    c.subject = "Change number " + std::to_string(i) + ": adjust the parser for edge cases";
    if (i + 1 < kCommits) c.parents.push_back(std::to_string(1000000 + (i + 1) * 7919));
    // A merge now and then, so the graph has more than one lane.
    if (i % 25 == 0 && i + 5 < kCommits)
      c.parents.push_back(std::to_string(1000000 + (i + 5) * 7919));
    if (i % 50 == 0) c.refs.push_back("tag: v" + std::to_string(i / 50));
    c.is_head = i == 0;
    if (i == 0) c.refs.insert(c.refs.begin(), "HEAD -> main");
    s.commits.push_back(std::move(c));
  }
  for (std::size_t i = 0; i < kStatusEntries; ++i)
    s.status.push_back(
        {"src/module" + std::to_string(i % 40) + "/file" + std::to_string(i) + ".cpp", U' ', U'M'});
  s.branches.push_back({"main", true});
  s.remotes.push_back("origin");
  return s;
}

std::size_t shaped_lines(const GitWindowText& t) {
  std::size_t n = 0;
  for (const Buffer& b : t.history_columns) n += b.shape_count();
  for (const Buffer& b : t.file_texts) n += b.shape_count();
  n += t.side_panel_text.shape_count();
  return n;
}

struct Window {
  SteadyClock clock;
  GitWindowState w;
  std::unique_ptr<GitWindowText> text;

  explicit Window(ViewMode mode) {
    w.ports.clock = &clock;
    w.scale = 1;
    w.surface_width = 1920;
    w.surface_height = 1080;
    w.tab_bar_height = 30;
    w.side_panel_width = 210;
    w.theme = Theme::fallback();
    w.tabs.push_back(RepoTab{"/bench/repository", std::nullopt});
    w.active_tab = 0;
    w.folder = "/bench/repository";
    w.view.view_mode = mode;
    w.view.refresh_started = 1;
    apply_job_result(w, GitEvent{GitEvent::RepoLoaded{w.folder, synthetic_snapshot(), 1}});
    text = std::make_unique<GitWindowText>(FontSystem{}, "JetBrains Mono", w.scale);
    // Over the History list, for the wheel.
    w.pointer_x = 1000;
    w.pointer_y = 500;
    benchmark::DoNotOptimize(build_git_frame(w, *text, Instant{}));
  }
};

void report_shaping(benchmark::State& state, const GitWindowText& text, std::size_t before) {
  state.counters["shaped_lines_per_frame"] = benchmark::Counter(
      static_cast<double>(shaped_lines(text) - before), benchmark::Counter::kAvgIterations);
}

void HistoryFrame(benchmark::State& state) {
  Window win(ViewMode::History);
  const std::size_t before = shaped_lines(*win.text);
  for (auto _ : state) {
    win.w.redraw_pending = true;
    benchmark::DoNotOptimize(build_git_frame(win.w, *win.text, Instant{}));
  }
  report_shaping(state, *win.text, before);
}
BENCHMARK(HistoryFrame)->Unit(benchmark::kMicrosecond);

void HistoryWheelStep(benchmark::State& state) {
  Window win(ViewMode::History);
  const std::size_t before = shaped_lines(*win.text);
  // Down the list and back up, 40 notches each way, as a user reading it would.
  int step = 0;
  for (auto _ : state) {
    const float dy = (step++ / 40) % 2 == 0 ? -1.0f : 1.0f;
    handle_wheel(win.w, win.text->commit_field, win.text->font_system, 0, dy);
    benchmark::DoNotOptimize(build_git_frame(win.w, *win.text, Instant{}));
  }
  report_shaping(state, *win.text, before);
}
BENCHMARK(HistoryWheelStep)->Unit(benchmark::kMicrosecond);

void FileStatusFrame(benchmark::State& state) {
  Window win(ViewMode::FileStatus);
  const std::size_t before = shaped_lines(*win.text);
  for (auto _ : state) {
    win.w.redraw_pending = true;
    benchmark::DoNotOptimize(build_git_frame(win.w, *win.text, Instant{}));
  }
  report_shaping(state, *win.text, before);
}
BENCHMARK(FileStatusFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tolvan

BENCHMARK_MAIN();
