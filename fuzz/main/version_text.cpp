// The body of the update check's response, as the check reads the published
// version from it.
//
// Invariants: reading never throws; a version read from a text is exactly what
// its three pieces say in decimal (no piece wraps around or loses a digit), and
// its written form "major.minor.patch" reads back as the same version; a
// version text taken from a body is the server's own bytes, trimmed, short,
// valid UTF-8, and reads as a version.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "main/update_check.h"
#include "platform/unicode.h"

namespace {

using namespace tolvan;
using fuzz::check;

// The piece's digits as they would be written: no "+", no leading zeros.
std::string plain_digits(std::string_view piece) {
  if (!piece.empty() && piece.front() == '+') piece.remove_prefix(1);
  while (piece.size() > 1 && piece.front() == '0') piece.remove_prefix(1);
  return std::string(piece);
}

void check_version(std::string_view text) {
  const std::optional<Version> v =
      fuzz::no_throw("parse_version", [&] { return parse_version(text); });
  if (!v) return;
  const std::string_view trimmed = trim_white_space(text);
  const std::uint64_t parts[3] = {v->major, v->minor, v->patch};
  std::size_t start = 0;
  for (int i = 0; i < 3; ++i) {
    const std::size_t dot = i < 2 ? trimmed.find('.', start) : trimmed.size();
    check(dot != std::string_view::npos, "a version has three pieces");
    check(plain_digits(trimmed.substr(start, dot - start)) == std::to_string(parts[i]),
          "each piece is read as its decimal value");
    start = dot + 1;
  }
  const std::string written =
      std::to_string(v->major) + "." + std::to_string(v->minor) + "." + std::to_string(v->patch);
  check(parse_version(written) == v, "a version's written form reads back the same");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view body = fuzz::as_text(data, size);
  check_version(body);
  const std::optional<std::string> text =
      fuzz::no_throw("version_text_from_body", [&] { return version_text_from_body(body); });
  if (!text) return 0;
  check(text->size() <= kMaxVersionChars, "a version text is short");
  check(is_valid_utf8(*text), "a version text is valid UTF-8");
  check(trim_white_space(*text).size() == text->size(), "a version text is trimmed");
  check(body.find(*text) != std::string_view::npos, "a version text is the server's bytes");
  check(parse_version(*text).has_value(), "a version text reads as a version");
  return 0;
}
