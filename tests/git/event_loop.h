#pragma once
// An in-memory event loop for worker tests: a channel whose wake notifies a
// condition variable, so a test can wait for the worker's one post.
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>

#include "git/user_event.h"

namespace tolvan::testing {

class TestLoop {
 public:
  TestLoop() : channel_(std::make_shared<EventChannel<UserEvent>>()) {
    channel_->set_wake([this] {
      std::lock_guard lock(mutex_);
      ++wakes_;
      cv_.notify_all();
    });
  }

  EventLoopProxy proxy() const { return EventLoopProxy(channel_); }
  EventChannel<UserEvent>& channel() { return *channel_; }

  // Waits for at least `n` posts (up to a generous limit), then drains.
  std::deque<UserEvent> wait_for(std::size_t n) {
    std::unique_lock lock(mutex_);
    cv_.wait_for(lock, std::chrono::seconds(60), [&] { return wakes_ >= n; });
    lock.unlock();
    return channel_->drain();
  }

 private:
  std::shared_ptr<EventChannel<UserEvent>> channel_;
  std::mutex mutex_;
  std::condition_variable cv_;
  std::size_t wakes_ = 0;
};

// The GitEvent inside a UserEvent::Git, or none.
inline std::optional<GitEvent> git_event(const UserEvent& e) {
  if (const auto* g = std::get_if<UserEvent::Git>(&e.value)) return g->event;
  return std::nullopt;
}

}  // namespace tolvan::testing
