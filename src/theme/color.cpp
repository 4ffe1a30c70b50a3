#include "theme/color.h"

#include <cstdio>

#include "platform/unicode.h"
#include "theme/warnings.h"

namespace tolvan {
namespace {

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// One pair of the six-digit form: two digits, or "+" and one digit.
std::optional<std::uint8_t> hex_pair(char hi, char lo) {
  int l = hex_digit(lo);
  if (l < 0) return std::nullopt;
  if (hi == '+') return static_cast<std::uint8_t>(l);
  int h = hex_digit(hi);
  if (h < 0) return std::nullopt;
  return static_cast<std::uint8_t>(h * 16 + l);
}

}  // namespace

std::optional<Rgb> parse_color(std::string_view text) {
  if (!text.empty() && text.front() == '#') text.remove_prefix(1);
  for (unsigned char c : text)
    if (c >= 0x80) return std::nullopt;
  if (text.size() == 3) {
    std::uint8_t v[3];
    for (int i = 0; i < 3; ++i) {
      int d = hex_digit(text[i]);
      if (d < 0) return std::nullopt;
      v[i] = static_cast<std::uint8_t>(d * 17);
    }
    return Rgb{v[0], v[1], v[2]};
  }
  if (text.size() == 6) {
    auto r = hex_pair(text[0], text[1]);
    auto g = hex_pair(text[2], text[3]);
    auto b = hex_pair(text[4], text[5]);
    if (!r || !g || !b) return std::nullopt;
    return Rgb{*r, *g, *b};
  }
  return std::nullopt;
}

std::vector<Rgb> parse_graph_colors(const std::vector<std::string>& texts) {
  std::vector<Rgb> out;
  for (const auto& t : texts) {
    if (auto c = parse_color(t))
      out.push_back(*c);
    else
      write_warning("tolvan: bad graph color: " + quoted_literal(t) + "\n");
  }
  return out;
}

std::string quoted_literal(std::string_view text) {
  // The one escaping policy of everything shown, between quotes, and a warning line
  // also shows every other character that would not show as itself.
  return "\"" + escape_for_display(text, {.quote = true, .also_escape = &is_escaped_in_literal}) +
         "\"";
}

std::string name_literal(std::string_view text) {
  return escape_for_display(text, {.also_escape = &is_escaped_in_literal});
}

}  // namespace tolvan
