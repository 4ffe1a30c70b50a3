// /proc/net/tcp as the single-instance hand-off reads it to learn who owns the
// other end of a connection.
//
// Input: twelve bytes for the two ends (local address, local port, remote
// address, remote port, as they lie in a sockaddr_in), then the table's text.
//
// Invariants: reading never throws; an owner is found only when some line after
// the header is well formed (entry number "N:", both ends as the kernel prints
// them, uid and inode in decimal within their types) for exactly these two ends,
// and it is that line's uid and held state (a held line wins over a closed one);
// whenever such a line exists an owner is found. A malformed line never matches.
#include <netinet/in.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fuzz_check.h"
#include "platform/loopback_socket.h"

namespace {

using namespace tolvan;
using fuzz::check;

// The kernel's form of one end: the address as the raw 32-bit value and the port
// in host order, upper-case hex.
std::string kernel_form(const sockaddr_in& a) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%08X:%04X", static_cast<unsigned>(a.sin_addr.s_addr),
                static_cast<unsigned>(ntohs(a.sin_port)));
  return buf;
}

// A decimal number of only digits that fits `max`, or none.
std::optional<std::uint64_t> decimal(std::string_view s, std::uint64_t max) {
  if (s.empty()) return std::nullopt;
  std::uint64_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    const std::uint64_t d = static_cast<std::uint64_t>(c - '0');
    if (v > (max - d) / 10) return std::nullopt;
    v = v * 10 + d;
  }
  return v;
}

// The owner the table's well-formed lines for these ends give, independently
// of the reader: the first held one, else the last closed one.
std::optional<TcpSocketOwner> expected_owner(std::string_view table, const std::string& local,
                                             const std::string& remote) {
  std::optional<TcpSocketOwner> last_closed;
  bool header = true;
  std::size_t start = 0;
  while (start <= table.size()) {
    std::size_t end = table.find('\n', start);
    if (end == std::string_view::npos) end = table.size();
    const std::string_view line = table.substr(start, end - start);
    start = end + 1;
    if (std::exchange(header, false)) continue;
    std::vector<std::string_view> f;
    std::size_t at = 0;
    while (at < line.size()) {
      if (line[at] == ' ' || line[at] == '\t') {
        ++at;
        continue;
      }
      std::size_t stop = at;
      while (stop < line.size() && line[stop] != ' ' && line[stop] != '\t') ++stop;
      f.push_back(line.substr(at, stop - at));
      at = stop;
    }
    if (f.size() < 10 || f[1] != local || f[2] != remote) continue;
    const std::string_view entry = f[0].substr(0, f[0].size() - 1);
    if (f[0].size() < 2 || f[0].back() != ':' ||
        entry.find_first_not_of("0123456789") != std::string_view::npos)
      continue;
    const auto uid = decimal(f[7], std::numeric_limits<uid_t>::max());
    const auto inode = decimal(f[9], std::numeric_limits<unsigned long>::max());
    if (!uid || !inode) continue;
    const TcpSocketOwner owner{static_cast<uid_t>(*uid), *inode != 0};
    if (owner.held) return owner;
    last_closed = owner;
  }
  return last_closed;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 12) return 0;
  sockaddr_in local{}, remote{};
  local.sin_family = remote.sin_family = AF_INET;
  std::memcpy(&local.sin_addr.s_addr, data, 4);
  std::memcpy(&local.sin_port, data + 4, 2);
  std::memcpy(&remote.sin_addr.s_addr, data + 6, 4);
  std::memcpy(&remote.sin_port, data + 10, 2);
  const std::string_view table = fuzz::as_text(data + 12, size - 12);

  const std::optional<TcpSocketOwner> found =
      fuzz::no_throw("tcp_socket_owner", [&] { return tcp_socket_owner(table, local, remote); });
  const std::optional<TcpSocketOwner> want =
      expected_owner(table, kernel_form(local), kernel_form(remote));
  check(found.has_value() == want.has_value(),
        "an owner is found exactly when a well-formed line names both ends");
  if (found && want) {
    check(found->uid == want->uid, "the owner is the uid of the matching line");
    check(found->held == want->held, "a held line wins, and held is the line's own");
  }
  return 0;
}
