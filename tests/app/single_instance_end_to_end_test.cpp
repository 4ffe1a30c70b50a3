// The real program when another user's program already listens on its
// single-instance port: the window still appears, standard error says who holds
// the port, and the folder is never sent to that program.
#include <arpa/inet.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <poll.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "app/end_to_end.h"
#include "config_test_env.h"
#include "support/scratch_repo.h"

namespace tolvan {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

using testing::read_file;

// A process of user "nobody" in a network namespace of its own that listens on
// 127.0.0.1:51788, takes every connection, never answers, and reports through a
// pipe how many bytes each connection brought.
class PortSquatter {
 public:
  PortSquatter() {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      // Only system calls from here: the test process may have other threads.
      close(fds[0]);
      if (!testing::enter_private_network()) _exit(1);
      if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0) _exit(1);
      const int s = socket(AF_INET, SOCK_STREAM, 0);
      sockaddr_in a{};
      a.sin_family = AF_INET;
      a.sin_port = htons(51788);
      a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      if (bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(s, 16) != 0) _exit(1);
      const std::uint32_t ready = 0xFFFFFFFF;
      if (write(fds[1], &ready, sizeof ready) != sizeof ready) _exit(1);
      for (;;) {
        const int c = accept(s, nullptr, nullptr);
        if (c < 0) continue;
        std::uint32_t total = 0;
        char buf[256];
        pollfd p{c, POLLIN, 0};
        ssize_t n = 0;
        while (poll(&p, 1, 1000) > 0 && (n = read(c, buf, sizeof buf)) > 0)
          total += static_cast<std::uint32_t>(n);
        if (write(fds[1], &total, sizeof total) != sizeof total) _exit(1);
      }
    }
    close(fds[1]);
    report_ = fds[0];
    ready_ = pid_ > 0 && next_report(5s) == 0xFFFFFFFF;
  }
  ~PortSquatter() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (report_ >= 0) close(report_);
  }
  PortSquatter(const PortSquatter&) = delete;
  PortSquatter& operator=(const PortSquatter&) = delete;

  bool ready() const { return ready_; }
  pid_t pid() const { return pid_; }

  // The next report: a connection's byte count; none when nothing came in time.
  std::optional<std::uint32_t> next_report(std::chrono::milliseconds timeout = 3s) {
    pollfd p{report_, POLLIN, 0};
    std::uint32_t value = 0;
    if (poll(&p, 1, static_cast<int>(timeout.count())) <= 0 ||
        read(report_, &value, sizeof value) != sizeof value)
      return std::nullopt;
    return value;
  }

 private:
  pid_t pid_ = -1;
  int report_ = -1;
  bool ready_ = false;
};

TEST(SingleInstanceEndToEnd, APortHeldByAnotherUsersProgramStillOpensTheWindow) {
  testing::EndToEnd e2e;
  if (const auto& why = e2e.skip_reason()) GTEST_SKIP() << *why;
  PortSquatter squatter;
  ASSERT_TRUE(squatter.ready()) << "could not hold the port as another user";

  testing::ScratchRepo repo;
  repo.commit_file("readme.txt", "hello\n", "first");
  testing::ConfigFolder config;
  const fs::path err = config.root() / "stderr.txt";
  testing::RunningProgram program;
  ASSERT_TRUE(program.start({.args = {repo.path()},
                             .config_home = config.root(),
                             .stderr_file = err,
                             .network_of = squatter.pid()}));
  const std::string title = "^tolvan - " + fs::path(repo.path()).filename().string() + "$";
  ASSERT_TRUE(program.wait_for_window(title, 15s)) << "no window within 15 s: " << read_file(err);
  ASSERT_FALSE(program.ended()) << read_file(err);

  EXPECT_TRUE(program.wait_for_mark("history_frame")) << "the first refresh was never drawn";
  const fs::path shot = testing::RunningProgram::shot_path("port-held-by-another-user");
  EXPECT_TRUE(testing::RunningProgram::screenshot(shot).has_value());
  std::printf("saved %s\n", shot.c_str());

  EXPECT_EQ(read_file(err),
            "tolvan: 127.0.0.1:51788 is held by another user's program; this window runs without "
            "the single-instance listener, so later starts open windows of their own\n");
  // The program looked at who listens and sent nothing.
  EXPECT_EQ(squatter.next_report(), std::optional<std::uint32_t>(0));

  program.close();
  EXPECT_EQ(program.wait_exit(5s), 0) << "a close request did not end the program";
}

}  // namespace
}  // namespace tolvan
