/*
 * Removes --date-order from the log arguments for the preview, and provides a one-shot latch: the
 * hold returned by make runs release when its last copy goes, which wakes wait_for; otherwise
 * wait_for returns false at its limit.
 */
#include "git/history_preview.h"

#include <algorithm>
#include <utility>

namespace tolvan {

std::vector<std::string> preview_log_arguments(const std::vector<std::string>& log_args) {
  std::vector<std::string> args = log_args;
  std::erase(args, std::string("--date-order"));
  return args;
}

std::pair<std::shared_ptr<PreviewTaken>, std::shared_ptr<const void>> PreviewTaken::make() {
  auto taken = std::make_shared<PreviewTaken>();
  // The hold points at the waiter it releases; its deleter frees nothing.
  std::shared_ptr<const void> hold(taken.get(), [taken](const void*) { taken->release(); });
  return {std::move(taken), std::move(hold)};
}

void PreviewTaken::release() {
  {
    std::lock_guard lock(mutex_);
    // Set under the mutex, so a waiter checking the predicate cannot miss it between its check and
    // its sleep.
    released_ = true;
  }
  released_cv_.notify_all();
}

bool PreviewTaken::wait_for(std::chrono::milliseconds limit) {
  std::unique_lock lock(mutex_);
  return released_cv_.wait_for(lock, limit, [this] { return released_; });
}

}  // namespace tolvan
