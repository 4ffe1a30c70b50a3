// Colour literals as theme tables write them, and the quoted form a refused
// one is shown in.
//
// Invariants: reading never throws; a colour that reads is read again, the same,
// from its six-digit form with or without "#" in either case (and a three-digit
// literal from its doubled six-digit form); the quoted form of any text is valid
// UTF-8 on one line with no control character in it, and its escapes decode
// back to the text exactly (as U+FFFD where the text was not UTF-8), so a
// warning shows what was written.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "platform/unicode.h"
#include "theme/color.h"

namespace {

using namespace tolvan;
using fuzz::check;

std::string six_digits(Rgb c, bool upper) {
  char buf[8];
  std::snprintf(buf, sizeof buf, upper ? "%02X%02X%02X" : "%02x%02x%02x", c.r, c.g, c.b);
  return buf;
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Undoes quoted_literal's escapes; none when the form is broken.
std::optional<std::string> unquote(std::string_view q) {
  if (q.size() < 2 || q.front() != '"' || q.back() != '"') return std::nullopt;
  q = q.substr(1, q.size() - 2);
  std::string out;
  for (std::size_t i = 0; i < q.size(); ++i) {
    if (q[i] == '"') return std::nullopt;  // a bare quote would end the literal early
    if (q[i] != '\\') {
      out += q[i];
      continue;
    }
    if (++i == q.size()) return std::nullopt;
    switch (q[i]) {
      case '"':
      case '\\':
        out += q[i];
        break;
      case 't':
        out += '\t';
        break;
      case 'r':
        out += '\r';
        break;
      case 'n':
        out += '\n';
        break;
      case '0':
        out += '\0';
        break;
      case 'x':
      case 'u':
      case 'U': {
        // A fixed number of digits: 2, 4 or 8.
        const std::size_t digits = q[i] == 'x' ? 2 : q[i] == 'u' ? 4 : 8;
        if (q.size() - i - 1 < digits) return std::nullopt;
        char32_t code = 0;
        for (std::size_t k = 0; k < digits; ++k) {
          const int d = hex_value(q[++i]);
          if (d < 0) return std::nullopt;
          code = code * 16 + static_cast<char32_t>(d);
        }
        append_utf8(out, code);
        break;
      }
      default:
        return std::nullopt;
    }
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = fuzz::as_text(data, size);

  if (const std::optional<Rgb> c =
          fuzz::no_throw("parse_color", [&] { return parse_color(text); })) {
    for (bool upper : {false, true}) {
      const std::string digits = six_digits(*c, upper);
      check(parse_color(digits) == c, "a colour reads back from its six digits");
      check(parse_color("#" + digits) == c, "a colour reads back from its #-form");
    }
    std::string_view body = text;
    if (!body.empty() && body.front() == '#') body.remove_prefix(1);
    if (body.size() == 3) {
      const std::string doubled = {body[0], body[0], body[1], body[1], body[2], body[2]};
      check(parse_color(doubled) == c, "a three-digit colour is its doubled six-digit form");
    }
  }

  const std::string quoted = fuzz::no_throw("quoted_literal", [&] { return quoted_literal(text); });
  check(is_valid_utf8(quoted), "a quoted text is valid UTF-8");
  for (std::size_t pos = 0; pos < quoted.size();) {
    const char32_t c = next_char(quoted, pos);
    check(c >= 0x20 && !(c >= 0x7f && c <= 0x9f) && c != 0x2028 && c != 0x2029,
          "a quoted text holds no control character or line break");
  }
  check(unquote(quoted) == utf8_lossy(text), "a quoted text shows exactly what was written");
  return 0;
}
