#pragma once
// Waiting for something a test can observe (a file written, a process gone, a
// window shown) instead of sleeping for a fixed time: the wait ends as soon as
// the condition holds, and its limit is generous, so a loaded machine makes a
// test slower, never wrong.
#include <chrono>
#include <functional>

namespace tolvan::testing {

// Calls `done` every `step` until it answers true or `limit` has passed; the
// last answer.
bool poll_until(const std::function<bool()>& done,
                std::chrono::milliseconds limit = std::chrono::seconds(10),
                std::chrono::milliseconds step = std::chrono::milliseconds(50));

}  // namespace tolvan::testing
