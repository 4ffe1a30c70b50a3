// Measures a whole repository refresh (the twelve parallel queries and the
// snapshot assembly) against each query run alone. Because the queries run at the
// same time, a refresh should take about as long as its slowest query.
//
//   bench_refresh <repository folder> [runs=10] [--all-branches]
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "git/refresh.h"
#include "git/toplevel.h"

namespace {

using Clock = std::chrono::steady_clock;

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

template <class F>
double time_ms(F&& f) {
  const auto start = Clock::now();
  f();
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

const char* const kSlotNames[tolvan::kRefreshQueryCount] = {
    "current_branch", "status",  "log",        "ahead_behind", "local_branches", "remote_branches",
    "tags",           "stashes", "submodules", "remotes",      "upstream"};

}  // namespace

int main(int argc, char** argv) {
  using namespace tolvan;
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <repository folder> [runs=10] [--all-branches]\n", argv[0]);
    return 2;
  }
  const std::string folder = argv[1];
  int runs = 10;
  bool all_branches = false;
  for (int i = 2; i < argc; ++i) {
    if (std::strcmp(argv[i], "--all-branches") == 0) {
      all_branches = true;
    } else {
      runs = std::max(1, std::atoi(argv[i]));
    }
  }
  if (const TopLevel top = find_toplevel(folder); !top || !*top) {
    std::fprintf(stderr, "not a git work tree (or git missing): %s\n", folder.c_str());
    return 1;
  }
  const std::vector<std::string> log_args = log_arguments(all_branches);

  // One warm-up of everything, so the first measured run does not pay for cold
  // caches alone.
  RepoSnapshot snapshot = assemble_snapshot(refresh_fan_out(folder, log_args));

  // Refreshes and lone queries take turns, so a change in the machine's load
  // (other programs building, say) weighs on both sides alike.
  std::vector<double> refresh_ms;
  std::vector<std::vector<double>> query_ms(kRefreshQueryCount);
  for (int r = 0; r < runs; ++r) {
    refresh_ms.push_back(
        time_ms([&] { snapshot = assemble_snapshot(refresh_fan_out(folder, log_args)); }));
    for (std::size_t slot = 0; slot < kRefreshQueryCount; ++slot) {
      query_ms[slot].push_back(
          time_ms([&] { run_refresh_query(static_cast<RefreshSlot>(slot), folder, log_args); }));
    }
  }
  std::vector<double> query_median(kRefreshQueryCount);
  for (std::size_t slot = 0; slot < kRefreshQueryCount; ++slot)
    query_median[slot] = median(query_ms[slot]);
  const auto slowest = std::max_element(query_median.begin(), query_median.end());
  const double refresh = median(refresh_ms);

  rusage usage{}, children{};
  getrusage(RUSAGE_SELF, &usage);
  getrusage(RUSAGE_CHILDREN, &children);

  std::printf("repository      %s (%s)\n", folder.c_str(),
              all_branches ? "all branches" : "HEAD only");
  std::printf("snapshot        %zu status, %zu commits, %zu branches, %zu tags, %zu stashes\n",
              snapshot.status.size(), snapshot.commits.size(), snapshot.branches.size(),
              snapshot.tags.size(), snapshot.stashes.size());
  std::printf("runs            %d\n", runs);
  for (std::size_t slot = 0; slot < kRefreshQueryCount; ++slot) {
    std::printf("  query %-16s median %8.2f ms\n", kSlotNames[slot], query_median[slot]);
  }
  std::printf("refresh median  %8.2f ms\n", refresh);
  std::printf("slowest query   %8.2f ms (%s)\n", *slowest,
              kSlotNames[slowest - query_median.begin()]);
  std::printf("ratio           %8.3f (target <= 1.10)\n", refresh / *slowest);
  std::printf("peak memory     %ld KiB (this process), %ld KiB (largest git child)\n",
              usage.ru_maxrss, children.ru_maxrss);
  return 0;
}
