#include "platform/loopback_socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

namespace tolvan {
namespace {

// Reads errno when it is called, so it must come straight after the failing call, before anything
// else can change errno.
std::string call_error(const char* call, std::uint16_t port) {
  return std::string(call) + " 127.0.0.1:" + std::to_string(port) + ": " + std::strerror(errno);
}

bool local_and_peer(int fd, sockaddr_in& local, sockaddr_in& peer) {
  socklen_t len = sizeof local;
  if (::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &len) != 0) return false;
  len = sizeof peer;
  if (::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &len) != 0) return false;
  // Both ends must be IPv4, since they are read as sockaddr_in and matched against /proc/net/tcp.
  return local.sin_family == AF_INET && peer.sin_family == AF_INET;
}

std::string endpoint_hex(const sockaddr_in& addr) {
  // /proc/net/tcp prints the address as the raw 32-bit value and the port in
  // host order, both in upper-case hex.
  char buf[32];
  std::snprintf(buf, sizeof buf, "%08X:%04X", static_cast<unsigned>(addr.sin_addr.s_addr),
                static_cast<unsigned>(ntohs(addr.sin_port)));
  return buf;
}

bool all_digits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A decimal field of /proc/net/tcp that fits `T`; none for anything else (a
// sign, a blank, a value too large: a uid of 2^32 must not read as 0).
template <typename T>
std::optional<T> decimal_field(std::string_view s) {
  // all_digits rejects empty and signed text first; from_chars then fails with result_out_of_range
  // on a value too big for T, such as 4294967296 for a 32-bit uid_t.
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
  // Stops after `count` fields; a shorter line gives fewer, which the caller must check.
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

sockaddr_in loopback_address(std::uint16_t port) {
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(port);
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return addr;
}

std::expected<UniqueFd, std::string> listen_on_loopback(std::uint16_t port, int backlog) {
  // SOCK_CLOEXEC is set at creation, so no exec in another thread can inherit the socket before a
  // later fcntl.
  UniqueFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!fd) return std::unexpected(call_error("socket for", port));
  int one = 1;
  ::setsockopt(fd.get(), SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in addr = loopback_address(port);
  if (::bind(fd.get(), reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0)
    return std::unexpected(call_error("bind", port));
  if (::listen(fd.get(), backlog) != 0) return std::unexpected(call_error("listen on", port));
  return fd;
}

std::uint16_t bound_port(int fd) {
  sockaddr_in addr{};
  socklen_t len = sizeof addr;
  if (::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) return 0;
  return ntohs(addr.sin_port);
}

LoopbackConnection connect_to_loopback(std::uint16_t port, std::chrono::milliseconds limit) {
  UniqueFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!fd) return {ConnectResult::NoSocket, {}};
  const sockaddr_in addr = loopback_address(port);
  // Non-blocking only for the connect, so poll can bound the wait; the saved flags are restored
  // before the socket is returned, leaving it blocking.
  const int flags = ::fcntl(fd.get(), F_GETFL);
  ::fcntl(fd.get(), F_SETFL, flags | O_NONBLOCK);
  int rc = ::connect(fd.get(), reinterpret_cast<const sockaddr*>(&addr), sizeof addr);
  // EINPROGRESS and EINTR both mean the attempt goes on in the background; any other errno fails
  // at once and is reported as Refused.
  if (rc != 0 && errno != EINPROGRESS && errno != EINTR) return {ConnectResult::Refused, {}};
  if (rc != 0) {
    pollfd p{fd.get(), POLLOUT, 0};
    int ready;
    do {
      // Each EINTR restarts the wait with the full limit; a negative count makes poll wait without
      // end.
      ready = ::poll(&p, 1, static_cast<int>(limit.count()));
    } while (ready < 0 && errno == EINTR);
    if (ready == 0) return {ConnectResult::TimedOut, {}};
    int error = 0;
    socklen_t len = sizeof error;
    // Being writable alone is not success: SO_ERROR holds the outcome, for example ECONNREFUSED
    // when nothing listens.
    if (ready < 0 || ::getsockopt(fd.get(), SOL_SOCKET, SO_ERROR, &error, &len) != 0 || error != 0)
      return {ConnectResult::Refused, {}};
  }
  ::fcntl(fd.get(), F_SETFL, flags);
  return {ConnectResult::Connected, std::move(fd)};
}

std::expected<UniqueFd, std::error_code> accept_connection(int listener) {
  UniqueFd conn(::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
  if (!conn) return std::unexpected(errno_code());
  return conn;
}

void set_nonblocking(int fd) { ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK); }

std::expected<std::vector<bool>, std::error_code> wait_readable(
    std::span<const int> fds, std::optional<std::chrono::milliseconds> timeout) {
  std::vector<pollfd> polled;
  polled.reserve(fds.size());
  for (int fd : fds) polled.push_back({fd, POLLIN, 0});
  // Clamped to 0 through 1,000,000,000 ms so the cast to int cannot overflow and a negative
  // timeout polls once without waiting; no timeout becomes -1.
  const int ms =
      timeout ? static_cast<int>(std::max<std::chrono::milliseconds::rep>(
                    0, std::min<std::chrono::milliseconds::rep>(timeout->count(), 1'000'000'000)))
              : -1;
  std::vector<bool> ready(fds.size(), false);
  if (::poll(polled.data(), polled.size(), ms) < 0) {
    if (errno == EINTR) return ready;
    return std::unexpected(errno_code());
  }
  // Any revents counts, so POLLHUP, POLLERR and POLLNVAL also mark an entry ready.
  for (std::size_t i = 0; i < polled.size(); ++i) ready[i] = polled[i].revents != 0;
  return ready;
}

std::expected<std::size_t, std::error_code> receive(int fd, std::span<char> buffer, bool wait) {
  for (;;) {
    const ssize_t n = ::recv(fd, buffer.data(), buffer.size(), wait ? 0 : MSG_DONTWAIT);
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno == EINTR) continue;
    return std::unexpected(errno_code());
  }
}

bool send_at_once(int fd, std::string_view bytes) {
  ssize_t n;
  do {
    // MSG_NOSIGNAL turns a send to a closed peer into EPIPE instead of SIGPIPE; a partial send
    // counts as a failure and is never resumed.
    n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
  } while (n < 0 && errno == EINTR);
  return n == static_cast<ssize_t>(bytes.size());
}

void shutdown_write(int fd) { ::shutdown(fd, SHUT_WR); }

std::optional<TcpSocketOwner> tcp_socket_owner(std::string_view table, const sockaddr_in& local,
                                               const sockaddr_in& remote) {
  const std::string want_local = endpoint_hex(local);
  const std::string want_remote = endpoint_hex(remote);
  std::optional<TcpSocketOwner> found;
  // Begins at the header's newline, and each pass reads the line after it, so a text without any
  // newline has no entries.
  std::size_t at = table.find('\n');  // past the header
  while (at != std::string_view::npos && at < table.size()) {
    const std::size_t start = at + 1;
    at = table.find('\n', start);
    const std::string_view line =
        table.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start);
    // sl local_address rem_address st tx:rx tr:when retrnsmt uid timeout inode ...
    const std::vector<std::string_view> f = split_fields(line, 10);
    if (f.size() < 10 || f[1] != want_local || f[2] != want_remote) continue;
    // The entry number must be digits followed by ':', as in "12:"; a bare ":" fails the size
    // check.
    if (f[0].size() < 2 || f[0].back() != ':' || !all_digits(f[0].substr(0, f[0].size() - 1)))
      continue;
    const std::optional<uid_t> uid = decimal_field<uid_t>(f[7]);
    const std::optional<unsigned long> inode = decimal_field<unsigned long>(f[9]);
    if (!uid || !inode) continue;
    // An inode of 0 marks a socket no program holds; such a match is kept only until a held one
    // turns up.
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

bool peer_is_same_user(int fd, bool held) {
  sockaddr_in local{}, peer{};
  if (!local_and_peer(fd, local, peer)) return false;
  // The peer's own socket is the line whose local end is our remote end.
  const std::optional<TcpSocketOwner> owner = tcp_socket_owner(peer, local);
  // Without `held`, an entry with no inode counts as well, and its uid is then the listener's or
  // 0; the uid is compared with the effective uid.
  return owner && (owner->held || !held) && owner->uid == ::geteuid();
}

}  // namespace tolvan
