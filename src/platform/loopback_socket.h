#pragma once
// TCP on the loopback address (127.0.0.1), as the single-instance hand-off uses
// it: listening, connecting within a time, reading and writing without ever
// blocking on a peer, and who owns the other end of a connection (any local
// user can reach a loopback port, so a peer is known only by its owner).
// Every socket made here is close-on-exec: an inherited copy in git or a
// started program would keep the port after this process ends.
#include <netinet/in.h>
#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/fd.h"

namespace tolvan {

// 127.0.0.1:`port` as the socket calls take it.
sockaddr_in loopback_address(std::uint16_t port);

// Binds and listens on 127.0.0.1:`port` (0 picks a free port) with room for
// `backlog` connections not yet taken. SO_REUSEADDR only lets a new listener
// bind over connections of an old one still in TIME_WAIT; it never shares a live
// port. The error names the call that failed and errno's text ("bind
// 127.0.0.1:51788: Address already in use").
std::expected<UniqueFd, std::string> listen_on_loopback(std::uint16_t port, int backlog);

// The local port of a bound socket (0 on failure).
std::uint16_t bound_port(int fd);

enum class ConnectResult {
  Connected,
  // Nobody takes connections on the port (or the connection failed at once).
  Refused,
  // No answer within the limit: a listener whose queue is full lets a
  // connection wait for minutes otherwise.
  TimedOut,
  // No socket could be made.
  NoSocket,
};

struct LoopbackConnection {
  ConnectResult result = ConnectResult::NoSocket;
  UniqueFd fd;  // blocking, and set only when Connected
};

// Connects to 127.0.0.1:`port`, waiting at most `limit`.
LoopbackConnection connect_to_loopback(std::uint16_t port, std::chrono::milliseconds limit);

// Takes one waiting connection from `listener` without blocking; the new socket
// is non-blocking. The error is the call's (would_block when none waits).
std::expected<UniqueFd, std::error_code> accept_connection(int listener);

// Makes every later call on `fd` return at once instead of waiting.
void set_nonblocking(int fd);

// Waits until one of `fds` has something to read (data, the end of its stream,
// an error, or for a listener a connection), at most `timeout` (none: no limit).
// Entry i of the answer says whether fds[i] is ready; all false when the time
// passed or a signal interrupted the wait. The error is the wait's own.
std::expected<std::vector<bool>, std::error_code> wait_readable(
    std::span<const int> fds, std::optional<std::chrono::milliseconds> timeout);

// Reads what has arrived into `buffer`, waiting for some unless `wait` is off;
// retries interruptions. 0 at the end of the stream; would_block when nothing
// has arrived and `wait` is off.
std::expected<std::size_t, std::error_code> receive(int fd, std::span<char> buffer, bool wait);

// Sends `bytes` in one call without waiting and without SIGPIPE; true when all
// of them were taken. For short lines: a peer that has not read a line this
// short has gone, or is not one of ours.
bool send_at_once(int fd, std::string_view bytes);

// Ends this side's stream (the peer reads its end) while the socket stays open
// for reading.
void shutdown_write(int fd);

// Who owns one end of a TCP connection, as /proc/net/tcp lists it.
struct TcpSocketOwner {
  uid_t uid = 0;
  // Whether a program holds the socket (it has an inode). A connection still in
  // the listener's accept queue has none yet but carries the listener's uid; one
  // its program has already closed has none either and is listed under uid 0,
  // whoever owned it.
  bool held = false;
  bool operator==(const TcpSocketOwner&) const = default;
};

// The owner of the IPv4 TCP socket whose local end is `local` and remote end
// `remote`, from the text of /proc/net/tcp (its first line is the header); none
// when no line matches. Only a whole line as the kernel writes it counts: an
// entry number ("12:"), both ends as upper-case hex "AAAAAAAA:PPPP", and the
// uid and inode in decimal that fit their types; any other line matches
// nothing. A live socket wins over a closed one of the same two ends.
std::optional<TcpSocketOwner> tcp_socket_owner(std::string_view proc_net_tcp,
                                               const sockaddr_in& local, const sockaddr_in& remote);

// The same, reading /proc/net/tcp.
std::optional<TcpSocketOwner> tcp_socket_owner(const sockaddr_in& local, const sockaddr_in& remote);

// Whether the socket at the other end of the connection `fd` belongs to this
// process's user. With `held`, only a socket its program still holds counts: a
// closed one no longer tells whose it was.
bool peer_is_same_user(int fd, bool held);

}  // namespace tolvan
