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

}  // namespace
}  // namespace tolvan
