// The real program when a program that is not its own already listens on its
// single-instance port (another user's, or one of the same user's that does not
// greet as tolvan's listener does): the window still appears, standard error
// says who holds the port, and the folder is never sent to that program. And
// beside a running tolvan a later start still hands its folder over.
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

// A process in a network namespace of its own that listens on 127.0.0.1:51788
// (as user "nobody" when asked) and reports through a pipe: first that it
// listens, then how many bytes a connection it served brought. `serve` runs in
// the child with the listening socket and the report's end of the pipe; it may
// make only system calls, as the test process may have other threads.
class PortHolder {
 public:
  PortHolder(bool as_nobody, void (*serve)(int listening, int report, int arg), int arg) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(fds[0]);
      if (!testing::enter_private_network()) _exit(1);
      if (as_nobody && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0))
        _exit(1);
      const int s = socket(AF_INET, SOCK_STREAM, 0);
      sockaddr_in a{};
      a.sin_family = AF_INET;
      a.sin_port = htons(51788);
      a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      if (bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(s, 16) != 0) _exit(1);
      const std::uint32_t ready = 0xFFFFFFFF;
      if (write(fds[1], &ready, sizeof ready) != sizeof ready) _exit(1);
      serve(s, fds[1], arg);
      _exit(0);
    }
    close(fds[1]);
    report_ = fds[0];
    ready_ = pid_ > 0 && next_report(5s) == 0xFFFFFFFF;
  }
  ~PortHolder() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (report_ >= 0) close(report_);
  }
  PortHolder(const PortHolder&) = delete;
  PortHolder& operator=(const PortHolder&) = delete;

  bool ready() const { return ready_; }
  pid_t pid() const { return pid_; }

  // The next report: a connection's byte count; none when nothing came in time.
  std::optional<std::uint32_t> next_report(std::chrono::milliseconds timeout = 15s) {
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

// Takes every connection, never answers, and reports each one's byte count.
void take_every_connection(int s, int report, int) {
  for (;;) {
    const int c = accept(s, nullptr, nullptr);
    if (c < 0) continue;
    std::uint32_t total = 0;
    char buf[256];
    pollfd p{c, POLLIN, 0};
    ssize_t n = 0;
    while (poll(&p, 1, 1000) > 0 && (n = read(c, buf, sizeof buf)) > 0)
      total += static_cast<std::uint32_t>(n);
    if (write(report, &total, sizeof total) != sizeof total) _exit(1);
  }
}

// A program of user "nobody" on the port that takes every connection.
struct PortSquatter : PortHolder {
  PortSquatter() : PortHolder(true, take_every_connection, 0) {}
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
  EXPECT_EQ(squatter.next_report(3s), std::optional<std::uint32_t>(0));

  program.close();
  EXPECT_EQ(program.wait_exit(5s), 0) << "a close request did not end the program";
}

// What a program of this user's on the port does with the one connection it
// takes, before it reports the connection's byte count.
enum class HolderAct { CloseAtOnce, ReadThenClose, SendSomethingElse, StaySilent };

void act_on_one_connection(int s, int report, int arg) {
  const auto act = static_cast<HolderAct>(arg);
  const int c = accept(s, nullptr, nullptr);
  if (c < 0) _exit(1);
  std::uint32_t total = 0;
  char buf[256];
  pollfd p{c, POLLIN, 0};
  ssize_t n = 0;
  auto read_for = [&](int ms) {
    while (poll(&p, 1, ms) > 0 && (n = read(c, buf, sizeof buf)) > 0)
      total += static_cast<std::uint32_t>(n);
  };
  static constexpr char kOther[] = "SSH-2.0-OpenSSH_9.2\r\n";
  switch (act) {
    case HolderAct::CloseAtOnce:
      break;
    case HolderAct::ReadThenClose:
      read_for(500);
      break;
    case HolderAct::SendSomethingElse:
      if (send(c, kOther, sizeof kOther - 1, MSG_NOSIGNAL) < 0) _exit(1);
      read_for(500);
      break;
    case HolderAct::StaySilent:
      read_for(10000);  // until the start gives up and closes
      break;
  }
  close(c);
  if (write(report, &total, sizeof total) != sizeof total) _exit(1);
  pause();
  _exit(0);
}

// A program of this user's on the port that takes one connection and acts as told.
struct FakeHolder : PortHolder {
  using Act = HolderAct;
  explicit FakeHolder(Act act) : PortHolder(false, act_on_one_connection, static_cast<int>(act)) {}
};

// A program of the same user's on the port that is not tolvan's listener (it
// closes at once, reads and closes, sends something else, or says nothing) is
// not taken for the running window: the start opens its own window, says so,
// and the program on the port never learns the folder.
TEST(SingleInstanceEndToEnd, AHolderThatDoesNotGreetIsNotTakenForTheRunningWindow) {
  testing::EndToEnd e2e;
  if (const auto& why = e2e.skip_reason()) GTEST_SKIP() << *why;
  testing::ScratchRepo repo;
  repo.commit_file("readme.txt", "hello\n", "first");
  const std::string title = "^tolvan - " + fs::path(repo.path()).filename().string() + "$";

  struct Case {
    const char* name;
    FakeHolder::Act act;
  };
  const Case cases[] = {
      {"closes at once", FakeHolder::Act::CloseAtOnce},
      {"reads, then closes", FakeHolder::Act::ReadThenClose},
      {"sends something else", FakeHolder::Act::SendSomethingElse},
      {"stays silent", FakeHolder::Act::StaySilent},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeHolder fake(c.act);
    ASSERT_TRUE(fake.ready()) << "could not hold the port";
    testing::ConfigFolder config;
    const fs::path err = config.root() / "stderr.txt";
    testing::RunningProgram program;
    ASSERT_TRUE(program.start({.args = {repo.path()},
                               .config_home = config.root(),
                               .stderr_file = err,
                               .network_of = fake.pid()}));
    // Each case on its own: one that ends without a window does not hide the others.
    if (!program.wait_for_window(title, 20s) || program.ended()) {
      ADD_FAILURE() << "no window; ended with " << program.exit_code().value_or(-1) << ": "
                    << read_file(err) << "; the holder got " << fake.next_report(1s).value_or(0)
                    << " bytes";
      continue;
    }
    EXPECT_TRUE(program.wait_for_mark("history_frame")) << "the first refresh was never drawn";
    const fs::path shot = testing::RunningProgram::shot_path("port-held-without-greeting-" +
                                                             std::to_string(&c - cases));
    EXPECT_TRUE(testing::RunningProgram::screenshot(shot).has_value());
    std::printf("saved %s\n", shot.c_str());
    EXPECT_EQ(read_file(err),
              "tolvan: 127.0.0.1:51788 is held by a program that does not greet as tolvan; this "
              "window runs without the single-instance listener, so later starts open windows of "
              "their own\n");
    // The start sent nothing: not the folder, not a byte.
    EXPECT_EQ(fake.next_report(), std::optional<std::uint32_t>(0));
    program.close();
    EXPECT_EQ(program.wait_exit(5s), 0) << "a close request did not end the program";
  }
}

// Beside a running tolvan, a later start hands its folder to the window, which
// opens it as a tab, and ends with status 0; a later start without a folder
// ends with status 0 too, having raised the window.
TEST(SingleInstanceEndToEnd, ALaterStartHandsItsFolderToTheRunningWindow) {
  testing::EndToEnd e2e;
  if (const auto& why = e2e.skip_reason()) GTEST_SKIP() << *why;
  testing::ScratchRepo first_repo, second_repo;
  first_repo.commit_file("readme.txt", "hello\n", "first");
  second_repo.commit_file("other.txt", "other\n", "second");
  testing::ConfigFolder config;
  const fs::path err = config.root() / "stderr.txt";

  testing::RunningProgram first;
  ASSERT_TRUE(
      first.start({.args = {first_repo.path()}, .config_home = config.root(), .stderr_file = err}));
  ASSERT_TRUE(
      first.wait_for_window("^tolvan - " + fs::path(first_repo.path()).filename().string() + "$"))
      << read_file(err);
  ASSERT_TRUE(first.wait_for_mark("history_frame")) << "the first refresh was never drawn";

  const std::size_t marks = first.marks().size();
  const fs::path second_err = config.root() / "second-stderr.txt";
  testing::RunningProgram second;
  ASSERT_TRUE(second.start({.args = {second_repo.path()},
                            .config_home = config.root(),
                            .stderr_file = second_err,
                            .network_of = first.pid()}));
  EXPECT_EQ(second.wait_exit(10s), 0) << read_file(second_err);
  EXPECT_EQ(read_file(second_err), "");
  const std::string second_title =
      "tolvan - " + fs::path(second_repo.path()).filename().string() + "\n";
  EXPECT_TRUE(testing::poll_until([&] {
    return testing::shell_output("xdotool getwindowname " + first.window()) == second_title;
  })) << "title: "
      << testing::shell_output("xdotool getwindowname " + first.window());
  EXPECT_TRUE(first.wait_for_refresh(marks)) << "the new tab was never refreshed";

  // Without a folder the start only raises the window, and still ends with 0.
  const std::size_t wakes = first.marks().size();
  testing::RunningProgram third;
  ASSERT_TRUE(third.start(
      {.config_home = config.root(), .stderr_file = second_err, .network_of = first.pid()}));
  EXPECT_EQ(third.wait_exit(10s), 0) << read_file(second_err);
  EXPECT_TRUE(first.wait_for_marks({"user_wake"}, wakes)) << "the window never heard of it";

  first.close();
  EXPECT_EQ(first.wait_exit(5s), 0);
  EXPECT_EQ(read_file(err), "");
}

}  // namespace
}  // namespace tolvan
