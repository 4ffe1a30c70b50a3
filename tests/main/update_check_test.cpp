/*
 * Tests version parsing and ordering, fetching the latest version over HTTPS, and posting update
 * events. The parse tests are tables checked one case at a time. The fetch tests run against
 * either a local listener that never answers or a Python server started once for the whole suite.
 * That server uses self-signed certificates made by openssl and is addressed by paths that carry
 * the whole wanted response in hex. The check tests post to an EventChannel, which each test
 * drains and compares with the single event it expects.
 */
#include "main/update_check.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/event_channel.h"
#include "platform/process.h"
#include "platform/thread_start.h"
#include "support/scoped_env.h"
#include "support/scratch_dir.h"

// Handed to posix_spawnp so the server process gets this process's environment.
extern char** environ;

namespace tolvan {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// 18446744073709551615, the largest value of each version field; used where a case sits at the top
// of the range.
constexpr std::uint64_t kMax = ~std::uint64_t{0};

// White space around the text (Unicode white space included), leading zeros and one plus per part
// are accepted. Any other character, a fourth or missing part, or a value past 2^64-1 gives
// nullopt.
TEST(ParseVersion, AcceptsExactlyThreeUnsignedNumbers) {
  struct Case {
    const char* name;
    std::string text;
    std::optional<Version> want;
  };
  const Case cases[] = {
      {"plain", "4.0.1", Version{4, 0, 1}},
      {"line feed after", "4.0.1\n", Version{4, 0, 1}},
      {"blanks around", " 1.2.3 ", Version{1, 2, 3}},
      {"Unicode white space around", "\u00a0\u20031.2.3\u2028\t", Version{1, 2, 3}},
      {"leading zero", "04.1.0", Version{4, 1, 0}},
      {"many leading zeros", "000000000000000000000000000001.2.3", Version{1, 2, 3}},
      {"plus before the first", "+1.2.3", Version{1, 2, 3}},
      {"plus before each", "+1.+2.+3", Version{1, 2, 3}},
      {"largest 64-bit value", "18446744073709551615.0.18446744073709551615",
       Version{kMax, 0, kMax}},
      {"one past 64 bits", "18446744073709551616.0.0", std::nullopt},
      {"far past 64 bits", "1.99999999999999999999999.0", std::nullopt},
      {"empty", "", std::nullopt},
      {"white space only", " \n", std::nullopt},
      {"one part", "4", std::nullopt},
      {"two parts", "4.0", std::nullopt},
      {"four parts", "4.0.0.1", std::nullopt},
      {"trailing dot", "1.2.3.", std::nullopt},
      {"leading dot", ".1.2.3", std::nullopt},
      {"empty middle part", "1..2", std::nullopt},
      {"empty part among three", "1..3.", std::nullopt},
      {"suffix", "4.0.1-beta", std::nullopt},
      {"letter suffix", "4.0.1a", std::nullopt},
      {"minus sign", "-1.2.3", std::nullopt},
      {"lone plus", "+.2.3", std::nullopt},
      {"double plus", "++1.2.3", std::nullopt},
      {"plus after digits", "1+.2.3", std::nullopt},
      {"blank inside", "1. 2.3", std::nullopt},
      {"hex", "0x1.2.3", std::nullopt},
      {"fullwidth digit", "\uff14.0.0", std::nullopt},
      {"Arabic-Indic digit", "4.\u0660.0", std::nullopt},
      {"superscript digit", "4.0.\u00b9", std::nullopt},
      {"NUL inside", std::string("4.0\0.1", 6), std::nullopt},
  };
  for (const Case& c : cases) {
    // Tags any failure inside the loop with the case's name, since all cases share one EXPECT
    // line.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(parse_version(c.text), c.want);
  }
}

// Each part compares as a number: "4.9.9" < "4.10.0", although "9" sorts after "1" as text. Major
// decides before minor, so a huge minor and patch still lose to the next major.
TEST(ParseVersion, OrdersMajorThenMinorThenPatchAsNumbers) {
  struct Case {
    const char* older;
    const char* newer;
  };
  const Case cases[] = {
      {"4.0.0", "4.0.1"},
      {"4.9.9", "4.10.0"},
      {"4.0.9", "04.1.0"},
      {"0.99.99", "1.0.0"},
      {"3.9.9", "4.0.0"},
      {"4.0.0", "+4.0.1"},
      {"9.0.0", "10.0.0"},
      {"18446744073709551614.0.0", "18446744073709551615.0.0"},
      {"1.18446744073709551615.18446744073709551615", "2.0.0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.older) + " < " + c.newer);
    const auto older = parse_version(c.older);
    const auto newer = parse_version(c.newer);
    // Stops the case before an empty optional is dereferenced below.
    ASSERT_TRUE(older && newer);
    EXPECT_LT(*older, *newer);
    EXPECT_GT(*newer, *older);
  }
  // After parsing, leading zeros and plus signs leave no trace, so these texts compare equal.
  EXPECT_EQ(parse_version("4.0.0"), parse_version("04.00.000"));
  EXPECT_EQ(parse_version("4.0.0"), parse_version("+4.+0.+0"));
}

// ---- Requests without a server -------------------------------------------

// A port of 127.0.0.1 that accepts connections but never answers: the
// handshake completes in the kernel and nothing is ever read.
struct SilentListener {
  int fd = -1;
  // Stays 0 if any step of the set-up fails; callers assert it is non-zero before use.
  std::uint16_t port = 0;
  SilentListener() {
    fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The port in addr is zero, so bind lets the kernel pick a free one, and getsockname reads the
    // chosen port back.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    // Once listening, the kernel accepts connections into the backlog of 8 without accept ever
    // being called. The client's TLS handshake therefore waits for an answer that never comes.
    if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
        ::listen(fd, 8) == 0 && ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0) {
      port = ntohs(addr.sin_port);
    }
  }
  ~SilentListener() {
    if (fd >= 0) ::close(fd);
  }
};

// The 300 ms timeout must cut the stalled handshake short; the 3 s bound catches a fetch that
// waits much longer than asked.
TEST(FetchLatestVersion, ServerThatNeverAnswersTimesOut) {
  SilentListener silent;
  ASSERT_NE(silent.port, 0);
  FetchOptions options;
  options.url = "https://127.0.0.1:" + std::to_string(silent.port) + "/version.txt";
  options.timeout = 300ms;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(fetch_latest_version(options), std::nullopt);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);
}

// The listener closes at the end of the block, so connecting to its port is expected to be refused
// rather than left hanging.
TEST(FetchLatestVersion, NoServerGivesNone) {
  std::uint16_t port = 0;
  {
    SilentListener closed_soon;  // a port that was free a moment ago
    port = closed_soon.port;
  }
  ASSERT_NE(port, 0);
  FetchOptions options;
  options.url = "https://127.0.0.1:" + std::to_string(port) + "/version.txt";
  options.timeout = 2s;
  EXPECT_EQ(fetch_latest_version(options), std::nullopt);
}

// ---- Requests against a local server -------------------------------------

std::string hex(std::string_view bytes) {
  // Each byte becomes two lowercase hex digits, high half first; for example a line feed, 0x0a,
  // becomes "0a".
  static const char kDigits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char b : bytes) {
    out += kDigits[b >> 4];
    out += kDigits[b & 15];
  }
  return out;
}

// A whole HTTP/1.1 response: the status line, `fields` (each without its line
// end), the length of the body, then the body.
std::string response(const std::string& status_line, std::vector<std::string> fields,
                     const std::string& body) {
  // Both fields go after the caller's fields, so every response states its body length and that
  // the connection closes.
  fields.push_back("Content-Length: " + std::to_string(body.size()));
  fields.push_back("Connection: close");
  std::string out = status_line + "\r\n";
  for (const auto& f : fields) out += f + "\r\n";
  // The empty line ends the header section. For example ok("4.0.1") gives "HTTP/1.1 200
  // OK\r\nContent-Length: 5\r\nConnection: close\r\n\r\n4.0.1".
  return out + "\r\n" + body;
}

std::string ok(const std::string& body) { return response("HTTP/1.1 200 OK", {}, body); }

// The path at which the server sends `raw` as its whole response.
std::string raw(const std::string& raw_response) { return "/raw/" + hex(raw_response); }

// A 302 with an empty body, so its Content-Length is 0.
std::string redirect_to(const std::string& location) {
  return response("HTTP/1.1 302 Found", {"Location: " + location}, "");
}

// A header section (the two fields response() adds included) of exactly `size`
// bytes, made up with one filler field.
std::vector<std::string> fields_of_size(std::size_t size, const std::string& body) {
  // For the body "4.0.1\n" the two fixed field lines are 19 bytes each, and the filler's name and
  // line end take 10. A size of 8192 then leaves 8192 - 38 - 10 = 8144 filler characters. The
  // status line and the final empty line are not counted.
  const std::size_t fixed = ("Content-Length: " + std::to_string(body.size()) + "\r\n").size() +
                            std::string("Connection: close\r\n").size();
  const std::size_t filler = size - fixed - std::string("X-Fill: \r\n").size();
  return {"X-Fill: " + std::string(filler, 'a')};
}

// Gives the child's standard output only if it started and exited with 0. Otherwise it fills why
// with the program name, the start error and the child's standard error.
std::optional<std::string> run_checked(const ProcessSpec& launch, std::string& why) {
  const ProcessResult r = run_process(launch);
  if (!r.started || r.exit_code != 0) {
    why = launch.program + " failed: " + r.error + r.err;
    return std::nullopt;
  }
  return r.out;
}

// All state is static, so the certificates and the server are set up once and shared by every test
// in the suite.
class UpdateServer : public ::testing::Test {
 protected:
  // Each value indexes ports_, which is filled in the order the server prints its ports.
  enum class Port { Trusted, WrongName, Untrusted, Plain };

  // Every failure below sets skip_reason_ and returns, so SetUp skips each test instead of failing
  // it when a tool or folder is missing.
  static void SetUpTestSuite() {
    // The requests go to 127.0.0.1 only; a proxy from the environment would
    // take them elsewhere.
    no_proxy_.emplace(std::vector<testing::EnvChange>{{"https_proxy", std::nullopt},
                                                      {"HTTPS_PROXY", std::nullopt},
                                                      {"http_proxy", std::nullopt},
                                                      {"HTTP_PROXY", std::nullopt},
                                                      {"all_proxy", std::nullopt},
                                                      {"ALL_PROXY", std::nullopt}});
    if (run_process({"openssl", {"version"}, {}, false}).not_found) {
      skip_reason_ = "openssl is not installed";
      return;
    }
    if (run_process({"python3", {"--version"}, {}, false}).not_found) {
      skip_reason_ = "python3 is not installed";
      return;
    }
    scratch_.emplace();
    dir_ = scratch_->path();
    if (dir_.empty()) {
      skip_reason_ = "no temporary folder";
      return;
    }
    struct Cert {
      const char* name;
      const char* alt_name;
    };
    for (const Cert& c : {Cert{"trusted", "IP:127.0.0.1"}, Cert{"wrong_name", "DNS:other.invalid"},
                          Cert{"untrusted", "IP:127.0.0.1"}}) {
      const std::string base = (dir_ / c.name).string();
      std::string why;
      if (!run_checked(
              {"openssl",
               {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                "-nodes", "-days", "30", "-subj", std::string("/CN=") + c.name, "-addext",
                std::string("subjectAltName=") + c.alt_name, "-keyout", base + ".key", "-out",
                base + ".pem"},
               {},
               false},
              why)) {
        skip_reason_ = "cannot make a test certificate: " + why;
        return;
      }
    }
    // The client trusts the first two; the third is unknown to it.
    ca_file_ = (dir_ / "ca.pem").string();
    std::string why;
    // The folder is passed as $0, an argument, instead of being spliced into the command text.
    if (!run_checked(
            {"sh",
             {"-c", "cat \"$0/trusted.pem\" \"$0/wrong_name.pem\" > \"$0/ca.pem\"", dir_.string()},
             {},
             false},
            why)) {
      skip_reason_ = why;
      return;
    }
    start_server();
  }

  static void start_server() {
    int in[2], out[2];
    // One pipe feeds the server's stdin and the other carries its stdout back. O_CLOEXEC keeps the
    // remaining ends out of the child; only the dup2 targets 0 and 1 are inherited.
    if (::pipe2(in, O_CLOEXEC) != 0) return;
    if (::pipe2(out, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    const std::string script = std::string(TOLVAN_SOURCE_DIR) + "/tests/main/update_server.py";
    const std::string dir = dir_.string();
    std::vector<char*> argv = {const_cast<char*>("python3"), const_cast<char*>(script.c_str()),
                               const_cast<char*>(dir.c_str()), nullptr};
    const int rc = ::posix_spawnp(&server_pid_, "python3", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    // The child's ends are closed here, so a read on out[0] sees end of file if the server exits.
    server_stdin_ = in[1];  // the server ends when this closes
    // Even on failure, the write end stays in server_stdin_, and TearDownTestSuite closes it.
    if (rc != 0) {
      server_pid_ = -1;
      ::close(out[0]);
      skip_reason_ = "cannot start python3";
      return;
    }
    std::string line;
    pollfd p{out[0], POLLIN, 0};
    // Waits up to 20 s for one whole line. Each poll lasts 200 ms so the deadline is checked
    // often, and end of file or a read error stops the wait early.
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (line.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
      if (::poll(&p, 1, 200) <= 0) continue;
      char buf[256];
      const ssize_t n = ::read(out[0], buf, sizeof buf);
      if (n <= 0) break;
      line.append(buf, static_cast<std::size_t>(n));
    }
    ::close(out[0]);
    std::istringstream words(line);
    std::string tag;
    // The line must read "ports" followed by four port numbers. On any other text, FAIL records
    // the failure and returns from this function, leaving started_ false, so SetUp then fails
    // every test.
    words >> tag >> ports_[0] >> ports_[1] >> ports_[2] >> ports_[3];
    if (tag != "ports" || !words) {
      FAIL() << "the test server did not start: " << line;
    }
    started_ = true;
  }

  // Closing stdin lets the server end by itself. SIGTERM and waitpid then make sure it is gone and
  // reaped before the folder is removed.
  static void TearDownTestSuite() {
    if (server_stdin_ >= 0) ::close(server_stdin_);
    server_stdin_ = -1;
    if (server_pid_ > 0) {
      ::kill(server_pid_, SIGTERM);
      ::waitpid(server_pid_, nullptr, 0);
      server_pid_ = -1;
    }
    scratch_.reset();
    dir_.clear();
    no_proxy_.reset();
  }

  // The skip check comes first, so missing tools skip a test rather than fail it.
  void SetUp() override {
    if (!skip_reason_.empty()) GTEST_SKIP() << skip_reason_;
    ASSERT_TRUE(started_);
  }

  static std::string url(Port port, const std::string& path) {
    const bool plain = port == Port::Plain;
    return std::string(plain ? "http" : "https") +
           "://127.0.0.1:" + std::to_string(ports_[static_cast<int>(port)]) + path;
  }

  // ca.pem holds the trusted and wrong_name certificates, so a request to the Untrusted port must
  // fail verification.
  static FetchOptions options(Port port, const std::string& path) {
    FetchOptions o;
    o.url = url(port, path);
    o.ca_file = ca_file_;
    o.timeout = 5s;
    return o;
  }

  // Empty while set-up has succeeded so far; SetUp skips each test with this text otherwise.
  static inline std::string skip_reason_;
  static inline std::optional<testing::ScopedEnv> no_proxy_;
  static inline std::optional<testing::ScratchDir> scratch_;
  static inline fs::path dir_;
  static inline std::string ca_file_;
  static inline pid_t server_pid_ = -1;
  static inline int server_stdin_ = -1;
  // Set only after the server has printed its ports.
  static inline bool started_ = false;
  static inline std::uint16_t ports_[4] = {};
};

// "HTTP/1.1 200 " is 13 bytes, so status_8192 is exactly 8192 bytes before its line end, and
// status_8193 is one byte longer.
TEST_F(UpdateServer, FetchGivesTheTrimmedVersionOfAVerifiedOkResponse) {
  const std::string status_8192 = "HTTP/1.1 200 " + std::string(8192 - 13, 'K');
  const std::string status_8193 = status_8192 + "K";
  const std::string body = "4.0.1\n";
  struct Case {
    const char* name;
    Port port;
    std::string path;
    std::optional<std::string> want;
  };
  const Case cases[] = {
      {"a version and a line feed", Port::Trusted, raw(ok("4.0.1\n")), "4.0.1"},
      {"kept as received", Port::Trusted, raw(ok(" \t04.1.0\r\n")), "04.1.0"},
      {"Unicode white space trimmed", Port::Trusted, raw(ok("\u00a0+4.0.1\u2003\n")), "+4.0.1"},
      {"404 with a version body", Port::Trusted,
       raw(response("HTTP/1.1 404 Not Found", {}, "4.0.1")), std::nullopt},
      {"201 with a version body", Port::Trusted, raw(response("HTTP/1.1 201 Created", {}, "4.0.1")),
       std::nullopt},
      {"not a version", Port::Trusted, raw(ok("4.0.1-beta\n")), std::nullopt},
      {"two parts", Port::Trusted, raw(ok("4.1\n")), std::nullopt},
      {"empty body", Port::Trusted, raw(ok("")), std::nullopt},
      // Read leniently these would be a version followed by white space: an
      // overlong line feed, and a Latin-1 no-break space.
      {"overlong UTF-8", Port::Trusted, raw(ok("4.0.1\xc0\x8a")), std::nullopt},
      {"Latin-1 body", Port::Trusted, raw(ok("4.0.1\xa0")), std::nullopt},
      {"redirect followed", Port::Trusted, raw(redirect_to(raw(ok("4.0.2\n")))), "4.0.2"},
      {"redirect to a 404", Port::Trusted,
       raw(redirect_to(raw(response("HTTP/1.1 404 Not Found", {}, "4.0.1")))), std::nullopt},
      {"100 redirects followed", Port::Trusted, "/chain/100", "4.0.1"},
      {"101 redirects are too many", Port::Trusted, "/chain/101", std::nullopt},
      {"redirect to plain HTTP refused", Port::Trusted,
       raw(redirect_to(url(Port::Plain, raw(ok("4.0.1"))))), std::nullopt},
      {"plain HTTP address refused", Port::Plain, raw(ok("4.0.1")), std::nullopt},
      {"certificate for another name", Port::WrongName, raw(ok("4.0.1")), std::nullopt},
      {"certificate nobody trusts", Port::Untrusted, raw(ok("4.0.1")), std::nullopt},
      {"status line of 8192 bytes", Port::Trusted, raw(response(status_8192, {}, body)), "4.0.1"},
      {"status line of 8193 bytes", Port::Trusted, raw(response(status_8193, {}, body)),
       std::nullopt},
      {"header section of 8192 bytes", Port::Trusted,
       raw(response("HTTP/1.1 200 OK", fields_of_size(8192, body), body)), "4.0.1"},
      {"header section of 8193 bytes", Port::Trusted,
       raw(response("HTTP/1.1 200 OK", fields_of_size(8193, body), body)), std::nullopt},
      {"header section of 20000 bytes", Port::Trusted,
       raw(response("HTTP/1.1 200 OK", fields_of_size(20000, body), body)), std::nullopt},
      // Each response of a redirect chain has its own limit: two sections of
      // 6000 bytes pass, one of 8193 on the redirect fails.
      {"each response measured alone", Port::Trusted,
       raw(response("HTTP/1.1 302 Found",
                    {"Location: /fat/6000", "X-Fill: " + std::string(6000, 'b')}, "")),
       "4.0.1"},
      // The body is read up to 1 KiB, the version text up to 32 characters.
      {"body of 1024 bytes", Port::Trusted, raw(ok("4.0.1" + std::string(1024 - 5, ' '))), "4.0.1"},
      {"body of 1025 bytes", Port::Trusted, raw(ok("4.0.1" + std::string(1025 - 5, ' '))),
       std::nullopt},
      {"body of 1 MiB", Port::Trusted, "/big/1048576", std::nullopt},
      {"version of 32 characters", Port::Trusted, raw(ok(std::string(27, '0') + "4.0.1\n")),
       std::string(27, '0') + "4.0.1"},
      {"version of 33 characters", Port::Trusted, raw(ok(std::string(28, '0') + "4.0.1\n")),
       std::nullopt},
      {"oversized header on the redirect", Port::Trusted,
       raw(response("HTTP/1.1 302 Found",
                    {"Location: " + raw(ok(body)), "X-Fill: " + std::string(8200, 'b')}, "")),
       std::nullopt},
  };
  // Each case makes its own request with the options of its port, so one case's outcome cannot
  // carry over to the next.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(fetch_latest_version(options(c.port, c.path)), c.want);
  }
}

// The channel is drained right after the call, so the event must already be posted when
// check_for_update returns. The event carries the served text trimmed but otherwise as received;
// nothing is posted unless it is newer than the current version.
TEST_F(UpdateServer, CheckPostsOnlyANewerVersionAsReceived) {
  struct Case {
    const char* name;
    std::string served;  // a whole response
    const char* current;
    std::optional<std::string> want;
  };
  const Case cases[] = {
      {"newer patch", ok("4.0.1\n"), "4.0.0", "4.0.1"},
      {"equal", ok("4.0.0\n"), "4.0.0", std::nullopt},
      {"older", ok("3.9.9\n"), "4.0.0", std::nullopt},
      {"numeric, not textual", ok("4.10.0"), "4.9.9", "4.10.0"},
      {"leading zero kept", ok(" 04.1.0\n"), "4.0.0", "04.1.0"},
      {"plus kept", ok("+5.0.0"), "4.0.0", "+5.0.0"},
      {"largest numbers", ok("18446744073709551615.0.0"), "4.0.0", "18446744073709551615.0.0"},
      {"suffix ignored", ok("5.0.0-rc1"), "4.0.0", std::nullopt},
      {"404 ignored", response("HTTP/1.1 404 Not Found", {}, "9.9.9"), "4.0.0", std::nullopt},
      {"running version not a version", ok("4.0.1"), "4.0", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh channel per case, so events from one case never show up in another.
    auto channel = std::make_shared<EventChannel<ThreadMessage>>();
    check_for_update(EventLoopProxy(channel), c.current, options(Port::Trusted, raw(c.served)));
    const auto events = channel->drain();
    if (c.want) {
      ASSERT_EQ(events.size(), 1u);
      EXPECT_EQ(events.front(), ThreadMessage{ThreadMessage::UpdateAvailable{*c.want}});
    } else {
      EXPECT_TRUE(events.empty());
    }
  }
}

// Posting to a closed channel must neither fail the call nor leave an event behind.
TEST_F(UpdateServer, CheckEndsQuietlyWhenTheLoopHasEnded) {
  auto channel = std::make_shared<EventChannel<ThreadMessage>>();
  channel->close();
  check_for_update(EventLoopProxy(channel), "4.0.0", options(Port::Trusted, raw(ok("4.0.1"))));
  EXPECT_TRUE(channel->drain().empty());
}

TEST_F(UpdateServer, SpawnedCheckPostsFromItsOwnThread) {
  // Shared, since the detached thread may outlive the test.
  struct Signal {
    std::mutex mutex;
    std::condition_variable woken;
    bool posted = false;
  };
  // The callback handed to the channel sets posted, and the test waits for that as the sign that
  // an event arrived.
  auto signal = std::make_shared<Signal>();
  auto channel = std::make_shared<EventChannel<ThreadMessage>>([signal] {
    std::lock_guard lock(signal->mutex);
    signal->posted = true;
    signal->woken.notify_all();
  });
  spawn_update_check(EventLoopProxy(channel), kCurrentVersion,
                     options(Port::Trusted, raw(ok("4.0.1\n"))));
  {
    std::unique_lock lock(signal->mutex);
    // The predicate covers a notify that comes before the wait starts, as well as spurious
    // wakeups; the wait gives up after 10 s.
    ASSERT_TRUE(signal->woken.wait_for(lock, 10s, [&] { return signal->posted; }));
  }
  const auto events = channel->drain();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events.front(), ThreadMessage{ThreadMessage::UpdateAvailable{"4.0.1"}});
  // The thread may still hold its proxy; nothing else may arrive.
  channel->close();
}

TEST(SpawnUpdateCheck, NoThreadTellsTheWindowAndChecksNothing) {
  auto channel = std::make_shared<EventChannel<ThreadMessage>>();
  // The next thread start fails, so spawn_update_check must report a NoThread message instead of
  // an update.
  fail_next_thread_starts();
  spawn_update_check(EventLoopProxy(channel), kCurrentVersion);
  const auto events = channel->drain();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events.front(),
            ThreadMessage{ThreadMessage::NoThread{"update check: failed to spawn thread"}});
}

}  // namespace
}  // namespace tolvan
