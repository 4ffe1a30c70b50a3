#pragma once
// session.json in a scratch folder (or at a given path) whose writes a test can
// hold: a held write waits until let_go (at most 20 s). Every write notes the
// thread it ran on and what it wrote, so a write on the test's own thread (the
// UI thread of the code under test) shows as a failure rather than a hang.
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

#include "app/session/session.h"
#include "app/session/session_writer.h"
#include "support/scratch_dir.h"

namespace tolvan::testing {

class HeldStorage {
  ScratchDir dir_;  // before `file`, which may lie in it

 public:
  HeldStorage() : file(std::filesystem::path(dir_.path()) / "session.json") {}
  explicit HeldStorage(std::filesystem::path at) : file(std::move(at)) {}

  std::filesystem::path file;

  SessionStorage storage() {
    return {[this] { return load_session(file); },
            [this](const Session& s) {
              std::unique_lock lock(mutex_);
              threads_.push_back(std::this_thread::get_id());
              ++started_;
              changed_.notify_all();
              // Held on the test's own thread it would wait for itself: it is
              // only noted then, and the test fails on the thread it ran on.
              if (std::this_thread::get_id() != holder_)
                changed_.wait_for(lock, std::chrono::seconds(20), [&] { return !held_; });
              lock.unlock();
              save_session(s, file);
              lock.lock();
              written_.push_back(s);
            }};
  }

  void hold() {
    std::lock_guard lock(mutex_);
    held_ = true;
    holder_ = std::this_thread::get_id();
  }
  void let_go() {
    {
      std::lock_guard lock(mutex_);
      held_ = false;
    }
    changed_.notify_all();
  }
  // Waits until `n` writes have begun.
  bool wait_started(int n) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(20), [&] { return started_ >= n; });
  }
  std::vector<std::thread::id> threads() {
    std::lock_guard lock(mutex_);
    return threads_;
  }
  // What the finished writes wrote, in order.
  std::vector<Session> written() {
    std::lock_guard lock(mutex_);
    return written_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool held_ = false;
  std::thread::id holder_;
  int started_ = 0;
  std::vector<std::thread::id> threads_;
  std::vector<Session> written_;
};

}  // namespace tolvan::testing
