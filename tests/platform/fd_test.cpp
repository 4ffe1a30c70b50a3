// File descriptors: the owner closes each exactly once, whichever way it is left.
#include "platform/fd.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <utility>

namespace tolvan {
namespace {

bool is_open(int fd) { return ::fcntl(fd, F_GETFD) != -1; }

int open_null() { return ::open("/dev/null", O_RDONLY | O_CLOEXEC); }

// Each case hands two fresh descriptors to `act` and says which must still be
// open afterwards, with the owners it made already gone.
TEST(UniqueFd, ClosesEachDescriptorOnceAndOnlyItsOwn) {
  struct Case {
    const char* name;
    std::function<void(int a, int b)> act;
    bool a_open;
    bool b_open;
  };
  const Case cases[] = {
      {"the owner's end closes", [](int a, int) { UniqueFd owner(a); }, false, true},
      {"a moved-from owner closes nothing",
       [](int a, int) {
         UniqueFd first(a);
         UniqueFd second(std::move(first));
         EXPECT_FALSE(first);
         EXPECT_TRUE(is_open(a));
       },
       false, true},
      {"assignment closes the old descriptor, keeps the new",
       [](int a, int b) {
         UniqueFd held(a);
         UniqueFd other(b);
         held = std::move(other);
         EXPECT_FALSE(is_open(a));
         EXPECT_EQ(held.get(), b);
       },
       false, false},
      {"assignment to itself keeps it",
       [](int a, int) {
         UniqueFd held(a);
         UniqueFd& same = held;
         held = std::move(same);
         EXPECT_TRUE(is_open(a));
         EXPECT_EQ(held.get(), a);
       },
       false, true},
      {"close reports success and leaves nothing to close",
       [](int a, int) {
         UniqueFd held(a);
         EXPECT_FALSE(held.close());
         EXPECT_FALSE(held);
         EXPECT_FALSE(held.close());
       },
       false, true},
      {"reset takes the new descriptor",
       [](int a, int b) {
         UniqueFd held(a);
         held.reset(b);
         EXPECT_FALSE(is_open(a));
         EXPECT_TRUE(is_open(b));
       },
       false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int a = open_null();
    const int b = open_null();
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    c.act(a, b);
    EXPECT_EQ(is_open(a), c.a_open);
    EXPECT_EQ(is_open(b), c.b_open);
    if (c.a_open) ::close(a);
    if (c.b_open) ::close(b);
  }
}

}  // namespace
}  // namespace tolvan
