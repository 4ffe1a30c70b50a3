// File descriptors: the owner closes each exactly once, whichever way it is left.
#include "platform/fd.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <functional>
#include <string>
#include <thread>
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

// Everything arrives, also through a pipe that takes less than the whole text at
// once; a socket whose reader has gone is an error for the writer, never a
// SIGPIPE that ends the program (the signal keeps its default action here).
TEST(WriteAll, WritesEverythingOrSaysWhy) {
  const std::string big(1 << 20, 'x');  // sixteen times a pipe's buffer
  struct Case {
    const char* name;
    std::function<void(int (&fds)[2])> open;
    std::string bytes;
    bool reader_gone;
    std::error_code want;
  };
  const auto pipe_pair = [](int(&fds)[2]) { ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0); };
  const auto socket_pair = [](int(&fds)[2]) {
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
  };
  const Case cases[] = {
      {"a pipe, in many short writes", pipe_pair, big, false, {}},
      {"a socket", socket_pair, big, false, {}},
      {"nothing to write", pipe_pair, "", false, {}},
      {"a socket without its reader", socket_pair, "lost", true,
       std::make_error_code(std::errc::broken_pipe)},
  };
  const auto old_action = std::signal(SIGPIPE, SIG_DFL);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int fds[2];
    c.open(fds);
    UniqueFd reader(fds[0]);
    UniqueFd writer(fds[1]);
    std::string got;
    std::thread drain;
    if (c.reader_gone) {
      reader.reset();
    } else {
      drain = std::thread([&] { EXPECT_FALSE(read_all(reader.get(), got)); });
    }
    EXPECT_EQ(write_all(writer.get(), c.bytes), c.want);
    writer.reset();  // the reader's end of the input
    if (drain.joinable()) {
      drain.join();
      EXPECT_EQ(got.size(), c.bytes.size());
      EXPECT_TRUE(got == c.bytes);
    }
  }
  std::signal(SIGPIPE, old_action);
}

// The cap holds for what is already in `out` too, and for input that comes in
// more pieces than one read takes.
TEST(ReadAll, StopsBeforeTheCap) {
  const std::error_code kTooLarge = std::make_error_code(std::errc::file_too_large);
  struct Case {
    const char* name;
    std::string already;
    std::size_t input;
    std::size_t cap;
    std::error_code want;  // empty: read to the end
  };
  const Case cases[] = {
      {"under the cap", "", 100, 101, {}},
      {"exactly the cap", "", 100, 100, {}},
      {"one over", "", 101, 100, kTooLarge},
      {"one over with what was there", "ab", 99, 100, kTooLarge},
      {"many reads, exactly the cap", "", 300 * 1024, 300 * 1024, {}},
      {"many reads, one over", "", 300 * 1024 + 1, 300 * 1024, kTooLarge},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int fds[2];
    ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
    UniqueFd reader(fds[0]);
    UniqueFd writer(fds[1]);
    std::thread feed([&] {
      (void)write_all(writer.get(), std::string(c.input, 'y'));
      writer.reset();
    });
    std::string out = c.already;
    EXPECT_EQ(read_all(reader.get(), out, c.cap), c.want);
    reader.reset();  // a feeder still writing gets EPIPE
    feed.join();
    if (!c.want) {
      EXPECT_EQ(out, c.already + std::string(c.input, 'y'));
    }
    EXPECT_LE(out.size(), c.cap);
  }
}

}  // namespace
}  // namespace tolvan
