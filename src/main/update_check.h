#pragma once
// The update check: once per start, a detached thread fetches the latest
// published version number and, when it is newer than the running one, posts
// ThreadMessage::UpdateAvailable so the Git window shows its banner. Every failure
// (no network, time-out, certificate, status, body) ends the check silently.
//
// The fetched text is data only: it is parsed as a version number and shown,
// never run or interpreted otherwise.
#include <chrono>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/events/thread_message.h"

namespace tolvan {

// The running version.
inline constexpr char kCurrentVersion[] = "4.0.0";

// The published version file: a raw file of the project's own repository, not
// the product web site, so a release only has to push one line of text.
inline constexpr char kVersionUrl[] =
    "https://raw.githubusercontent.com/tolvan/tolvan/main/version.txt";

// Limits on each response of the request (redirects included); a longer status
// line or header section fails the request. The status line is counted without
// its line end; the header section is the field lines after it with their line
// ends, without the empty line that closes it.
inline constexpr std::size_t kMaxStatusLineBytes = 8192;
inline constexpr std::size_t kMaxHeaderSectionBytes = 8192;
inline constexpr long kMaxRedirects = 100;
// The version file is one short line: a longer body fails the request, and a
// longer version text (after trimming) is not a version.
inline constexpr std::size_t kMaxBodyBytes = 1024;
inline constexpr std::size_t kMaxVersionChars = 32;

// A parsed version number, ordered major first, then minor, then patch.
struct Version {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
  friend auto operator<=>(const Version&, const Version&) = default;
};

// The version of `text` after trimming Unicode white space at both ends: exactly
// three pieces separated by ".", each an optional "+" and one or more ASCII
// digits whose value fits 64 bits unsigned. Anything else gives none.
std::optional<Version> parse_version(std::string_view text);

// What a fetched body says: the body trimmed of Unicode white space when it is
// valid UTF-8 and the trimmed text is at most kMaxVersionChars long and parses
// as a version; otherwise none. The text is kept as the server wrote it.
std::optional<std::string> version_text_from_body(std::string_view body);

// What one transfer of the version file has read: the body, and the accounting
// of the header lines of each response (a redirect's response is followed by the
// next one's).
struct VersionTransfer {
  std::string body;
  // The next header line is a status line: at the start, and after the empty
  // line that ends each response's header section.
  bool expect_status = true;
  std::size_t header_bytes = 0;
};

// libcurl's header and write callbacks of the request, `user` a VersionTransfer.
// Each consumes all it is given (size × count bytes), or nothing, which fails
// the request: a status line longer than kMaxStatusLineBytes (without its line
// end), a header section longer than kMaxHeaderSectionBytes (its field lines with
// their line ends), or a body longer than kMaxBodyBytes in all. libcurl passes
// each header line whole, the body in pieces of any size.
std::size_t on_version_header(char* data, std::size_t size, std::size_t count, void* user);
std::size_t on_version_body(char* data, std::size_t size, std::size_t count, void* user);

// Where and how the version file is fetched. The program uses the defaults; tests
// point the request at a local server with its own certificate and a short
// time-out.
struct FetchOptions {
  std::string url = kVersionUrl;
  // A PEM file of trusted certificates; empty: the system's roots.
  std::string ca_file;
  // For the whole request, redirects included.
  std::chrono::milliseconds timeout{5000};
};

// One GET of the version file over HTTPS, peer and host verified, redirects
// followed (HTTPS only, at most kMaxRedirects). Gives the body trimmed of white
// space when the final status is 200, the body is at most kMaxBodyBytes of
// valid UTF-8, and the trimmed text is at most kMaxVersionChars long and parses
// as a version; otherwise none.
std::optional<std::string> fetch_latest_version(const FetchOptions& options = {});

// The thread body: fetches the latest version and posts ThreadMessage::UpdateAvailable
// with the fetched text, as received, when `current_version` is older. Posts
// nothing on any failure, nor when either text is not a version; a failed post is
// ignored.
void check_for_update(const EventLoopProxy& proxy, std::string_view current_version,
                      const FetchOptions& options = {});

// Runs check_for_update on a detached thread. Without a thread there is no check
// this time, and the window is told so through `proxy` (ThreadMessage::NoThread,
// "update check: failed to spawn thread"). Called once per start, once the Git
// window is open, with App's event-loop proxy and kCurrentVersion.
void spawn_update_check(EventLoopProxy proxy, std::string current_version,
                        FetchOptions options = {});

}  // namespace tolvan
