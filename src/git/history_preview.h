#pragma once
// The history's first rows, ahead of the log query. `--date-order` makes git walk
// the whole history before it prints a line when the repository has no
// commit-graph file; git's default order prints as it walks and stops at the
// 500th commit. The two give the same rows unless commit dates are skewed, and
// the log query's rows replace the preview's either way.
//
// The refresh's other queries wait until the preview has been taken (applied or
// dropped), at most kPreviewTakenWait, so their git processes do not compete
// with the frame that first shows the rows.
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace tolvan {

// A preview query that has not ended by then is given up: the log query follows.
inline constexpr std::chrono::milliseconds kPreviewTimeLimit{2000};
// How long the refresh waits for its preview to be taken before it goes on.
inline constexpr std::chrono::milliseconds kPreviewTakenWait{1000};

// The log query's arguments in git's default order.
std::vector<std::string> preview_log_arguments(const std::vector<std::string>& log_args);

// Told when the last copy of the hold it gives is gone.
class PreviewTaken {
 public:
  // The hold: the preview event carries it, and whoever ends the event's life
  // (applies it, drops it, fails to post it) releases the waiter.
  static std::pair<std::shared_ptr<PreviewTaken>, std::shared_ptr<const void>> make();
  // Until the hold is gone or `limit` has passed; true when it is gone.
  bool wait_for(std::chrono::milliseconds limit);

 private:
  void release();
  std::mutex mutex_;
  std::condition_variable released_cv_;
  bool released_ = false;
};

}  // namespace tolvan
