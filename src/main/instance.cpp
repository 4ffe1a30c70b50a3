#include "main/instance.h"

#include <algorithm>
#include <array>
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

using Clock = std::chrono::steady_clock;

enum class Reply { Complete, Wrong, Silent };

// Reads from `fd` until the bytes read (gathered in `received`) are the line
// `expected` (Complete), cannot become it (Wrong: other bytes, or the end of the
// stream or an error first), or `deadline` passes (Silent). Never reads past the
// line, so what follows it stays unread.
Reply read_reply(int fd, std::string_view expected, Clock::time_point deadline,
                 std::string& received) {
  std::array<char, 64> buf;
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
    const int fds[] = {fd};
    const auto ready = wait_readable(fds, left);
    if (!ready) return Reply::Wrong;
    if (!ready->front()) continue;  // the time is checked above
    const std::size_t want = std::min(buf.size(), expected.size() - received.size());
    const auto n = receive(fd, std::span(buf).first(want), true);
    if (!n && n.error() == std::errc::resource_unavailable_try_again) continue;
    if (!n || *n == 0) return Reply::Wrong;
    received.append(buf.data(), *n);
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
  std::array<char, 8192> buf;
  for (;;) {
    const auto n = receive(c.fd.get(), buf, false);
    if (!n)
      return n.error() == std::errc::resource_unavailable_try_again ? ReadStep::More
                                                                    : ReadStep::Drop;
    if (*n == 0) return ReadStep::Done;
    if (c.bytes.size() + *n > limits.max_bytes) return ReadStep::Drop;
    c.bytes.append(buf.data(), *n);
  }
}

}  // namespace

std::expected<UniqueFd, std::string> bind_instance_port(std::uint16_t port) {
  return listen_on_loopback(port, 16);
}

HandOffResult hand_off_folder(const std::optional<std::string>& folder, std::uint16_t port,
                              HandOffLimits limits) {
  LoopbackConnection connection = connect_to_loopback(port, limits.connect);
  switch (connection.result) {
    case ConnectResult::Connected:
      break;
    case ConnectResult::Refused:
      return HandOffResult::NoListener;
    case ConnectResult::TimedOut:
    case ConnectResult::NoSocket:
      return HandOffResult::Unanswered;
  }
  const UniqueFd& fd = connection.fd;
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
  shutdown_write(fd.get());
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
  // Accepting must never wait: a connection that is reset between the wait and
  // the accept would otherwise block the whole listener.
  set_nonblocking(listener.get());
  std::vector<OpenConnection> open;
  std::vector<int> fds;
  for (;;) {
    // A connection past its time is dropped unread; the others go on.
    const Clock::time_point now = Clock::now();
    std::erase_if(open, [&](const OpenConnection& c) { return c.deadline <= now; });

    // With every slot taken, new connections wait in the backlog until one frees.
    const bool accepting = open.size() < limits.max_connections;
    fds.clear();
    for (const OpenConnection& c : open) fds.push_back(c.fd.get());
    if (accepting) fds.push_back(listener.get());
    std::optional<std::chrono::milliseconds> timeout;
    if (!open.empty()) {
      Clock::time_point first = open.front().deadline;
      for (const OpenConnection& c : open) first = std::min(first, c.deadline);
      timeout = std::chrono::ceil<std::chrono::milliseconds>(first - now);
    }
    const auto ready = wait_readable(fds, timeout);
    if (!ready) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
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
      if (!(*ready)[i]) continue;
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
      send_at_once(f.fd.get(), kHandOffAck);
    }

    if (!accepting || !ready->back()) continue;
    std::expected<UniqueFd, std::error_code> conn = accept_connection(listener.get());
    if (!conn) {
      // Accept errors never end the listener; a lasting one (out of descriptors)
      // must not spin a core while it lasts.
      const std::error_code e = conn.error();
      if (e != std::errc::interrupted && e != std::errc::connection_aborted &&
          e != std::errc::resource_unavailable_try_again && e != std::errc::operation_would_block)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      continue;
    }
    // A sender keeps its socket until we answer, so a peer that is gone already
    // is not one of ours. Another user's peer is closed without a greeting.
    if (!peer_is_same_user(conn->get(), true)) continue;
    if (!send_at_once(conn->get(), kHandOffGreeting)) continue;
    open.push_back(OpenConnection{std::move(*conn), Clock::now() + limits.read_timeout, {}});
  }
}

}  // namespace tolvan
