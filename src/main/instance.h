#pragma once
// Single instance: the first start owns a loopback TCP port for its whole life;
// a later start hands its folder over that port and ends.
//
// Wire format of a hand-off: the folder's UTF-8 bytes, no length, no terminator,
// then the sender closes. A start without a folder sends nothing at all. Nothing
// is ever sent back.
//
// Both sides check who is at the other end, since any local user can reach a
// loopback port: the listener reads a connection only when its peer runs as the
// same user, and the sender writes only to a listener owned by the same user.
#include <netinet/in.h>
#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "platform/fd.h"

namespace tolvan {

inline constexpr char kInstanceAddr[] = "127.0.0.1:51788";
inline constexpr std::uint16_t kInstancePort = 51788;

// The line a later start prints when our instance holds the port but does not
// take the hand-off.
inline constexpr std::string_view kRefusalLine =
    "tolvan is already running (couldn't reach it to open the folder).\n";

// The start folder from the arguments after the program path: none without an
// argument, an empty text for an empty argument, otherwise the first argument made
// absolute against `base` ("." and ".." resolved, a trailing slash removed unless
// it is the root) and read as UTF-8 with U+FFFD for invalid bytes. When `base` is
// empty (the current folder could not be read) a relative argument is kept as
// given.
// Further arguments are ignored.
std::optional<std::string> start_folder_from_args(std::span<const std::string> args,
                                                  const std::filesystem::path& base);

// Binds and listens on 127.0.0.1:`port` (0 picks a free port, for tests). The
// socket is close-on-exec, so git and started programs never inherit it (an
// inherited copy would keep the port after this process ends and swallow every
// later hand-off); SO_REUSEADDR only lets a new first instance bind over
// connections of an old one still in TIME_WAIT, it never shares a live port.
std::optional<UniqueFd> bind_instance_port(std::uint16_t port);

// The local port of a bound socket (0 on failure).
std::uint16_t bound_port(int fd);

// How a hand-off ended. Our listener takes every connection at once, on a
// thread of its own, and closes it within its read time-out, so a program that
// behaves otherwise on the port is not ours.
enum class HandOffResult {
  // The listener took the folder and closed the connection.
  Sent,
  // A listener of this user's never took the connection: an instance of ours
  // that is not serving (still starting, or stopped).
  Unanswered,
  // The listener belongs to another user (or cannot be told): nothing was sent.
  OtherUser,
  // The port is held, but nothing takes connections on it.
  NoListener,
  // A program of this user's took the connection and never closed it.
  NotAnswering,
};

// How long a later start waits for its connection, and then for the listener to
// close its end.
struct HandOffLimits {
  std::chrono::milliseconds connect{5000};
  std::chrono::milliseconds linger{5000};
};

// The later start's side: connects to 127.0.0.1:`port`, checks that the listener
// belongs to this user and writes the folder's bytes (none for no folder or an
// empty one), then half-closes and waits for the listener to close its end, so
// the listener can still see who we are when it gets to us. Write errors are
// ignored; SIGPIPE is never raised. A connection that cannot be made in time
// counts as Unanswered (a queue that is full is not being served).
HandOffResult hand_off_folder(const std::optional<std::string>& folder, std::uint16_t port,
                              HandOffLimits limits = {});

// Writes kRefusalLine to `fd` in one write.
void write_refusal_line(int fd);

// The line a start that goes on without the listener writes, naming who holds
// the port: "tolvan: 127.0.0.1:<port> is held by <who>; this window runs without
// the single-instance listener, so later starts open windows of their own\n".
// `result` is OtherUser, NoListener or NotAnswering.
std::string port_held_line(std::uint16_t port, HandOffResult result);

struct ListenerLimits {
  // Each connection's own time to send its folder and close; one that takes
  // longer is dropped unread.
  std::chrono::milliseconds read_timeout{2000};
  // A folder path is far shorter; a longer stream is dropped unread.
  std::size_t max_bytes = 64 * 1024;
  // Connections read at the same time; more wait in the backlog until one
  // finishes or runs out of time.
  std::size_t max_connections = 64;
};

// What a received connection asks for: none when it is to be dropped (too long,
// too slow), else the folder to post (itself optional: none only brings the
// window forward).
using HandOff = std::optional<std::optional<std::string>>;

// Turns the bytes of one complete connection into the folder to post, byte for
// byte (nothing is trimmed: white space at either end is part of the name).
// Invalid UTF-8, nothing but white space, and a relative path give no folder.
std::optional<std::string> folder_from_hand_off(std::string_view bytes);

// The listener's thread body. Serves connections side by side, each with its
// own time-out, so peers that connect and stay idle never delay another's
// hand-off; each accepted connection from a same-user peer that closes within
// its time and stays under the cap posts one folder, in the order they finish.
// Returns (closing the listener and every open connection) once `post`
// answers false, which it does after the event loop has ended.
void listen_for_instances(UniqueFd listener, std::function<bool(std::optional<std::string>)> post,
                          ListenerLimits limits = {});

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
// `remote`, from the text of /proc/net/tcp; none when no line matches.
std::optional<TcpSocketOwner> tcp_socket_owner(std::string_view proc_net_tcp,
                                               const sockaddr_in& local, const sockaddr_in& remote);

// The same, reading /proc/net/tcp.
std::optional<TcpSocketOwner> tcp_socket_owner(const sockaddr_in& local, const sockaddr_in& remote);

}  // namespace tolvan
