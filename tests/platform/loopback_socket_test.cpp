/*
 * Tests two loopback helpers. listen_on_loopback must report a bind failure with the address and
 * the system's errno text. tcp_socket_owner reads a kernel TCP table in the /proc/net/tcp layout
 * and returns the uid and a flag for the row whose local and remote ends match the given
 * addresses. The flag is false when that row's inode is 0. The tables are hand-written, so the
 * parser's field checks run without real sockets.
 */
#include "platform/loopback_socket.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <string>

namespace tolvan {
namespace {

// A port that is taken names the call and keeps the system's reason, so a start
// that cannot listen can say why.
TEST(ListenOnLoopback, AFailureKeepsTheSystemsReason) {
  // Port 0 lets the system pick a free port, and bound_port reads back which one it chose, so the
  // second listen can aim at a port that is held.
  std::expected<UniqueFd, std::string> first = listen_on_loopback(0, 4);
  ASSERT_TRUE(first) << first.error();
  const std::uint16_t port = bound_port(first->get());
  ASSERT_NE(port, 0);
  // `first` still owns its socket here, so binding the same port has to fail with EADDRINUSE.
  std::expected<UniqueFd, std::string> second = listen_on_loopback(port, 4);
  ASSERT_FALSE(second);
  EXPECT_EQ(second.error(),
            "bind 127.0.0.1:" + std::to_string(port) + ": " + std::strerror(EADDRINUSE));
}

TEST(TcpSocketOwner, FindsTheLineOfBothEnds) {
  // Rows use the kernel's hex form: 0100007F is the loopback address as printed, and ports are
  // hex, so a query for 0xC94C matches C94C in the table. Row 0 is a listener with a zero remote
  // end, so it matches no query that has a real peer.
  const std::string table =
      "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout "
      "inode\n"
      "   0: 0100007F:C94C 00000000:0000 0A 00000000:00000000 00:00000000 00000000     0        0 "
      "1 1 0 100 0 0 10 0\n"
      "   1: 0100007F:C94C 0100007F:9C40 01 00000000:00000000 00:00000000 00000000  1000        0 "
      "2 1 0 20 4 30 10 -1\n"
      "   2: 0100007F:9C40 0100007F:C94C 01 00000000:00000000 00:00000000 00000000    65534      "
      "  0 3 1 0 20 4 30 10 -1\n"
      // A socket its program has closed: no inode, and uid 0 whoever owned it.
      "   3: 0100007F:C94C 0100007F:BE91 06 00000000:00000000 03:0000176F 00000000     0        "
      "0 0 3 00000000f7f92abb\n";
  // Builds a loopback sockaddr_in with the port in network byte order, as a socket's own address
  // would hold it.
  auto endpoint = [](std::uint16_t port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
  };
  using Owner = std::optional<TcpSocketOwner>;
  // Row 1 matches C94C to 9C40 with uid 1000. The reversed pair picks row 2 instead, so the order
  // of local and remote matters.
  EXPECT_EQ(tcp_socket_owner(table, endpoint(0xC94C), endpoint(0x9C40)), Owner({1000, true}));
  EXPECT_EQ(tcp_socket_owner(table, endpoint(0x9C40), endpoint(0xC94C)), Owner({65534, true}));
  // No row has the remote port 0x1234, so there is no owner.
  EXPECT_EQ(tcp_socket_owner(table, endpoint(0x9C40), endpoint(0x1234)), std::nullopt);
  // Row 3's inode is 0, so the result is uid 0 with the flag false. This keeps a closed socket
  // apart from one owned by root.
  EXPECT_EQ(tcp_socket_owner(table, endpoint(0xC94C), endpoint(0xBE91)), Owner({0, false}));
}

// Only a line as the kernel writes it names an owner: a damaged one must not
// pass for root's (a uid of 2^32 cut to 0) or for anyone's.
TEST(TcpSocketOwner, AMalformedLineMatchesNothing) {
  // Only the first line is skipped as a header, so this shortened header is enough.
  const std::string header = "  sl  local_address rem_address   st ... uid  timeout inode\n";
  const std::string ends = "0100007F:C94C 0100007F:9C40";
  const std::string middle = " 01 00000000:00000000 00:00000000 00000000 ";
  sockaddr_in local{}, remote{};
  local.sin_family = remote.sin_family = AF_INET;
  local.sin_addr.s_addr = remote.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  local.sin_port = htons(0xC94C);
  remote.sin_port = htons(0x9C40);
  struct Case {
    const char* name;
    std::string line;
    std::optional<TcpSocketOwner> want;
  };
  // Each bad line differs from the good one in a single field. The uid must be plain decimal
  // within 32 bits, the inode must be present and numeric, and the addresses must be upper-case
  // hex. The entry number must end in a colon. Extra fields after the inode and missing leading
  // blanks are accepted.
  const Case cases[] = {
      {"well formed", "   1: " + ends + middle + "1000 0 77 1 0", TcpSocketOwner{1000, true}},
      {"no further fields", "1: " + ends + middle + "1000 0 77", TcpSocketOwner{1000, true}},
      {"a uid past 32 bits", "   1: " + ends + middle + "4294967296 0 77 1 0", std::nullopt},
      {"a negative uid", "   1: " + ends + middle + "-1 0 77 1 0", std::nullopt},
      {"a signed uid", "   1: " + ends + middle + "+1000 0 77 1 0", std::nullopt},
      {"a hex uid", "   1: " + ends + middle + "0x3e8 0 77 1 0", std::nullopt},
      {"no inode", "   1: " + ends + middle + "1000 0", std::nullopt},
      {"a word for the inode", "   1: " + ends + middle + "1000 0 inode 1 0", std::nullopt},
      {"lower-case ends", "   1: 0100007f:c94c 0100007f:9c40" + middle + "1000 0 77", std::nullopt},
      {"no entry number", "   " + ends + middle + "1000 0 77 1 0", std::nullopt},
      {"an entry without its colon", "   1 " + ends + middle + "1000 0 77 1 0", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(tcp_socket_owner(header + c.line + "\n", local, remote), c.want);
    // The first line is the header, whatever it holds.
    EXPECT_EQ(tcp_socket_owner(c.line + "\n", local, remote), std::nullopt);
  }
}

}  // namespace
}  // namespace tolvan
