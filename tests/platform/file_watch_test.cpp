#include "platform/file_watch.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <fstream>
#include <future>
#include <string>

#include "support/poll_until.h"
#include "support/scratch_dir.h"

namespace tolvan {
namespace {

// The two ways a watch ends are told apart: the caller being done is a value,
// the system failing is an error text (the caller then looks at the file).
TEST(WatchFileChanges, EndsWithAValueWhenTheCallerIsDone) {
  testing::ScratchDir scratch;
  const std::filesystem::path file = scratch.path() / "init.lua";
  std::atomic<bool> armed = false;
  std::atomic<int> changes = 0;
  auto watching = std::async(std::launch::async, [&] {
    return watch_file_changes(
        file, [&] { return ++changes < 2; }, [&] { armed = true; });
  });
  ASSERT_TRUE(testing::poll_until([&] { return armed.load(); }));
  // Each write is reported; the second answer stops the watch.
  for (int i = 0; i < 2; ++i) {
    std::ofstream(file) << "x" << i;
    ASSERT_TRUE(testing::poll_until([&] { return changes.load() > i; }));
  }
  const std::expected<void, std::string> ended = watching.get();
  EXPECT_TRUE(ended) << ended.error();
  EXPECT_EQ(changes.load(), 2);
}

TEST(WatchFileChanges, FailsWithTheReasonWhenNothingCanBeWatched) {
  testing::ScratchDir scratch;
  const std::filesystem::path file = scratch.path() / "init.lua";
  int pipe_fds[2];
  ASSERT_EQ(::pipe(pipe_fds), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // No descriptor left for the notification.
    ::close(pipe_fds[0]);
    const int out = ::dup2(pipe_fds[1], 3) == 3 ? 3 : pipe_fds[1];
    const rlimit none{3, 3};
    ::setrlimit(RLIMIT_NOFILE, &none);
    for (int fd = 4; fd < 1024; ++fd) ::close(fd);
    const std::expected<void, std::string> r = watch_file_changes(file, [] { return true; });
    const std::string text = r ? std::string("a value") : r.error();
    if (::write(out, text.data(), text.size()) < 0) _exit(2);
    _exit(0);
  }
  ::close(pipe_fds[1]);
  std::string got;
  char buffer[256];
  for (ssize_t n; (n = ::read(pipe_fds[0], buffer, sizeof buffer)) > 0;)
    got.append(buffer, static_cast<std::size_t>(n));
  ::close(pipe_fds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_EQ(got, std::string("cannot watch for changes: ") + std::strerror(EMFILE));
}

}  // namespace
}  // namespace tolvan
