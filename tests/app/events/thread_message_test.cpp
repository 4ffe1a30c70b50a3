// git's workers know only GitEvent and their sink; the sink the application
// gives them carries each event into the loop's channel as ThreadMessage::Git, and
// tells the worker when nothing takes it any more.
#include "app/events/thread_message.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <vector>

namespace tolvan {
namespace {

TEST(GitEventSink, CarriesGitEventsIntoTheLoopUntilItEnds) {
  struct Case {
    const char* name;
    bool channel;  // false: a proxy without a loop behind it
    bool closed;   // the loop has ended
    bool posted;
  };
  const Case cases[] = {
      {"a running loop", true, false, true},
      {"an ended loop", true, true, false},
      {"no loop", false, false, false},
  };
  const GitEvent first{GitEvent::GitMissing{}};
  const GitEvent second{GitEvent::GitDone{"/r/a", GitOutcome{true, "done"}, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto channel = std::make_shared<EventChannel<ThreadMessage>>();
    if (c.closed) channel->close();
    const GitEventSink sink =
        git_event_sink(c.channel ? EventLoopProxy(channel) : EventLoopProxy());
    // Each worker gets a copy; the copies post into the same loop, in order.
    const GitEventSink copy = sink;
    EXPECT_EQ(sink.post(first), c.posted);
    EXPECT_EQ(copy.post(second), c.posted);
    const std::deque<ThreadMessage> got = channel->drain();
    if (c.posted) {
      EXPECT_EQ(got, (std::deque<ThreadMessage>{ThreadMessage{ThreadMessage::Git{first}},
                                                ThreadMessage{ThreadMessage::Git{second}}}));
    } else {
      EXPECT_TRUE(got.empty());
    }
  }
}

}  // namespace
}  // namespace tolvan
