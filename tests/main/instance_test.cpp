#include "main/instance.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/event_channel.h"
#include "support/files.h"
#include "support/poll_until.h"
#include "support/scratch_dir.h"

extern char** environ;

namespace tolvan {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Folder = std::optional<std::string>;
using testing::read_file;

TEST(StartFolder, MakesTheFirstArgumentAbsolute) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    Folder want;
  };
  const Case cases[] = {
      {"no argument", {}, std::nullopt},
      {"empty argument", {""}, ""},
      {"relative", {"sub/dir"}, "/base/sub/dir"},
      {"trailing slash", {"sub/"}, "/base/sub"},
      {"dot and dot-dot", {"./a/../b/."}, "/base/b"},
      {"absolute", {"/x/y/"}, "/x/y"},
      {"root stays", {"/"}, "/"},
      {"parent of root", {"/.."}, "/"},
      {"blank", {"  "}, "/base/  "},
      {"trailing blanks kept", {"twin  "}, "/base/twin  "},
      {"trailing tab kept", {"/x/twin\t"}, "/x/twin\t"},
      {"blank before a slash kept", {"twin /"}, "/base/twin "},
      {"extra arguments ignored", {"a", "b", "c"}, "/base/a"},
      // A name is its bytes: its repaired form would name no folder.
      {"not UTF-8", {"bad\xffname"}, "/base/bad\xffname"},
      {"not UTF-8, absolute", {"/x/\xc3\x28/"}, "/x/\xc3\x28"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(start_folder_from_args(c.args, "/base"), c.want);
  }
  // Without a current folder a relative argument is kept as given; an absolute
  // one needs none.
  const std::vector<std::string> rel = {"rel/"};
  EXPECT_EQ(start_folder_from_args(rel, fs::path()), "rel/");
  const std::vector<std::string> abs = {"/x/../y/"};
  EXPECT_EQ(start_folder_from_args(abs, fs::path()), "/y");
}

// The folder is every byte the sender wrote: a folder whose name ends in blanks
// is another folder than the one without them, and one whose name is not UTF-8
// is another folder than its repaired form.
TEST(HandOffText, KeepsEveryByteAndRejectsWhatCannotBeAFolder) {
  struct Case {
    std::string bytes;
    Folder want;
  };
  const Case cases[] = {
      {"", std::nullopt},
      {"/repo", "/repo"},
      {"/repo dir", "/repo dir"},
      {"/twin ", "/twin "},
      {"/twin   ", "/twin   "},
      {"/twin\t", "/twin\t"},
      {"/twin\n", "/twin\n"},
      {"/r\xE2\x80\x83", "/r\xE2\x80\x83"},  // EM SPACE ends the name
      {"/ ", "/ "},                          // a folder named by one blank
      // A leading blank makes the path relative.
      {" /repo", std::nullopt},
      {"\xC2\xA0/r", std::nullopt},
      {" \n\t ", std::nullopt},
      {"\xE2\x80\x83", std::nullopt},  // white space of another kind
      {"relative/path", std::nullopt},
      // Bytes that are not UTF-8 are a name like any other.
      {"/bad\xffname", "/bad\xffname"},
      {"/r\xc3\x28\xed\xa0\x80", "/r\xc3\x28\xed\xa0\x80"},
      // A path ends at a NUL byte for the system: the text would name another
      // folder than the one sent.
      {std::string("/srv/a\0b", 8), std::nullopt},
      {std::string("/srv/a\0", 7), std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(folder_from_hand_off(c.bytes), c.want);
  }
}

// ---------------------------------------------------------------------------
// Two processes: the listener runs in this test, later starts are the probe.

struct ProcessResult {
  int status = -1;
  std::string out, err;
};

// A scratch folder other users may enter: some probes run as nobody.
struct OpenScratchDir : testing::ScratchDir {
  OpenScratchDir() { fs::permissions(path(), fs::perms(0755)); }
};

// Starts `argv` in `cwd` with TOLVAN_PROBE_PORT (and `extra_env`) set, its
// outputs going to files in `scratch`.
pid_t spawn_process(const std::vector<std::string>& argv, const fs::path& cwd, std::uint16_t port,
                    const fs::path& scratch, std::vector<std::string> extra_env = {}) {
  const fs::path out = scratch / "out.txt", err = scratch / "err.txt";
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  // `extra_env` entries replace inherited ones; a bare name removes it.
  auto name_of = [](std::string_view e) { return e.substr(0, e.find('=')); };
  std::vector<std::string> env_text;
  for (char** e = environ; *e; ++e) {
    const std::string_view entry(*e);
    if (entry.substr(0, 13) == "TOLVAN_PROBE_") continue;
    bool replaced = false;
    for (const std::string& x : extra_env) replaced = replaced || name_of(x) == name_of(entry);
    if (!replaced) env_text.emplace_back(entry);
  }
  for (std::string& x : extra_env)
    if (x.find('=') != std::string::npos) env_text.push_back(std::move(x));
  env_text.push_back("TOLVAN_PROBE_PORT=" + std::to_string(port));
  std::vector<char*> env;
  for (std::string& e : env_text) env.push_back(e.data());
  env.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = -1;
  if (posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), env.data()) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// Runs `argv` to its end (see spawn_process), collecting its outputs.
ProcessResult run_process(const std::vector<std::string>& argv, const fs::path& cwd,
                          std::uint16_t port, const fs::path& scratch) {
  ProcessResult result;
  pid_t pid = spawn_process(argv, cwd, port, scratch);
  if (pid > 0) {
    int status = 0;
    waitpid(pid, &status, 0);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  result.out = read_file(scratch / "out.txt");
  result.err = read_file(scratch / "err.txt");
  return result;
}

bool can_switch_user() { return ::geteuid() == 0 && ::access("/usr/bin/setpriv", X_OK) == 0; }

std::vector<std::string> as_nobody(std::vector<std::string> argv) {
  argv.insert(argv.begin(), {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"});
  return argv;
}

int connect_to(std::uint16_t port) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Sends `bytes` over the connected `fd` as a peer of this user: it half-closes
// and keeps its socket until the listener has closed, so the listener can still
// see who it is.
void finish_raw(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n <= 0) break;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  ::shutdown(fd, SHUT_WR);
  pollfd p{fd, POLLIN, 0};
  char buf[256];
  while (::poll(&p, 1, 5000) > 0 && ::recv(fd, buf, sizeof buf, 0) > 0) {
  }
}

// Reads up to `count` bytes from `fd` into `got` (at most 5 s); returns them.
std::string read_reply_for_test(int fd, std::size_t count, std::string& got) {
  pollfd p{fd, POLLIN, 0};
  char buf[256];
  while (got.size() < count && ::poll(&p, 1, 5000) > 0) {
    const ssize_t n = ::recv(fd, buf, std::min(sizeof buf, count - got.size()), 0);
    if (n <= 0) break;
    got.append(buf, static_cast<std::size_t>(n));
  }
  return got;
}

// Reads from `fd` until the other end closes it (at most 5 s); returns what came.
std::string read_to_end(int fd, std::string& got) {
  pollfd p{fd, POLLIN, 0};
  char buf[256];
  ssize_t n = 0;
  while (::poll(&p, 1, 5000) > 0 && (n = ::recv(fd, buf, sizeof buf, 0)) > 0)
    got.append(buf, static_cast<std::size_t>(n));
  return got;
}

// The same over a new connection to `port`.
void send_raw(std::uint16_t port, std::string_view bytes) {
  UniqueFd fd(connect_to(port));
  ASSERT_TRUE(fd);
  finish_raw(fd.get(), bytes);
}

// The first instance's listener on a free port, posting into a channel.
class Listener {
 public:
  explicit Listener(ListenerLimits limits = {}) {
    std::expected<UniqueFd, std::string> fd = bind_instance_port(0);
    if (!fd) return;
    port_ = bound_port(fd->get());
    listening_inode_ = inode_of(fd->get());
    channel_ = std::make_shared<EventChannel<Folder>>([this] {
      std::lock_guard lock(mutex_);
      cv_.notify_all();
    });
    thread_ = std::thread([fd = std::move(*fd), channel = channel_, limits]() mutable {
      listen_for_instances(
          std::move(fd), [channel](Folder f) { return channel->post(std::move(f)); }, limits);
    });
  }
  ~Listener() { stop(); }

  // Ends the listener the way the program does: the loop's channel closes and
  // the next connection's post fails.
  void stop() {
    if (!thread_.joinable()) return;
    channel_->close();
    // Wakes the listener so that its next post fails. It may have ended
    // already: a connection the test closed just now posts too, after the
    // channel closed, and the port then refuses the wake-up.
    if (UniqueFd fd{connect_to(port_)}) finish_raw(fd.get(), "");
    thread_.join();
  }

  std::uint16_t port() const { return port_; }
  ino_t listening_inode() const { return listening_inode_; }

  // The next posted folder, waiting up to `timeout`; none when nothing came.
  std::optional<Folder> next(std::chrono::milliseconds timeout = 5000ms) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    std::unique_lock lock(mutex_);
    for (;;) {
      for (Folder& f : channel_->drain()) got_.push_back(std::move(f));
      if (!got_.empty()) {
        Folder f = std::move(got_.front());
        got_.pop_front();
        return f;
      }
      if (cv_.wait_until(lock, deadline) == std::cv_status::timeout) {
        for (Folder& f : channel_->drain()) got_.push_back(std::move(f));
        if (got_.empty()) return std::nullopt;
      }
    }
  }

  static ino_t inode_of(int fd) {
    struct stat st {};
    ::fstat(fd, &st);
    return st.st_ino;
  }

 private:
  std::uint16_t port_ = 0;
  ino_t listening_inode_ = 0;
  std::shared_ptr<EventChannel<Folder>> channel_;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable cv_;
  std::deque<Folder> got_;
};

TEST(SecondStart, HandsItsFolderToTheFirst) {
  OpenScratchDir scratch;
  const fs::path cwd = scratch.path() / "second";
  fs::create_directories(cwd / "sub");
  std::ofstream(cwd / "file.txt") << "x";
  const std::string base = cwd.string();
  Listener listener;
  ASSERT_NE(listener.port(), 0);

  struct Case {
    const char* name;
    std::vector<std::string> args;
    Folder want;
  };
  const std::string probe = TOLVAN_INSTANCE_PROBE;
  const Case cases[] = {
      {"no argument", {}, std::nullopt},
      {"empty argument", {""}, std::nullopt},
      // Resolved against the second process's folder, not this one's.
      {"relative path", {"sub"}, base + "/sub"},
      {"file path", {base + "/file.txt"}, base + "/file.txt"},
      // Blanks are part of a name: a folder named "   " here, and "twin " is not "twin".
      {"white space only", {"   "}, base + "/   "},
      {"trailing blanks", {"twin  "}, base + "/twin  "},
      {"trailing tab", {base + "/twin\t"}, base + "/twin\t"},
      {"not UTF-8", {"d\xfe"}, base + "/d\xfe"},
      {"extra arguments", {"sub", "other", "--flag"}, base + "/sub"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> argv = {probe};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    ProcessResult r = run_process(argv, cwd, listener.port(), scratch.path());
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
    std::optional<Folder> got = listener.next();
    ASSERT_TRUE(got.has_value()) << "nothing was posted";
    EXPECT_EQ(*got, c.want);
  }
}

// A listener of another user's, made by a child that gives up root: it takes
// every connection, never answers, and reports how many bytes each one brought.
class OtherUsersListener {
 public:
  OtherUsersListener() {
    if (::geteuid() != 0) return;
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      // Only system calls from here: the test process may have other threads.
      ::close(fds[0]);
      if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) _exit(1);
      const int s = ::socket(AF_INET, SOCK_STREAM, 0);
      sockaddr_in a{};
      a.sin_family = AF_INET;
      a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      socklen_t len = sizeof a;
      if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(s, 16) != 0 ||
          ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) != 0)
        _exit(1);
      const std::uint16_t port = ntohs(a.sin_port);
      if (::write(fds[1], &port, sizeof port) != sizeof port) _exit(1);
      for (;;) {
        const int c = ::accept(s, nullptr, nullptr);
        if (c < 0) continue;
        std::uint32_t total = 0;
        char buf[256];
        pollfd p{c, POLLIN, 0};
        ssize_t n = 0;
        while (::poll(&p, 1, 1000) > 0 && (n = ::read(c, buf, sizeof buf)) > 0)
          total += static_cast<std::uint32_t>(n);
        if (::write(fds[1], &total, sizeof total) != sizeof total) _exit(1);
      }
    }
    ::close(fds[1]);
    report_ = UniqueFd(fds[0]);
    if (pid_ < 0 || ::read(report_.get(), &port_, sizeof port_) != sizeof port_) port_ = 0;
  }
  ~OtherUsersListener() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  OtherUsersListener(const OtherUsersListener&) = delete;
  OtherUsersListener& operator=(const OtherUsersListener&) = delete;

  // 0 when it could not be set up (not root).
  std::uint16_t port() const { return port_; }

  // The byte count of the next connection it has finished with, or none.
  std::optional<std::uint32_t> next_received(std::chrono::milliseconds timeout = 3000ms) {
    pollfd p{report_.get(), POLLIN, 0};
    std::uint32_t total = 0;
    if (::poll(&p, 1, static_cast<int>(timeout.count())) <= 0 ||
        ::read(report_.get(), &total, sizeof total) != sizeof total)
      return std::nullopt;
    return total;
  }

 private:
  pid_t pid_ = -1;
  UniqueFd report_;
  std::uint16_t port_ = 0;
};

// A socket bound to a free port of the loopback address, listening with
// `backlog` or, with none, not listening at all.
UniqueFd loopback_socket(std::optional<int> backlog) {
  UniqueFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(fd.get(), reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) return UniqueFd();
  if (backlog && ::listen(fd.get(), *backlog) != 0) return UniqueFd();
  return fd;
}

// A program of this user's that holds a port, takes one connection and acts as
// told; it records every byte the connection brought.
class FakeHolder {
 public:
  enum class Act {
    CloseAtOnce,    // closes as soon as it has taken the connection
    ReadThenClose,  // reads for a while, then closes
    SendSomethingElse,
    Silent,         // says nothing and reads until the sender closes
    HalfAGreeting,  // the greeting's first bytes, then nothing
    OtherVersion,   // the greeting of another version of the exchange
    GreetNoAck,     // greets, reads to the end, closes without an answer
    GreetWrongAck,  // greets, reads to the end, answers something else
  };

  explicit FakeHolder(Act act) : socket_(loopback_socket(16)) {
    thread_ = std::thread([this, act] { serve(act); });
  }
  ~FakeHolder() { thread_.join(); }
  FakeHolder(const FakeHolder&) = delete;
  FakeHolder& operator=(const FakeHolder&) = delete;

  std::uint16_t port() const { return bound_port(socket_.get()); }

  // Every byte the connection brought, once the holder is done with it.
  std::string received() { return received_.get_future().get(); }

 private:
  void serve(Act act) {
    UniqueFd c(::accept4(socket_.get(), nullptr, nullptr, SOCK_CLOEXEC));
    std::string got;
    auto read_for = [&](std::chrono::milliseconds limit) {
      pollfd p{c.get(), POLLIN, 0};
      char buf[256];
      ssize_t n = 0;
      while (::poll(&p, 1, static_cast<int>(limit.count())) > 0 &&
             (n = ::recv(c.get(), buf, sizeof buf, 0)) > 0)
        got.append(buf, static_cast<std::size_t>(n));
    };
    auto say = [&](std::string_view text) {
      ::send(c.get(), text.data(), text.size(), MSG_NOSIGNAL);
    };
    switch (act) {
      case Act::CloseAtOnce:
        break;
      case Act::ReadThenClose:
        read_for(300ms);
        break;
      case Act::SendSomethingElse:
        say("HTTP/1.0 400 Bad Request\r\n\r\n");
        read_for(300ms);
        break;
      case Act::Silent:
        read_for(5000ms);
        break;
      case Act::HalfAGreeting:
        say(kHandOffGreeting.substr(0, 7));
        read_for(5000ms);
        break;
      case Act::OtherVersion:
        say("tolvan hand-off 2\n");
        read_for(300ms);
        break;
      case Act::GreetNoAck:
        say(kHandOffGreeting);
        read_for(2000ms);
        break;
      case Act::GreetWrongAck:
        say(kHandOffGreeting);
        read_for(2000ms);
        say("no\n");
        break;
    }
    c.reset();
    received_.set_value(got);
  }

  UniqueFd socket_;
  std::promise<std::string> received_;
  std::thread thread_;
};

// Who holds the port decides what a later start does: only our own listener,
// which greets first, gets the folder; a listener of this user's that takes
// nothing is an instance of ours that is not serving; a holder that does not
// greet is not ours and never learns the folder.
TEST(HandOff, TellsOurListenerFromOtherHoldersOfThePort) {
  const HandOffLimits limits{.connect = 500ms, .greeting = 400ms, .ack = 700ms};
  const Folder folder = "/srv/repo";

  {
    SCOPED_TRACE("our listener");
    Listener ours;
    EXPECT_EQ(hand_off_folder(folder, ours.port(), limits), HandOffResult::Sent);
    EXPECT_EQ(ours.next(), folder);
  }
  {
    SCOPED_TRACE("a socket that holds the port without listening");
    UniqueFd holder = loopback_socket(std::nullopt);
    EXPECT_EQ(hand_off_folder(folder, bound_port(holder.get()), limits), HandOffResult::NoListener);
  }
  {
    // Our listener takes every connection from the moment the port is bound, so
    // one that never does is not ours: it is never sent the folder.
    SCOPED_TRACE("a listener of this user's that never accepts");
    UniqueFd holder = loopback_socket(16);
    EXPECT_EQ(hand_off_folder(folder, bound_port(holder.get()), limits), HandOffResult::NoGreeting);
  }
  {
    SCOPED_TRACE("a listener whose queue is full");
    UniqueFd holder = loopback_socket(0);
    std::vector<UniqueFd> queued;
    for (int i = 0; i < 3; ++i) {
      queued.emplace_back(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
      sockaddr_in a{};
      a.sin_family = AF_INET;
      a.sin_port = htons(bound_port(holder.get()));
      a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      ::connect(queued.back().get(), reinterpret_cast<sockaddr*>(&a), sizeof a);
    }
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(hand_off_folder(folder, bound_port(holder.get()), limits), HandOffResult::Unanswered);
  }
  struct Case {
    const char* name;
    FakeHolder::Act act;
    HandOffResult want;
    std::string received;  // what the holder learns
  };
  using Act = FakeHolder::Act;
  const Case cases[] = {
      {"closes at once", Act::CloseAtOnce, HandOffResult::NoGreeting, ""},
      {"reads, then closes", Act::ReadThenClose, HandOffResult::NoGreeting, ""},
      {"sends something else", Act::SendSomethingElse, HandOffResult::NoGreeting, ""},
      {"stays silent", Act::Silent, HandOffResult::NoGreeting, ""},
      {"half a greeting", Act::HalfAGreeting, HandOffResult::NoGreeting, ""},
      {"another version's greeting", Act::OtherVersion, HandOffResult::NoGreeting, ""},
      // Greeted as ours: the folder goes, but without the answer it was not taken.
      {"greets, never answers", Act::GreetNoAck, HandOffResult::Unanswered, "/srv/repo"},
      {"greets, answers otherwise", Act::GreetWrongAck, HandOffResult::Unanswered, "/srv/repo"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeHolder holder(c.act);
    EXPECT_EQ(hand_off_folder(folder, holder.port(), limits), c.want);
    EXPECT_EQ(holder.received(), c.received);
  }
  if (::geteuid() == 0) {
    SCOPED_TRACE("another user's listener");
    OtherUsersListener theirs;
    ASSERT_NE(theirs.port(), 0);
    EXPECT_EQ(hand_off_folder(folder, theirs.port(), limits), HandOffResult::OtherUser);
    // It learns nothing of the folder.
    EXPECT_EQ(theirs.next_received(), std::optional<std::uint32_t>(0));
  }
}

// The exchange as the listener speaks it: the greeting before anything is read,
// the answer only after the folder is posted; a sender that does not finish its
// folder (its connection is reset) posts nothing.
TEST(Listener, GreetsFirstAndAnswersOnlyATakenFolder) {
  Listener listener;
  UniqueFd fd(connect_to(listener.port()));
  ASSERT_TRUE(fd);
  std::string got;
  EXPECT_EQ(read_reply_for_test(fd.get(), kHandOffGreeting.size(), got), kHandOffGreeting);
  ASSERT_EQ(::send(fd.get(), "/a/b", 4, MSG_NOSIGNAL), 4);
  // Nothing is answered before the folder has ended.
  pollfd p{fd.get(), POLLIN, 0};
  EXPECT_EQ(::poll(&p, 1, 200), 0);
  EXPECT_EQ(listener.next(200ms), std::nullopt);
  ::shutdown(fd.get(), SHUT_WR);
  EXPECT_EQ(listener.next(), Folder("/a/b"));
  std::string rest;
  EXPECT_EQ(read_to_end(fd.get(), rest), kHandOffAck);

  // A folder cut short by a reset is not posted.
  UniqueFd cut(connect_to(listener.port()));
  ASSERT_TRUE(cut);
  std::string greeting;
  EXPECT_EQ(read_reply_for_test(cut.get(), kHandOffGreeting.size(), greeting), kHandOffGreeting);
  ASSERT_EQ(::send(cut.get(), "/srv/rep", 8, MSG_NOSIGNAL), 8);
  const linger reset{1, 0};
  ::setsockopt(cut.get(), SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
  cut.reset();
  EXPECT_EQ(listener.next(500ms), std::nullopt);
  send_raw(listener.port(), "/after");
  EXPECT_EQ(listener.next(), Folder("/after"));
}

// A start whose port is held by a program that is not ours still opens a window
// of its own (the probe says "first, without the listener") and says why on
// standard error, never ending with status 0 and nothing to show.
TEST(SecondStart, APortHeldByAProgramNotOursStartsAWindowOfItsOwn) {
  OpenScratchDir scratch;
  OtherUsersListener theirs;
  UniqueFd not_listening = loopback_socket(std::nullopt);
  FakeHolder not_greeting(FakeHolder::Act::ReadThenClose);
  struct Case {
    const char* name;
    std::uint16_t port;
    HandOffResult held_by;
  };
  std::vector<Case> cases = {
      {"a socket that takes no connections", bound_port(not_listening.get()),
       HandOffResult::NoListener},
      {"a program of this user's that does not greet", not_greeting.port(),
       HandOffResult::NoGreeting},
  };
  if (::geteuid() == 0) {
    cases.push_back({"another user's listener", theirs.port(), HandOffResult::OtherUser});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NE(c.port, 0);
    ProcessResult r =
        run_process({TOLVAN_INSTANCE_PROBE, "/tmp"}, scratch.path(), c.port, scratch.path());
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "first, without the listener\n");
    EXPECT_EQ(r.err, port_held_line(c.port, c.held_by));
    EXPECT_EQ(r.err.rfind("tolvan: 127.0.0.1:" + std::to_string(c.port) + " is held by ", 0), 0u);
  }
  if (::geteuid() == 0) {
    EXPECT_EQ(theirs.next_received(), std::optional<std::uint32_t>(0));
  }
  EXPECT_EQ(not_greeting.received(), "");
}

// An instance of ours that greets but does not take the hand-off (it is
// ending): the later start cannot hand its folder over, says so and ends with
// status 1, so whoever started it sees the failure.
TEST(SecondStart, WhenOurInstanceDoesNotTakeTheFolderEndsWithStatusOne) {
  OpenScratchDir scratch;
  FakeHolder ours_not_answering(FakeHolder::Act::GreetNoAck);
  ProcessResult r = run_process({TOLVAN_INSTANCE_PROBE, "/tmp"}, scratch.path(),
                                ours_not_answering.port(), scratch.path());
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "tolvan is already running (couldn't reach it to open the folder).\n");
}

TEST(SecondStart, BindsAndRunsWhenThePortIsFree) {
  OpenScratchDir scratch;
  std::uint16_t port;
  {
    std::expected<UniqueFd, std::string> fd = bind_instance_port(0);
    ASSERT_TRUE(fd);
    port = bound_port(fd->get());
  }
  ProcessResult r = run_process({TOLVAN_INSTANCE_PROBE}, scratch.path(), port, scratch.path());
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "first\n");
}

// The whole chain in the program's own shape: a first instance with the event
// loop, a later start handing over a relative folder, and Ctrl+C ending the
// first (SDL installs no signal handler of its own).
TEST(FirstInstance, RunsTheLoopAndReceivesHandOffsUntilInterrupted) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs DISPLAY";
  OpenScratchDir first_dir, second_dir;
  fs::create_directories(second_dir.path() / "repo");
  std::uint16_t port;
  {
    std::expected<UniqueFd, std::string> fd = bind_instance_port(0);
    ASSERT_TRUE(fd);
    port = bound_port(fd->get());
  }
  pid_t first = spawn_process({TOLVAN_INSTANCE_PROBE}, first_dir.path(), port, first_dir.path(),
                              {"TOLVAN_PROBE_LOOP=1"});
  ASSERT_GT(first, 0);
  auto wait_for_output = [&](const std::string& want) {
    return testing::poll_until(
        [&] { return read_file(first_dir.path() / "out.txt").find(want) != std::string::npos; },
        5s);
  };
  EXPECT_TRUE(wait_for_output("running without a window"));
  ProcessResult second =
      run_process({TOLVAN_INSTANCE_PROBE, "repo"}, second_dir.path(), port, second_dir.path());
  EXPECT_EQ(second.status, 0);
  EXPECT_EQ(second.out + second.err, "");
  EXPECT_TRUE(wait_for_output("handed over " + (second_dir.path() / "repo").string() + "\n"))
      << read_file(first_dir.path() / "out.txt");
  ::kill(first, SIGINT);
  int status = 0;
  ASSERT_EQ(waitpid(first, &status, 0), first);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << status;
}

TEST(FirstInstance, EndsWithADiagnosticWithoutADisplay) {
  OpenScratchDir scratch;
  std::uint16_t port;
  {
    std::expected<UniqueFd, std::string> fd = bind_instance_port(0);
    ASSERT_TRUE(fd);
    port = bound_port(fd->get());
  }
  pid_t pid =
      spawn_process({TOLVAN_INSTANCE_PROBE}, scratch.path(), port, scratch.path(),
                    {"TOLVAN_PROBE_LOOP=1", "SDL_VIDEODRIVER=x11", "DISPLAY", "WAYLAND_DISPLAY"});
  ASSERT_GT(pid, 0);
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
  EXPECT_EQ(
      read_file(scratch.path() / "err.txt").rfind("tolvan: cannot create the event loop: ", 0), 0u)
      << read_file(scratch.path() / "err.txt");
}

// Without a display SDL would fall back to a driver that shows nothing; the
// program would run invisibly and keep the port, and every later start would
// hand its folder to it. It ends instead, and the port is free again.
TEST(FirstInstance, WithoutADisplayEndsInsteadOfRunningInvisibly) {
  OpenScratchDir scratch;
  std::uint16_t port;
  {
    std::expected<UniqueFd, std::string> fd = bind_instance_port(0);
    ASSERT_TRUE(fd);
    port = bound_port(fd->get());
  }
  pid_t pid =
      spawn_process({TOLVAN_INSTANCE_PROBE}, scratch.path(), port, scratch.path(),
                    {"TOLVAN_PROBE_LOOP=1", "SDL_VIDEODRIVER", "DISPLAY", "WAYLAND_DISPLAY"});
  ASSERT_GT(pid, 0);
  int status = 0;
  if (!testing::poll_until([&] { return waitpid(pid, &status, WNOHANG) != 0; }, 10s, 20ms)) {
    ::kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    FAIL() << "still running without a display";
  }
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
  const std::string err = read_file(scratch.path() / "err.txt");
  // SDL's own probing may print first.
  EXPECT_NE(err.find("tolvan: cannot create the event loop: no display"), std::string::npos) << err;
  EXPECT_TRUE(bind_instance_port(port).has_value());
}

TEST(Listener, ReadsWhatRawPeersSend) {
  Listener listener;
  struct Case {
    std::string bytes;
    Folder want;
  };
  const Case cases[] = {
      {"", std::nullopt},
      {"/srv/repo", "/srv/repo"},
      {"/srv/twin \t", "/srv/twin \t"},
      {"  /srv/repo\n", std::nullopt},
      {"   ", std::nullopt},
      {"/srv/\xc3\x28", "/srv/\xc3\x28"},
      {"relative", std::nullopt},
      {"/x" + std::string(64 * 1024 - 2, ' '),
       "/x" + std::string(64 * 1024 - 2, ' ')},  // at the cap
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes.substr(0, 20));
    send_raw(listener.port(), c.bytes);
    std::optional<Folder> got = listener.next();
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(*got, c.want);
  }
}

TEST(Listener, DropsAStreamOverTheCap) {
  Listener listener;
  std::thread flood([port = listener.port()] { send_raw(port, std::string(1 << 20, '/')); });
  flood.join();
  send_raw(listener.port(), "/after");
  EXPECT_EQ(listener.next(), Folder("/after"));
}

// Connections are served side by side: peers that connect and say nothing (or
// never close) delay no one else's hand-off, and each is dropped, unposted,
// when its own time runs out.
TEST(Listener, IdlePeersHoldUpNoHandOff) {
  Listener listener;  // the program's own limits: 2 s per connection
  std::vector<UniqueFd> idle;
  for (int i = 0; i < 4; ++i) {
    idle.emplace_back(connect_to(listener.port()));
    ASSERT_TRUE(idle.back());
  }
  ASSERT_EQ(::send(idle[0].get(), "/stuck", 6, MSG_NOSIGNAL), 6);
  // Give the listener time to take all four in.
  std::this_thread::sleep_for(100ms);
  const auto start = std::chrono::steady_clock::now();
  std::thread later([port = listener.port()] { send_raw(port, "/later"); });
  std::optional<Folder> got = listener.next(3000ms);
  const auto waited = std::chrono::steady_clock::now() - start;
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(*got, Folder("/later"));
  EXPECT_LT(waited, 500ms);
  later.join();

  // The idle ones are greeted, closed by the listener after their time without
  // an answer, and post nothing.
  for (UniqueFd& fd : idle) {
    std::string got;
    EXPECT_EQ(read_to_end(fd.get(), got), kHandOffGreeting);
  }
  EXPECT_EQ(listener.next(200ms), std::nullopt);
}

TEST(Listener, TakesNoMoreConnectionsAtOnceThanItsLimit) {
  Listener listener(ListenerLimits{.read_timeout = 500ms, .max_connections = 2});
  // Timed from before the two connect: they cannot be accepted, and so cannot
  // run out of time, any earlier (a busy machine may oversleep the pause below).
  const auto start = std::chrono::steady_clock::now();
  UniqueFd a(connect_to(listener.port())), b(connect_to(listener.port()));
  ASSERT_TRUE(a && b);
  std::this_thread::sleep_for(100ms);
  // The third waits in the backlog until one of the idle two runs out of time.
  std::thread later([port = listener.port()] { send_raw(port, "/third"); });
  std::optional<Folder> got = listener.next(3000ms);
  later.join();
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(*got, Folder("/third"));
  EXPECT_GE(std::chrono::steady_clock::now() - start, 450ms);
}

TEST(Listener, IgnoresPeersOfAnotherUser) {
  if (!can_switch_user()) GTEST_SKIP() << "needs root and setpriv to act as another user";
  OpenScratchDir scratch;
  Listener listener;
  const std::string port = std::to_string(listener.port());
  // A raw sender as "nobody": the listener must not post its folder.
  ProcessResult raw = run_process(
      as_nobody({"bash", "-c", "exec 3<>/dev/tcp/127.0.0.1/" + port + "; printf /evil >&3"}), "/",
      listener.port(), scratch.path());
  EXPECT_EQ(raw.status, 0) << raw.err;
  // The program as "nobody" refuses to write to a listener it does not own. A
  // copy in the scratch folder, which "nobody" can read whatever the build
  // folder's permissions.
  const fs::path probe_copy = scratch.path() / "probe";
  fs::copy_file(TOLVAN_INSTANCE_PROBE, probe_copy);
  fs::permissions(probe_copy, fs::perms(0755));
  // It opens a window of its own instead.
  ProcessResult probe =
      run_process(as_nobody({probe_copy.string(), "/tmp"}), "/", listener.port(), scratch.path());
  EXPECT_EQ(probe.status, 0);
  EXPECT_EQ(probe.out, "first, without the listener\n");
  EXPECT_EQ(probe.err, port_held_line(listener.port(), HandOffResult::OtherUser));
  send_raw(listener.port(), "/mine");
  EXPECT_EQ(listener.next(), Folder("/mine"));
}

// The listener gets to a hand-off only after the sender has finished writing
// (it was serving someone else, or was slow to be scheduled); the hand-off must
// still count as the same user's. The kernel lists a socket that was closed
// outright under root, so as root both sides run as another user.
TEST(SecondStart, ReachesAListenerThatAcceptsLate) {
  OpenScratchDir first_dir, second_dir;
  std::string probe = TOLVAN_INSTANCE_PROBE;
  std::function<std::vector<std::string>(std::vector<std::string>)> wrap =
      [](std::vector<std::string> argv) { return argv; };
  if (::geteuid() == 0) {
    if (!can_switch_user()) GTEST_SKIP() << "as root, needs setpriv to act as another user";
    const fs::path copy = first_dir.path() / "probe";
    fs::copy_file(probe, copy);
    fs::permissions(copy, fs::perms(0755));
    probe = copy.string();
    wrap = as_nobody;
  }
  std::uint16_t port;
  {
    std::expected<UniqueFd, std::string> fd = bind_instance_port(0);
    ASSERT_TRUE(fd);
    port = bound_port(fd->get());
  }
  pid_t first = spawn_process(wrap({probe}), "/", port, first_dir.path(),
                              {"TOLVAN_PROBE_LISTEN_AFTER_MS=700"});
  ASSERT_GT(first, 0);
  const fs::path first_out = first_dir.path() / "out.txt";
  testing::poll_until([&] { return !read_file(first_out).empty(); }, 2s, 20ms);
  ASSERT_EQ(read_file(first_out), "listening\n") << read_file(first_dir.path() / "err.txt");

  ProcessResult second = run_process(wrap({probe, "/srv/late"}), "/", port, second_dir.path());
  EXPECT_EQ(second.status, 0);
  EXPECT_EQ(second.out + second.err, "");

  testing::poll_until([&] { return read_file(first_out).ends_with(" /srv/late\n"); }, 3s, 20ms);
  ::kill(first, SIGKILL);
  waitpid(first, nullptr, 0);
  EXPECT_EQ(read_file(first_out), "listening\nhanded over /srv/late\n");
}

// Another user's peer that has sent and closed before the listener looks at it
// is listed under uid 0; a listener running as root must not take it for its own.
TEST(Listener, IgnoresAnotherUsersPeerThatClosedBeforeItWasChecked) {
  if (!can_switch_user()) GTEST_SKIP() << "needs root and setpriv to act as another user";
  OpenScratchDir first_dir, raw_dir, second_dir;
  std::uint16_t port;
  {
    std::expected<UniqueFd, std::string> fd = bind_instance_port(0);
    ASSERT_TRUE(fd);
    port = bound_port(fd->get());
  }
  pid_t first = spawn_process({TOLVAN_INSTANCE_PROBE}, "/", port, first_dir.path(),
                              {"TOLVAN_PROBE_LISTEN_AFTER_MS=700"});
  ASSERT_GT(first, 0);
  const fs::path first_out = first_dir.path() / "out.txt";
  testing::poll_until([&] { return !read_file(first_out).empty(); }, 2s, 20ms);
  ASSERT_EQ(read_file(first_out), "listening\n");

  const std::string p = std::to_string(port);
  ProcessResult raw = run_process(
      as_nobody({"bash", "-c", "exec 3<>/dev/tcp/127.0.0.1/" + p + "; printf /evil >&3"}), "/",
      port, raw_dir.path());
  EXPECT_EQ(raw.status, 0) << raw.err;
  ProcessResult second =
      run_process({TOLVAN_INSTANCE_PROBE, "/mine"}, "/", port, second_dir.path());
  EXPECT_EQ(second.out + second.err, "");

  testing::poll_until([&] { return read_file(first_out).ends_with(" /mine\n"); }, 3s, 20ms);
  ::kill(first, SIGKILL);
  waitpid(first, nullptr, 0);
  EXPECT_EQ(read_file(first_out), "listening\nhanded over /mine\n");
}

TEST(Listener, EndsAndFreesThePortOnceTheLoopIsGone) {
  Listener listener;
  const std::uint16_t port = listener.port();
  listener.stop();
  EXPECT_TRUE(bind_instance_port(port).has_value());
}

TEST(Listener, AGitChildDoesNotInheritTheListeningSocket) {
  std::expected<UniqueFd, std::string> fd = bind_instance_port(0);
  ASSERT_TRUE(fd);
  const std::uint16_t port = bound_port(fd->get());
  const std::string socket_link = "socket:[" + std::to_string(Listener::inode_of(fd->get())) + "]";

  // git waits on its standard input, which stays open until we close our end.
  int in[2];
  ASSERT_EQ(::pipe2(in, O_CLOEXEC), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  const char* argv[] = {"git", "hash-object", "--stdin", nullptr};
  pid_t pid = -1;
  ASSERT_EQ(posix_spawnp(&pid, "git", &actions, nullptr, const_cast<char**>(argv), environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  ::close(in[0]);

  // Look through the child's descriptors once it has them.
  std::vector<std::string> links;
  testing::poll_until(
      [&] {
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec))
          links.push_back(fs::read_symlink(entry.path(), ec).string());
        return !links.empty();
      },
      1s, 20ms);
  EXPECT_FALSE(links.empty());
  for (const std::string& link : links) EXPECT_NE(link, socket_link);

  // What matters to the user: once we let go, the port is free while git runs.
  fd->reset();
  EXPECT_TRUE(bind_instance_port(port).has_value());

  ::close(in[1]);
  int status = 0;
  waitpid(pid, &status, 0);
}

}  // namespace
}  // namespace tolvan
