#include "main/instance.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

namespace tolvan {

std::optional<std::string> start_folder_from_args(std::span<const std::string> args,
                                                  const std::filesystem::path& base) {
  if (args.empty()) return std::nullopt;
  const std::string& arg = args.front();
  if (arg.empty()) return std::string();
  std::filesystem::path path(arg);
  if (path.is_relative()) {
    // Only a relative path needs the current folder.
    if (base.empty()) return arg;
    path = base / path;
  }
  std::string text = path.lexically_normal().string();
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  return text;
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

using Clock = std::chrono::steady_clock;

enum class Reply { Complete, Wrong, Silent };

// Reads from `fd` until the bytes read (gathered in `received`) are the line
// `expected` (Complete), cannot become it (Wrong: other bytes, or the end of the
// stream or an error first), or `deadline` passes (Silent). Never reads past the
// line, so what follows it stays unread.
Reply read_reply(int fd, std::string_view expected, Clock::time_point deadline,
                 std::string& received) {
  char buf[64];
  for (;;) {
    switch (match_reply(received, expected)) {
      case ReplyMatch::Complete:
        return Reply::Complete;
      case ReplyMatch::Wrong:
        return Reply::Wrong;
      case ReplyMatch::Partial:
        break;
    }
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return Reply::Silent;
    pollfd p{fd, POLLIN, 0};
    const int ready = ::poll(&p, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) return Reply::Wrong;
    if (ready == 0) continue;  // the time is checked above
    const std::size_t want = std::min(sizeof buf, expected.size() - received.size());
    const ssize_t n = ::recv(fd, buf, want, 0);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) return Reply::Wrong;
    received.append(buf, static_cast<std::size_t>(n));
  }
}

// Waits for the listener's greeting: whole, in time, and nothing else.
HandOffResult await_greeting(int fd, const HandOffLimits& limits) {
  std::string received;
  return read_reply(fd, kHandOffGreeting, Clock::now() + limits.greeting, received) ==
                 Reply::Complete
             ? HandOffResult::Sent
             : HandOffResult::NoGreeting;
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
  Clock::time_point deadline;
  std::string bytes;
};

enum class ReadStep { More, Done, Drop };

// Reads what the connection has now without waiting. Done at the end of the
// stream (the sender's half-close ends its folder); Drop past the cap, and
// after a read error: the sender is gone, and what came may be a folder cut
// short, which would name another folder.
ReadStep read_available(OpenConnection& c, const ListenerLimits& limits) {
  char buf[8192];
  for (;;) {
    const ssize_t n = ::recv(c.fd.get(), buf, sizeof buf, MSG_DONTWAIT);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno == EAGAIN || errno == EWOULDBLOCK ? ReadStep::More : ReadStep::Drop;
    if (n == 0) return ReadStep::Done;
    if (c.bytes.size() + static_cast<std::size_t>(n) > limits.max_bytes) return ReadStep::Drop;
    c.bytes.append(buf, static_cast<std::size_t>(n));
  }
}

// Sends a short line on a connection without waiting: a peer that has not read
// a line this short has gone, or is not one of ours.
bool send_line(int fd, std::string_view line) {
  ssize_t n;
  do {
    n = ::send(fd, line.data(), line.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
  } while (n < 0 && errno == EINTR);
  return n == static_cast<ssize_t>(line.size());
}

bool all_digits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A decimal field of /proc/net/tcp that fits `T`; none for anything else (a
// sign, a blank, a value too large: a uid of 2^32 must not read as 0).
template <typename T>
std::optional<T> decimal_field(std::string_view s) {
  if (!all_digits(s)) return std::nullopt;
  T value{};
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (ec != std::errc{} || end != s.data() + s.size()) return std::nullopt;
  return value;
}

// The blank-separated fields of one line, the first `count` of them.
std::vector<std::string_view> split_fields(std::string_view line, std::size_t count) {
  std::vector<std::string_view> fields;
  std::size_t at = 0;
  while (fields.size() < count) {
    at = line.find_first_not_of(" \t", at);
    if (at == std::string_view::npos) break;
    const std::size_t end = std::min(line.find_first_of(" \t", at), line.size());
    fields.push_back(line.substr(at, end - at));
    at = end;
  }
  return fields;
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
  // Nothing is sent to a program that does not greet as our listener does: it is
  // not ours, and the folder is none of its business.
  if (const HandOffResult greeted = await_greeting(fd.get(), limits);
      greeted != HandOffResult::Sent)
    return greeted;
  if (folder) write_all(fd.get(), *folder);
  // The half-close ends the folder; the socket stays ours until the answer.
  ::shutdown(fd.get(), SHUT_WR);
  std::string received;
  if (read_reply(fd.get(), kHandOffAck, Clock::now() + limits.ack, received) == Reply::Complete)
    return HandOffResult::Sent;
  // Our listener greeted but did not take the folder (too long, too slow, or
  // it is ending).
  return HandOffResult::Unanswered;
}

ReplyMatch match_reply(std::string_view received, std::string_view expected) {
  if (received == expected) return ReplyMatch::Complete;
  if (received.size() < expected.size() && expected.starts_with(received))
    return ReplyMatch::Partial;
  return ReplyMatch::Wrong;
}

void write_refusal_line(int fd) { write_all(fd, kRefusalLine); }

std::string port_held_line(std::uint16_t port, HandOffResult result) {
  std::string_view who = "a program that does not greet as tolvan";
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
  // The message ends where the sender's stream ends; there is no line end or
  // padding to strip. Every byte belongs to the folder: "twin " and "twin" are
  // two folders, and so are a name and its repaired UTF-8 form.
  // Only the sender knows its current folder, so a relative path cannot be
  // resolved here.
  if (bytes.empty() || bytes.front() != '/') return std::nullopt;
  // The system reads a path only up to a NUL byte: such a text names the folder
  // before it, which is not what was sent.
  if (bytes.find('\0') != std::string_view::npos) return std::nullopt;
  return std::string(bytes);
}

void listen_for_instances(UniqueFd listener, std::function<bool(std::optional<std::string>)> post,
                          ListenerLimits limits) {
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

    // Each connection is read as far as it has come; a finished one posts, and
    // is answered once its folder is on its way to the window.
    struct Finished {
      UniqueFd fd;
      std::optional<std::string> folder;
    };
    std::vector<Finished> finished;
    std::vector<bool> closed(open.size(), false);
    for (std::size_t i = 0; i < open.size(); ++i) {
      if (fds[i].revents == 0) continue;
      const ReadStep step = read_available(open[i], limits);
      if (step == ReadStep::More) continue;
      if (step == ReadStep::Done)
        finished.push_back({std::move(open[i].fd), folder_from_hand_off(open[i].bytes)});
      closed[i] = true;
    }
    for (std::size_t i = open.size(); i-- > 0;)
      if (closed[i]) open.erase(open.begin() + static_cast<std::ptrdiff_t>(i));
    for (Finished& f : finished) {
      if (!post(std::move(f.folder))) return;
      send_line(f.fd.get(), kHandOffAck);
    }

    if (!accepting || (fds.back().revents & POLLIN) == 0) continue;
    UniqueFd conn(::accept4(listener.get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
    if (!conn) {
      // Accept errors never end the listener; a lasting one (out of descriptors)
      // must not spin a core while it lasts.
      if (errno != EINTR && errno != ECONNABORTED && errno != EAGAIN && errno != EWOULDBLOCK)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      continue;
    }
    // A sender keeps its socket until we answer, so a peer that is gone already
    // is not one of ours. Another user's peer is closed without a greeting.
    if (!peer_is_same_user(conn.get(), true)) continue;
    if (!send_line(conn.get(), kHandOffGreeting)) continue;
    open.push_back(OpenConnection{std::move(conn), Clock::now() + limits.read_timeout, {}});
  }
}

std::optional<TcpSocketOwner> tcp_socket_owner(std::string_view table, const sockaddr_in& local,
                                               const sockaddr_in& remote) {
  const std::string want_local = endpoint_hex(local);
  const std::string want_remote = endpoint_hex(remote);
  std::optional<TcpSocketOwner> found;
  std::size_t at = table.find('\n');  // past the header
  while (at != std::string_view::npos && at < table.size()) {
    const std::size_t start = at + 1;
    at = table.find('\n', start);
    const std::string_view line =
        table.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start);
    // sl local_address rem_address st tx:rx tr:when retrnsmt uid timeout inode ...
    const std::vector<std::string_view> f = split_fields(line, 10);
    if (f.size() < 10 || f[1] != want_local || f[2] != want_remote) continue;
    if (f[0].size() < 2 || f[0].back() != ':' || !all_digits(f[0].substr(0, f[0].size() - 1)))
      continue;
    const std::optional<uid_t> uid = decimal_field<uid_t>(f[7]);
    const std::optional<unsigned long> inode = decimal_field<unsigned long>(f[9]);
    if (!uid || !inode) continue;
    found = TcpSocketOwner{*uid, *inode != 0};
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
