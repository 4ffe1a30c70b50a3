// The update check's response as libcurl hands it to the check's callbacks:
// the header lines of each response (redirects' responses first), each line
// whole, then the body in pieces of any size; the version is then read from the
// body kept.
//
// Invariants: a callback consumes all it is given or nothing (which fails the
// request); the headers fail exactly when a status line is longer than 8,192
// bytes without its line end or a response's field lines with their line ends
// pass 8,192 bytes; the body fails exactly when it passes 1 KiB, keeps at most
// 1 KiB at every step, keeps the server's bytes in order, and gives the same
// answer in whatever pieces it comes as in one; a version read from it is at
// most 32 characters, trimmed, valid UTF-8 and a version.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "main/update_check.h"
#include "platform/unicode.h"

namespace {

using namespace tolvan;
using fuzz::check;

// Lines of any length from short inputs: a piece repeated, never a line feed
// inside (libcurl ends a header line at one).
std::string line_content(FuzzedDataProvider& in) {
  std::string piece = in.ConsumeRandomLengthString(16);
  std::erase(piece, '\n');
  const std::size_t times = in.ConsumeBool() ? 1 : in.ConsumeIntegralInRange<std::size_t>(1, 1200);
  std::string out;
  for (std::size_t i = 0; i < times && !piece.empty(); ++i) out += piece;
  return out;
}

std::string with_end(std::string content, FuzzedDataProvider& in) {
  content += in.ConsumeBool() ? "\r\n" : "\n";
  return content;
}

// Gives `bytes` to a callback as libcurl does: size 1, count n.
bool feed(std::size_t (*callback)(char*, std::size_t, std::size_t, void*), VersionTransfer& t,
          std::string bytes) {
  const std::size_t taken = callback(bytes.data(), 1, bytes.size(), &t);
  check(taken == bytes.size() || taken == 0, "a callback consumes all or nothing");
  return taken == bytes.size() || bytes.empty();
}

// Responses as libcurl passes their header lines; false when the headers failed.
// Each response's status line, field lines and the empty line that ends it.
bool headers(FuzzedDataProvider& in, VersionTransfer& t) {
  const int responses = in.ConsumeIntegralInRange(1, 3);
  for (int r = 0; r < responses; ++r) {
    // A status line is never empty: an empty line ends a header section.
    std::string status = line_content(in);
    if (status.empty() || status == "\r") status = "HTTP/1.1 200 OK";
    const std::string line = with_end(status, in);
    // Its line end is the final "\n", with a "\r" just before it.
    const std::size_t content = line.size() - (line.ends_with("\r\n") ? 2 : 1);
    const bool took = feed(on_version_header, t, line);
    const bool status_too_long = content > kMaxStatusLineBytes;
    check(took == !status_too_long, "a status line fails exactly when it is too long");
    if (!took) return false;
    std::size_t section = 0;
    const int fields = in.ConsumeIntegralInRange(0, 4);
    for (int f = 0; f < fields; ++f) {
      std::string field = line_content(in);
      if (field.empty() || field == "\r") field = "x: y";
      const std::string line = with_end(field, in);
      section += line.size();
      const bool field_took = feed(on_version_header, t, line);
      check(field_took == (section <= kMaxHeaderSectionBytes),
            "a header section fails exactly when it passes its limit");
      if (!field_took) return false;
    }
    check(feed(on_version_header, t, in.ConsumeBool() ? "\r\n" : "\n"),
          "the empty line that ends a section is taken");
  }
  return true;
}

struct BodyAnswer {
  bool ok = true;
  std::string kept;
};

BodyAnswer body_in_pieces(std::string_view body, const std::vector<std::size_t>& cuts) {
  VersionTransfer t;
  BodyAnswer answer;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= cuts.size() && answer.ok; ++i) {
    const std::size_t end = i < cuts.size() ? cuts[i] : body.size();
    answer.ok = feed(on_version_body, t, std::string(body.substr(start, end - start)));
    check(t.body.size() <= kMaxBodyBytes, "never more than 1 KiB of body is kept");
    start = end;
  }
  answer.kept = t.body;
  return answer;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  VersionTransfer head;
  const bool headers_ok = headers(in, head);

  std::string body = line_content(in);
  if (in.ConsumeBool()) body = in.ConsumeRandomLengthString(64) + body;
  std::vector<std::size_t> cuts;
  const int pieces = in.ConsumeIntegralInRange(0, 8);
  for (int i = 0; i < pieces; ++i)
    cuts.push_back(in.ConsumeIntegralInRange<std::size_t>(0, body.size()));
  std::sort(cuts.begin(), cuts.end());

  const BodyAnswer whole = body_in_pieces(body, {});
  const BodyAnswer split = body_in_pieces(body, cuts);
  check(whole.ok == (body.size() <= kMaxBodyBytes), "a body fails exactly when it passes 1 KiB");
  check(split.ok == whole.ok, "a body in pieces fails exactly when it fails in one");
  if (whole.ok) check(split.kept == whole.kept, "a body in pieces is kept as in one");
  if (whole.ok) check(whole.kept == body, "a body taken is the server's bytes");

  if (!headers_ok || !whole.ok) return 0;
  const std::optional<std::string> version =
      fuzz::no_throw("version_text_from_body", [&] { return version_text_from_body(whole.kept); });
  if (!version) return 0;
  check(version->size() <= kMaxVersionChars, "a version is at most 32 characters");
  check(is_valid_utf8(*version), "a version is valid UTF-8");
  check(trim_white_space(*version) == *version, "a version is trimmed");
  check(parse_version(*version).has_value(), "a version reads as one");
  check(body.find(*version) != std::string::npos, "a version is the server's bytes");
  return 0;
}
