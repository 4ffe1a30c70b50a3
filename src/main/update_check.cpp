#include "main/update_check.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <utility>

#include "main/curl_library.h"
#include "platform/thread_start.h"
#include "platform/unicode.h"

namespace tolvan {
namespace {

// One piece of a version: an optional "+", then ASCII digits only (a digit of
// another script is not a digit here), without overflow.
std::optional<std::uint64_t> parse_piece(std::string_view piece) {
  if (!piece.empty() && piece.front() == '+') piece.remove_prefix(1);
  if (piece.empty()) return std::nullopt;
  std::uint64_t value = 0;
  constexpr std::uint64_t kMax = ~std::uint64_t{0};
  for (char c : piece) {
    if (c < '0' || c > '9') return std::nullopt;
    const auto digit = static_cast<std::uint64_t>(c - '0');
    if (value > (kMax - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

std::size_t line_length_without_end(const char* data, std::size_t size) {
  if (size > 0 && data[size - 1] == '\n') --size;
  if (size > 0 && data[size - 1] == '\r') --size;
  return size;
}

struct EasyDeleter {
  void operator()(CURL* curl) const { curl_library().easy_cleanup(curl); }
};

}  // namespace

// libcurl fails the transfer when a callback consumes fewer bytes than it was
// given; that is how an overlong status line or header section ends the request.
std::size_t on_version_header(char* data, std::size_t size, std::size_t count, void* user) {
  auto& t = *static_cast<VersionTransfer*>(user);
  const std::size_t n = size * count;
  const std::size_t content = line_length_without_end(data, n);
  if (t.expect_status) {
    if (content > kMaxStatusLineBytes) return 0;
    t.expect_status = false;
    t.header_bytes = 0;
    return n;
  }
  if (content == 0) {
    t.expect_status = true;
    return n;
  }
  t.header_bytes += n;
  if (t.header_bytes > kMaxHeaderSectionBytes) return 0;
  return n;
}

// A body longer than the cap ends the transfer (fewer bytes consumed than
// given), so a server cannot make the check hold more than the cap.
std::size_t on_version_body(char* data, std::size_t size, std::size_t count, void* user) {
  auto& t = *static_cast<VersionTransfer*>(user);
  const std::size_t n = size * count;
  if (n > kMaxBodyBytes - t.body.size()) return 0;
  t.body.append(data, n);
  return n;
}

std::optional<Version> parse_version(std::string_view text) {
  text = trim_white_space(text);
  std::uint64_t parts[3] = {};
  std::size_t count = 0;
  while (true) {
    const std::size_t dot = text.find('.');
    if (count == 3) return std::nullopt;  // a fourth piece
    const auto value = parse_piece(text.substr(0, dot));
    if (!value) return std::nullopt;
    parts[count++] = *value;
    if (dot == std::string_view::npos) break;
    text.remove_prefix(dot + 1);
  }
  if (count != 3) return std::nullopt;
  return Version{parts[0], parts[1], parts[2]};
}

std::optional<std::string> version_text_from_body(std::string_view body) {
  if (!is_valid_utf8(body)) return std::nullopt;
  const std::string_view trimmed = trim_white_space(body);
  if (trimmed.size() > kMaxVersionChars || !parse_version(trimmed)) return std::nullopt;
  return std::string(trimmed);
}

std::optional<std::string> fetch_latest_version(const FetchOptions& options) {
  const CurlLibrary& lib = curl_library();
  if (!lib) return std::nullopt;
  std::unique_ptr<CURL, EasyDeleter> curl(lib.easy_init());
  if (!curl) return std::nullopt;
  CURL* c = curl.get();
  VersionTransfer transfer;
  bool ok = lib.easy_setopt(c, CURLOPT_URL, options.url.c_str()) == CURLE_OK;
  // Only HTTPS, also for every redirect: a hop to plain HTTP (or any other
  // scheme) would drop the verification the request relies on.
  ok = ok && lib.easy_setopt(c, CURLOPT_PROTOCOLS_STR, "https") == CURLE_OK;
  ok = ok && lib.easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "https") == CURLE_OK;
  ok = ok && lib.easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L) == CURLE_OK;
  ok = ok && lib.easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L) == CURLE_OK;
  if (!options.ca_file.empty()) {
    ok = ok && lib.easy_setopt(c, CURLOPT_CAINFO, options.ca_file.c_str()) == CURLE_OK;
  }
  ok = ok && lib.easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L) == CURLE_OK;
  ok = ok && lib.easy_setopt(c, CURLOPT_MAXREDIRS, kMaxRedirects) == CURLE_OK;
  // libcurl reads 0 as "no time-out"; the shortest time-out it can have is 1 ms.
  const long timeout_ms = std::max<long>(1, static_cast<long>(options.timeout.count()));
  ok = ok && lib.easy_setopt(c, CURLOPT_TIMEOUT_MS, timeout_ms) == CURLE_OK;
  // Signals cannot end a time-out on a worker thread; the threaded resolver
  // keeps name look-ups inside the time-out without them.
  ok = ok && lib.easy_setopt(c, CURLOPT_NOSIGNAL, 1L) == CURLE_OK;
  ok = ok && lib.easy_setopt(c, CURLOPT_HEADERFUNCTION, &on_version_header) == CURLE_OK;
  ok = ok && lib.easy_setopt(c, CURLOPT_HEADERDATA, &transfer) == CURLE_OK;
  ok = ok && lib.easy_setopt(c, CURLOPT_WRITEFUNCTION, &on_version_body) == CURLE_OK;
  ok = ok && lib.easy_setopt(c, CURLOPT_WRITEDATA, &transfer) == CURLE_OK;
  if (!ok) return std::nullopt;

  if (lib.easy_perform(c) != CURLE_OK) return std::nullopt;
  long status = 0;
  if (lib.easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status) != CURLE_OK) return std::nullopt;
  if (status != 200) return std::nullopt;
  return version_text_from_body(transfer.body);
}

void check_for_update(const EventLoopProxy& proxy, std::string_view current_version,
                      const FetchOptions& options) {
  const auto latest_text = fetch_latest_version(options);
  if (!latest_text) return;
  const auto latest = parse_version(*latest_text);
  const auto current = parse_version(current_version);
  if (!latest || !current) return;
  if (*current < *latest) {
    // Nobody is left to tell when the loop has ended; the check just ends.
    (void)proxy.post(ThreadMessage{ThreadMessage::UpdateAvailable{*latest_text}});
  }
}

void spawn_update_check(EventLoopProxy proxy, std::string current_version, FetchOptions options) {
  std::expected<void, std::string> started = spawn_detached(
      [proxy, current_version = std::move(current_version), options = std::move(options)] {
        check_for_update(proxy, current_version, options);
      });
  if (!started)
    (void)proxy.post(ThreadMessage{ThreadMessage::NoThread{"update check: " + started.error()}});
}

}  // namespace tolvan
