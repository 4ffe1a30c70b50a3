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

struct Range {
  char32_t first, last;
};

bool in_ranges(char32_t c, const Range* ranges, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i)
    if (c >= ranges[i].first && c <= ranges[i].last) return true;
  return false;
}

// Combining marks of the common scripts' combining blocks: shown escaped so a
// mark that would otherwise stack onto the opening quote stays visible.
constexpr Range kCombining[] = {
    {0x0300, 0x036F},   {0x0483, 0x0489},   {0x0591, 0x05BD}, {0x05BF, 0x05BF}, {0x05C1, 0x05C2},
    {0x05C4, 0x05C5},   {0x05C7, 0x05C7},   {0x0610, 0x061A}, {0x064B, 0x065F}, {0x0670, 0x0670},
    {0x06D6, 0x06DC},   {0x06DF, 0x06E4},   {0x06E7, 0x06E8}, {0x06EA, 0x06ED}, {0x0900, 0x0903},
    {0x093A, 0x094F},   {0x0951, 0x0957},   {0x0962, 0x0963}, {0x0E31, 0x0E31}, {0x0E34, 0x0E3A},
    {0x0E47, 0x0E4E},   {0x1AB0, 0x1AFF},   {0x1DC0, 0x1DFF}, {0x200C, 0x200C}, {0x20D0, 0x20FF},
    {0x302A, 0x302F},   {0x3099, 0x309A},   {0xFE00, 0xFE0F}, {0xFE20, 0xFE2F}, {0x1F3FB, 0x1F3FF},
    {0xE0020, 0xE007F}, {0xE0100, 0xE01EF},
};

// Characters that draw nothing or move the text around: controls, format
// characters, line and paragraph separators, spaces other than the plain one,
// private-use areas and noncharacters.
constexpr Range kInvisible[] = {
    {0x0000, 0x001F},   {0x007F, 0x00A0},    {0x00AD, 0x00AD}, {0x034F, 0x034F}, {0x061C, 0x061C},
    {0x115F, 0x1160},   {0x1680, 0x1680},    {0x180E, 0x180E}, {0x2000, 0x200B}, {0x200D, 0x200F},
    {0x2028, 0x202F},   {0x205F, 0x206F},    {0x3000, 0x3000}, {0x3164, 0x3164}, {0xD800, 0xF8FF},
    {0xFDD0, 0xFDEF},   {0xFEFF, 0xFEFF},    {0xFFA0, 0xFFA0}, {0xFFF0, 0xFFFB}, {0xFFFE, 0xFFFF},
    {0xE0000, 0xE001F}, {0xF0000, 0x10FFFF},
};

bool needs_code_escape(char32_t c) {
  if ((c & 0xFFFE) == 0xFFFE) return true;  // the noncharacters of every plane
  return in_ranges(c, kInvisible, std::size(kInvisible)) ||
         in_ranges(c, kCombining, std::size(kCombining));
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
  std::string out = "\"";
  std::size_t pos = 0;
  while (pos < text.size()) {
    char32_t c = next_char(text, pos);
    switch (c) {
      case '"':
        out += "\\\"";
        continue;
      case '\\':
        out += "\\\\";
        continue;
      case '\t':
        out += "\\t";
        continue;
      case '\r':
        out += "\\r";
        continue;
      case '\n':
        out += "\\n";
        continue;
      case '\0':
        out += "\\0";
        continue;
      default:
        break;
    }
    if (needs_code_escape(c)) {
      char buf[16];
      std::snprintf(buf, sizeof buf, "\\u{%x}", static_cast<unsigned>(c));
      out += buf;
    } else {
      append_utf8(out, c);
    }
  }
  out += '"';
  return out;
}

}  // namespace tolvan
