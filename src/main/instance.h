#pragma once
// Single instance: the first start owns a loopback TCP port for its whole life;
// a later start hands its folder over that port and ends.
//
// A hand-off, in order:
//   1. the listener speaks first: kHandOffGreeting, one line naming the program
//      and the version of this exchange;
//   2. the later start, only once it has read that whole line, sends its
//      folder's bytes as they are (none without a folder) and half-closes its
//      side: the end of its stream is the end of the folder;
//   3. the listener, once the folder is on its way to the window, answers
//      kHandOffAck and closes.
// A holder of the port that does not greet is not ours and never learns the
// folder; a later start ends with status 0 only after the acknowledgement.
//
// Both sides check who is at the other end, since any local user can reach a
// loopback port: the listener greets a connection only when its peer runs as
// the same user, and the sender reads only from a listener owned by the same
// user.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "platform/fd.h"
#include "platform/loopback_socket.h"

namespace tolvan {

inline constexpr char kInstanceAddr[] = "127.0.0.1:51788";
inline constexpr std::uint16_t kInstancePort = 51788;

// The listener's first line, before anything is read: the program's name and
// the version of the exchange (a later version with another exchange greets
// with another number, and is then not taken for this one).
inline constexpr std::string_view kHandOffGreeting = "tolvan hand-off 1\n";

// The listener's answer once it has taken the folder.
inline constexpr std::string_view kHandOffAck = "ok\n";

// The line a later start prints when our instance holds the port but does not
// take the hand-off.
inline constexpr std::string_view kRefusalLine =
    "tolvan is already running (couldn't reach it to open the folder).\n";

// The start folder from the arguments after the program path: none without an
// argument, an empty text for an empty argument, otherwise the first argument made
// absolute against `base` ("." and ".." resolved, a trailing slash removed unless
// it is the root). The bytes of a name stay as they are, UTF-8 or not: a folder
// is named by its bytes, and a repaired name would name no folder at all. When
// `base` is empty (the current folder could not be read) a relative argument is
// kept as given.
// Further arguments are ignored.
std::optional<std::string> start_folder_from_args(std::span<const std::string> args,
                                                  const std::filesystem::path& base);

// Binds and listens on 127.0.0.1:`port` (0 picks a free port, for tests), as
// listen_on_loopback does: close-on-exec, so no inherited copy keeps the port
// and swallows later hand-offs. The error keeps errno's text.
std::expected<UniqueFd, std::string> bind_instance_port(std::uint16_t port);

// How a hand-off ended. Our listener takes every connection at once, on a
// thread of its own, and greets it, so a program that behaves otherwise on the
// port is not ours.
enum class HandOffResult {
  // The listener greeted, took the folder and acknowledged it.
  Sent,
  // Ours, by all signs, but the folder was not taken: our listener greeted and
  // then did not acknowledge the folder, or the connection could not be made.
  Unanswered,
  // The listener belongs to another user (or cannot be told): nothing was sent.
  OtherUser,
  // The port is held, but nothing takes connections on it.
  NoListener,
  // A program of this user's did not greet: it closed, sent something else, or
  // said nothing in time (a listener that never takes the connection says
  // nothing either). Nothing was sent.
  NoGreeting,
};

// How long a later start waits for each step of the hand-off.
struct HandOffLimits {
  // For the connection to be made.
  std::chrono::milliseconds connect{5000};
  // For the greeting, from the connection. Our listener runs from the moment
  // its port is bound and greets at once.
  std::chrono::milliseconds greeting{2000};
  // For the acknowledgement, once the folder is sent.
  std::chrono::milliseconds ack{5000};
};

// The later start's side: connects to 127.0.0.1:`port`, checks that the listener
// belongs to this user, waits for the greeting, and only then writes the
// folder's bytes (none for no folder or an empty one), half-closes and waits for
// the acknowledgement. Write errors are ignored; SIGPIPE is never raised. A
// connection that cannot be made in time counts as Unanswered (a queue that is
// full is not being served).
HandOffResult hand_off_folder(const std::optional<std::string>& folder, std::uint16_t port,
                              HandOffLimits limits = {});

// How the bytes a sender has read so far compare with a line it waits for
// (kHandOffGreeting, kHandOffAck): Partial while they are the line's beginning,
// Complete when they are the line, Wrong otherwise. The sender never reads past
// the line's length, so nothing after it counts.
enum class ReplyMatch { Partial, Complete, Wrong };
ReplyMatch match_reply(std::string_view received, std::string_view expected);

// Writes kRefusalLine to `fd` in one write.
void write_refusal_line(int fd);

// The line a start that goes on without the listener writes, naming who holds
// the port: "tolvan: 127.0.0.1:<port> is held by <who>; this window runs without
// the single-instance listener, so later starts open windows of their own\n".
// `result` is OtherUser, NoListener or NoGreeting.
std::string port_held_line(std::uint16_t port, HandOffResult result);

struct ListenerLimits {
  // Each connection's own time, from its greeting, to send its folder and
  // half-close; one that takes longer is dropped unread and unanswered.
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

// Turns the bytes of one complete hand-off into the folder to post: all of them,
// byte for byte, or none. Nothing is trimmed (white space at either end is part
// of the name) and nothing is made valid UTF-8 (a name is its bytes). No bytes,
// a relative path (only the sender knows its current folder) and a text with a
// NUL byte (which names no file) give no folder.
std::optional<std::string> folder_from_hand_off(std::string_view bytes);

// The listener's thread body. Serves connections side by side, each with its
// own time-out, so peers that connect and stay idle never delay another's
// hand-off. Each accepted connection from a same-user peer is greeted; one that
// half-closes within its time and stays under the cap posts one folder, in the
// order they finish, and is acknowledged once the post is made. A connection
// that fails (reset) posts nothing: its folder may be cut short. Returns (closing the listener and
// every open connection) once `post` answers false, which it does after the event loop has ended.
void listen_for_instances(UniqueFd listener, std::function<bool(std::optional<std::string>)> post,
                          ListenerLimits limits = {});

}  // namespace tolvan
