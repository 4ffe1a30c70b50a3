#pragma once
// The Git window on paper, beside the real one in an end-to-end test: a window
// state the size of the program's client area with the repository loaded as the
// program's refresh loads it, so the window's own layout functions say where
// to press. The program runs at scale 1 (TOLVAN_SCALE=1) so that its pixels
// are the paper's.
#include <cstdint>
#include <string>
#include <utility>

#include "app/end_to_end.h"
#include "app/window_harness.h"
#include "app/worker_results.h"
#include "git/refresh.h"
#include "ui/layout_rect.h"

namespace tolvan::testing {

// The middle of a span, in whole pixels.
inline int centre(float start, float length) { return static_cast<int>(start + length / 2); }

// A press at the middle of `r` in the program's window.
inline void press_centre(const RunningProgram& program, const LayoutRect& r, int button = 1) {
  program.press(centre(r.x, r.w), centre(r.y, r.h), button);
}

// The same, waiting until the program has handled the press and drawn what it
// changed; false when it has not within 20 s.
inline bool press_centre_drawn(const RunningProgram& program, const LayoutRect& r, int button = 1) {
  return program.press_drawn(centre(r.x, r.w), centre(r.y, r.h), button);
}

struct PaperWindow : WindowHarness {
  std::string folder;

  // Opened at the program's size `g` at once, or with open() once it is known.
  explicit PaperWindow(std::string repo_folder) : folder(std::move(repo_folder)) {}
  PaperWindow(const WindowGeometry& g, std::string repo_folder) : PaperWindow(repo_folder) {
    open(g);
  }
  // The window's ports point into the harness: it stays where it was made.
  PaperWindow(const PaperWindow&) = delete;
  PaperWindow& operator=(const PaperWindow&) = delete;

  // Takes the size of the program's client area and opens the one tab, empty
  // until load.
  void open(const WindowGeometry& g) {
    w.surface_width = static_cast<std::uint32_t>(g.width);
    w.surface_height = static_cast<std::uint32_t>(g.height);
    add_tabs({folder});
  }

  // Takes the repository as it is now, as a refresh listing every branch (or the
  // current one) takes it.
  void load(bool all_branches) {
    const RefreshResults results =
        refresh_fan_out(folder, log_arguments(all_branches), folder + "/.gitmodules");
    apply_job_result(w, GitEvent{GitEvent::RepoLoaded{folder, assemble_snapshot(results),
                                                      ++w.view.refresh_started}});
  }
};

}  // namespace tolvan::testing
