/*
 * Checks the condition before each sleep against a steady-clock deadline, so a true condition
 * returns at once, and even a zero limit checks once.
 */
#include "support/poll_until.h"

#include <thread>

namespace tolvan::testing {

bool poll_until(const std::function<bool()>& done, std::chrono::milliseconds limit,
                std::chrono::milliseconds step) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (true) {
    if (done()) return true;
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(step);
  }
}

}  // namespace tolvan::testing
