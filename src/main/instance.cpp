#include "main/instance.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "platform/unicode.h"

namespace tolvan {

std::optional<std::string> start_folder_from_args(std::span<const std::string> args,
                                                  const std::filesystem::path& base) {
  if (args.empty()) return std::nullopt;
  const std::string& arg = args.front();
  if (arg.empty()) return std::string();
  std::filesystem::path path(arg);
  if (path.is_relative()) {
    // Only a relative path needs the current folder.
    if (base.empty()) return utf8_lossy(arg);
    path = base / path;
  }
  std::string text = path.lexically_normal().string();
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  return utf8_lossy(text);
}

namespace {

sockaddr_in loopback(std::uint16_t port) {
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(port);
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return addr;
}

bool local_and_peer(int fd, sockaddr_in& local, sockaddr_in& peer) {
  socklen_t len = sizeof local;
  if (::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &len) != 0) return false;
  len = sizeof peer;
  if (::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &len) != 0) return false;
  return local.sin_family == AF_INET && peer.sin_family == AF_INET;
}

// The socket at the other end of `fd`, as /proc/net/tcp lists it.
std::optional<TcpSocketOwner> peer_owner(int fd) {
  sockaddr_in local{}, peer{};
  if (!local_and_peer(fd, local, peer)) return std::nullopt;
  // The peer's own socket is the line whose local end is our remote end.
  return tcp_socket_owner(peer, local);
}

// Whether the socket at the other end of `fd` belongs to this process's user.
// With `held`, only a socket its program still holds counts: a closed one no
// longer tells whose it was.
bool peer_is_same_user(int fd, bool held) {
  std::optional<TcpSocketOwner> owner = peer_owner(fd);
  return owner && (owner->held || !held) && owner->uid == ::geteuid();
}

std::string endpoint_hex(const sockaddr_in& addr) {
  // /proc/net/tcp prints the address as the raw 32-bit value and the port in
  // host order, both in upper-case hex.
  char buf[32];
  std::snprintf(buf, sizeof buf, "%08X:%04X", static_cast<unsigned>(addr.sin_addr.s_addr),
                static_cast<unsigned>(ntohs(addr.sin_port)));
  return buf;
}

// Waits until the other end closes the connection (or resets it): true; or
// until the time runs out: false. Whatever it sends is read and dropped.
bool wait_for_peer_close(int fd, std::chrono::milliseconds limit) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + limit;
  char buf[256];
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return false;
    pollfd p{fd, POLLIN, 0};
    int ready = ::poll(&p, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) return true;
    if (ready == 0) return false;
    ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) return true;
  }
}

enum class ConnectResult { Connected, Refused, TimedOut };

// Connects `fd` to `addr`, waiting at most `limit`: a listener whose queue is
// full lets a connection wait for minutes otherwise.
ConnectResult connect_within(int fd, const sockaddr_in& addr, std::chrono::milliseconds limit) {
  const int flags = ::fcntl(fd, F_GETFL);
  ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
  int rc = ::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr);
  if (rc != 0 && errno != EINPROGRESS && errno != EINTR) return ConnectResult::Refused;
  if (rc != 0) {
    pollfd p{fd, POLLOUT, 0};
    int ready;
    do {
      ready = ::poll(&p, 1, static_cast<int>(limit.count()));
    } while (ready < 0 && errno == EINTR);
    if (ready == 0) return ConnectResult::TimedOut;
    int error = 0;
    socklen_t len = sizeof error;
    if (ready < 0 || ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &len) != 0 || error != 0)
      return ConnectResult::Refused;
  }
  ::fcntl(fd, F_SETFL, flags);
  return ConnectResult::Connected;
}

// One accepted connection being read.
struct OpenConnection {
  UniqueFd fd;
  std::chrono::steady_clock::time_point deadline;
  std::string bytes;
};

enum class ReadStep { More, Done, Drop };

// Reads what the connection has now without waiting. Done at the end of the
// stream, and after a read error (what came before it is kept); Drop past the
// cap.
ReadStep read_available(OpenConnection& c, const ListenerLimits& limits) {
  char buf[8192];
  for (;;) {
    const ssize_t n = ::recv(c.fd.get(), buf, sizeof buf, MSG_DONTWAIT);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno == EAGAIN || errno == EWOULDBLOCK ? ReadStep::More : ReadStep::Done;
    if (n == 0) return ReadStep::Done;
    if (c.bytes.size() + static_cast<std::size_t>(n) > limits.max_bytes) return ReadStep::Drop;
    c.bytes.append(buf, static_cast<std::size_t>(n));
  }
}

}  // namespace

std::optional<UniqueFd> bind_instance_port(std::uint16_t port) {
  UniqueFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!fd) return std::nullopt;
  int one = 1;
  ::setsockopt(fd.get(), SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in addr = loopback(port);
  if (::bind(fd.get(), reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) return std::nullopt;
  if (::listen(fd.get(), 16) != 0) return std::nullopt;
  return fd;
}

std::uint16_t bound_port(int fd) {
  sockaddr_in addr{};
  socklen_t len = sizeof addr;
  if (::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) return 0;
  return ntohs(addr.sin_port);
}

HandOffResult hand_off_folder(const std::optional<std::string>& folder, std::uint16_t port,
                              HandOffLimits limits) {
  UniqueFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!fd) return HandOffResult::Unanswered;
  switch (connect_within(fd.get(), loopback(port), limits.connect)) {
    case ConnectResult::Connected:
      break;
    case ConnectResult::Refused:
      return HandOffResult::NoListener;
    case ConnectResult::TimedOut:
      return HandOffResult::Unanswered;
  }
  // Someone else's program on the port must not learn which folders we open.
  // The listener may not have accepted us yet: its end then has no inode but
  // already carries its owner's uid.
  if (!peer_is_same_user(fd.get(), false)) return HandOffResult::OtherUser;
  if (folder) write_all(fd.get(), *folder);
  // End the message with a half-close and keep the socket until the listener has
  // closed its end. A socket closed outright becomes a time-wait entry at once,
  // which /proc/net/tcp lists under uid 0, so a listener that had not yet looked
  // at us would take the hand-off for another user's and drop it.
  ::shutdown(fd.get(), SHUT_WR);
  if (wait_for_peer_close(fd.get(), limits.linger)) return HandOffResult::Sent;
  // Still open. Our listener closes what it took within its own time-out; a
  // connection still waiting in the queue means nobody took it yet.
  const std::optional<TcpSocketOwner> owner = peer_owner(fd.get());
  return owner && owner->held ? HandOffResult::NotAnswering : HandOffResult::Unanswered;
}

void write_refusal_line(int fd) { write_all(fd, kRefusalLine); }

std::string port_held_line(std::uint16_t port, HandOffResult result) {
  std::string_view who = "a program that does not answer the hand-off";
  if (result == HandOffResult::OtherUser) who = "another user's program";
  if (result == HandOffResult::NoListener) who = "a program that takes no connections";
  std::string line = "tolvan: 127.0.0.1:" + std::to_string(port) + " is held by ";
  line.append(who);
  line +=
      "; this window runs without the single-instance listener, so later starts open windows "
      "of their own\n";
  return line;
}

std::optional<std::string> folder_from_hand_off(std::string_view bytes) {
  if (!is_valid_utf8(bytes)) return std::nullopt;
  // The message ends where the connection ends; there is no line end or padding
  // to strip. Every byte belongs to the folder: "twin " and "twin" are two
  // folders, and trimming would open the wrong one. A message of nothing but
  // white space is no folder.
  if (trim_white_space(bytes).empty()) return std::nullopt;
  // Only the sender knows its current folder, so a relative path cannot be
  // resolved here.
  if (bytes.front() != '/') return std::nullopt;
  return std::string(bytes);
}

void listen_for_instances(UniqueFd listener, std::function<bool(std::optional<std::string>)> post,
                          ListenerLimits limits) {
  using Clock = std::chrono::steady_clock;
  // Accepting must never wait: a connection that is reset between the poll and
  // the accept would otherwise block the whole listener.
  ::fcntl(listener.get(), F_SETFL, ::fcntl(listener.get(), F_GETFL) | O_NONBLOCK);
  std::vector<OpenConnection> open;
  std::vector<pollfd> fds;
  for (;;) {
    // A connection past its time is dropped unread; the others go on.
    const Clock::time_point now = Clock::now();
    std::erase_if(open, [&](const OpenConnection& c) { return c.deadline <= now; });

    // With every slot taken, new connections wait in the backlog until one frees.
    const bool accepting = open.size() < limits.max_connections;
    fds.clear();
    for (const OpenConnection& c : open) fds.push_back({c.fd.get(), POLLIN, 0});
    if (accepting) fds.push_back({listener.get(), POLLIN, 0});
    int timeout_ms = -1;
    if (!open.empty()) {
      Clock::time_point first = open.front().deadline;
      for (const OpenConnection& c : open) first = std::min(first, c.deadline);
      timeout_ms =
          static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(first - now).count());
    }
    const int ready = ::poll(fds.data(), fds.size(), timeout_ms);
    if (ready < 0) {
      if (errno != EINTR) std::this_thread::sleep_for(std::chrono::milliseconds(50));
      continue;
    }

    // Each connection is read as far as it has come; a finished one posts.
    std::vector<std::optional<std::string>> finished;
    std::vector<bool> closed(open.size(), false);
    for (std::size_t i = 0; i < open.size(); ++i) {
      if (fds[i].revents == 0) continue;
      const ReadStep step = read_available(open[i], limits);
      if (step == ReadStep::More) continue;
      if (step == ReadStep::Done) finished.push_back(folder_from_hand_off(open[i].bytes));
      closed[i] = true;
    }
    for (std::size_t i = open.size(); i-- > 0;)
      if (closed[i]) open.erase(open.begin() + static_cast<std::ptrdiff_t>(i));
    for (std::optional<std::string>& folder : finished)
      if (!post(std::move(folder))) return;

    if (!accepting || (fds.back().revents & POLLIN) == 0) continue;
    UniqueFd conn(::accept4(listener.get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
    if (!conn) {
      // Accept errors never end the listener; a lasting one (out of descriptors)
      // must not spin a core while it lasts.
      if (errno != EINTR && errno != ECONNABORTED && errno != EAGAIN && errno != EWOULDBLOCK)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      continue;
    }
    // A sender keeps its socket until we close ours, so a peer that is gone
    // already is not one of ours.
    if (!peer_is_same_user(conn.get(), true)) continue;
    open.push_back(OpenConnection{std::move(conn), Clock::now() + limits.read_timeout, {}});
  }
}

std::optional<TcpSocketOwner> tcp_socket_owner(std::string_view table, const sockaddr_in& local,
                                               const sockaddr_in& remote) {
  const std::string want_local = endpoint_hex(local);
  const std::string want_remote = endpoint_hex(remote);
  std::istringstream lines{std::string(table)};
  std::string line;
  std::getline(lines, line);  // the header
  std::optional<TcpSocketOwner> found;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::string slot, loc, rem, state, queues, timer, retransmits;
    unsigned long uid = 0, timeout = 0, inode = 0;
    if (!(fields >> slot >> loc >> rem >> state >> queues >> timer >> retransmits >> uid >>
          timeout >> inode))
      continue;
    if (loc != want_local || rem != want_remote) continue;
    found = TcpSocketOwner{static_cast<uid_t>(uid), inode != 0};
    // A closed socket of the same two ends may linger beside the live one.
    if (found->held) break;
  }
  return found;
}

std::optional<TcpSocketOwner> tcp_socket_owner(const sockaddr_in& local,
                                               const sockaddr_in& remote) {
  std::ifstream in("/proc/net/tcp");
  if (!in) return std::nullopt;
  std::stringstream text;
  text << in.rdbuf();
  return tcp_socket_owner(text.str(), local, remote);
}

}  // namespace tolvan
