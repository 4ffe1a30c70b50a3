#pragma once
// An in-memory event loop for worker tests: a channel of GitEvents whose wake
// notifies a condition variable, so a test can wait for a worker's one post.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>

#include "git/git_event.h"
#include "platform/event_channel.h"

namespace tolvan::testing {

class TestLoop {
 public:
  TestLoop() : channel_(std::make_shared<EventChannel<GitEvent>>()) {
    channel_->set_wake([this] {
      std::lock_guard lock(mutex_);
      ++wakes_;
      cv_.notify_all();
    });
  }

  // What a worker is given: each event it posts lands in the channel.
  GitEventSink sink() const {
    return GitEventSink(
        [channel = channel_](GitEvent event) { return channel->post(std::move(event)); });
  }
  EventChannel<GitEvent>& channel() { return *channel_; }

  // Waits for at least `n` posts (up to a generous limit), then drains.
  std::deque<GitEvent> wait_for(std::size_t n) {
    std::unique_lock lock(mutex_);
    cv_.wait_for(lock, std::chrono::seconds(60), [&] { return wakes_ >= n; });
    lock.unlock();
    return channel_->drain();
  }

 private:
  std::shared_ptr<EventChannel<GitEvent>> channel_;
  std::mutex mutex_;
  std::condition_variable cv_;
  std::size_t wakes_ = 0;
};

}  // namespace tolvan::testing
