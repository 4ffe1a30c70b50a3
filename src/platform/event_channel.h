#pragma once
// A thread-safe, ordered mailbox from worker threads to the UI thread.
//
// Workers hold an EventSender (a cheap copyable handle) and post values; the UI
// thread drains them in order. Every successful post calls the wake function, so
// a sleeping event loop notices. Once the channel is closed (the loop has ended)
// every post fails, and a worker that sees the failure stops quietly.
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>

namespace tolvan {

template <class T>
class EventChannel {
 public:
  // `wake` runs on the posting thread after the value is queued; it must be
  // thread-safe (the SDL shell pushes an SDL event, tests notify a condition).
  explicit EventChannel(std::function<void()> wake = {}) : wake_(std::move(wake)) {}

  // A channel may be made before its loop (the listener starts as soon as the
  // port is bound): what was posted before the wake existed wakes the loop now.
  void set_wake(std::function<void()> wake) {
    std::function<void()> now;
    {
      std::lock_guard lock(mutex_);
      wake_ = std::move(wake);
      if (!queue_.empty()) now = wake_;
    }
    if (now) now();
  }

  // Queues `value`; false once the channel is closed.
  bool post(T value) {
    std::function<void()> wake;
    {
      std::lock_guard lock(mutex_);
      if (closed_) return false;
      queue_.push_back(std::move(value));
      wake = wake_;
    }
    if (wake) wake();
    return true;
  }

  // Everything queued so far, oldest first.
  std::deque<T> drain() {
    std::lock_guard lock(mutex_);
    return std::exchange(queue_, {});
  }

  // Later posts fail; what is queued stays drainable.
  void close() {
    std::lock_guard lock(mutex_);
    closed_ = true;
  }

  bool closed() const {
    std::lock_guard lock(mutex_);
    return closed_;
  }

 private:
  mutable std::mutex mutex_;
  std::deque<T> queue_;
  std::function<void()> wake_;
  bool closed_ = false;
};

// The handle workers carry: copyable, safe to use from any thread.
template <class T>
class EventSender {
 public:
  EventSender() = default;
  explicit EventSender(std::shared_ptr<EventChannel<T>> channel) : channel_(std::move(channel)) {}

  // False when there is no channel or it is closed.
  bool post(T value) const { return channel_ && channel_->post(std::move(value)); }

  const std::shared_ptr<EventChannel<T>>& channel() const { return channel_; }

 private:
  std::shared_ptr<EventChannel<T>> channel_;
};

}  // namespace tolvan
