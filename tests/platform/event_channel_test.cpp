#include "platform/event_channel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace tolvan {
namespace {

TEST(EventChannel, KeepsOrderAcrossThreadsAndWakesOnEachPost) {
  std::atomic<int> wakes = 0;
  auto channel = std::make_shared<EventChannel<int>>([&] { ++wakes; });
  EventSender<int> sender(channel);
  std::thread worker([sender] {
    for (int i = 0; i < 1000; ++i) ASSERT_TRUE(sender.post(i));
  });
  worker.join();
  auto values = channel->drain();
  ASSERT_EQ(values.size(), 1000u);
  for (int i = 0; i < 1000; ++i) EXPECT_EQ(values[i], i);
  EXPECT_EQ(wakes, 1000);
}

TEST(EventChannel, PostFailsOnceClosedAndDoesNotWake) {
  int wakes = 0;
  auto channel = std::make_shared<EventChannel<int>>([&] { ++wakes; });
  EventSender<int> sender(channel);
  EXPECT_TRUE(sender.post(1));
  channel->close();
  EXPECT_FALSE(sender.post(2));
  EXPECT_EQ(wakes, 1);
  EXPECT_EQ(channel->drain().size(), 1u);
  EXPECT_FALSE(EventSender<int>().post(3));
}

// A channel made before its loop (the listener runs before the window): what
// was posted meanwhile wakes the loop as soon as it takes the channel.
TEST(EventChannel, PostsBeforeTheWakeExistsWakeWhenItIsSet) {
  auto channel = std::make_shared<EventChannel<int>>();
  EXPECT_TRUE(EventSender<int>(channel).post(1));
  int wakes = 0;
  channel->set_wake([&] { ++wakes; });
  EXPECT_EQ(wakes, 1);
  auto empty = std::make_shared<EventChannel<int>>();
  empty->set_wake([&] { ++wakes; });
  EXPECT_EQ(wakes, 1);
  EXPECT_EQ(channel->drain().size(), 1u);
}

}  // namespace
}  // namespace tolvan
