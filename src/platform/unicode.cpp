/*
 * Handles UTF-8 decoding, encoding, validation and boundary arithmetic, plus white-space trimming,
 * display escaping and full lower-casing over the range tables of unicode_tables.h. next_char is
 * the decoder the rest builds on. It turns each maximal ill-formed subpart into U+FFFD and always
 * moves pos forward by at least one byte, so every loop over it ends. Broken input therefore
 * yields replacement characters, never errors.
 */
#include "platform/unicode.h"

#include <algorithm>

#include "platform/unicode_tables.h"

namespace tolvan {
namespace {

using unicode_data::CodeRange;

// The ranges must be sorted by first and must not overlap. upper_bound finds the first range
// starting after c, so only the one before it can hold c. For example, with {0x41..0x5A,
// 0x61..0x7A} and c = 0x62, the candidate is 0x61..0x7A and 0x62 <= 0x7A.
bool in_ranges(const CodeRange* ranges, std::size_t size, char32_t c) {
  const CodeRange* end = ranges + size;
  const CodeRange* it =
      std::upper_bound(ranges, end, c, [](char32_t v, const CodeRange& r) { return v < r.first; });
  return it != ranges && c <= (it - 1)->last;
}

bool is_cased(char32_t c) { return in_ranges(unicode_data::kCased, unicode_data::kCasedSize, c); }

bool is_case_ignorable(char32_t c) {
  return in_ranges(unicode_data::kCaseIgnorable, unicode_data::kCaseIgnorableSize, c);
}

// The single lower-case code point of `c` (itself when it has none).
char32_t lower_single(char32_t c) {
  using unicode_data::LowerRun;
  const LowerRun* begin = unicode_data::kLowerRuns;
  const LowerRun* end = begin + unicode_data::kLowerRunsSize;
  const LowerRun* it =
      std::upper_bound(begin, end, c, [](char32_t v, const LowerRun& r) { return v < r.first; });
  // Below the first run: c has no lower case here.
  if (it == begin) return c;
  const LowerRun& run = *(it - 1);
  const char32_t offset = c - run.first;
  // A run covers count code points spaced stride apart from first, each moved by delta. For
  // example, with first 0x100, stride 2, count 24 and delta 1, 0x102 becomes 0x103, and 0x101 (odd
  // offset) comes back unchanged.
  if (offset % run.stride != 0 || offset / run.stride >= run.count) return c;
  return static_cast<char32_t>(static_cast<std::int32_t>(c) + run.delta);
}

}  // namespace

// Requires pos < text.size(), because the first byte is read unchecked.
char32_t next_char(std::string_view text, std::size_t& pos) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char b0 = byte(pos);
  if (b0 < 0x80) {
    ++pos;
    return b0;
  }
  int need;
  unsigned char lo = 0x80, hi = 0xBF;  // bounds of the second byte
  char32_t value;
  // C0, C1, F5..FF and stray continuation bytes all fall to the else branch, each as one replaced
  // byte.
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    need = 1;
    value = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    need = 2;
    value = b0 & 0x0F;
    if (b0 == 0xE0) lo = 0xA0;  // overlong
    if (b0 == 0xED) hi = 0x9F;  // surrogates
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    need = 3;
    value = b0 & 0x07;
    if (b0 == 0xF0) lo = 0x90;  // overlong
    if (b0 == 0xF4) hi = 0x8F;  // above U+10FFFF
  } else {
    ++pos;
    return kReplacementChar;
  }
  std::size_t i = pos + 1;
  for (int k = 0; k < need; ++k, ++i) {
    const unsigned char lower = k == 0 ? lo : 0x80;
    const unsigned char upper = k == 0 ? hi : 0xBF;
    // For example, E0 followed by 80 gives one replacement for E0 alone, since 80 is below A0; the
    // next call replaces the 80 by itself.
    if (i >= text.size() || byte(i) < lower || byte(i) > upper) {
      pos = i;  // the valid prefix so far is one maximal subpart
      return kReplacementChar;
    }
    value = (value << 6) | (byte(i) & 0x3F);
  }
  pos = i;
  return value;
}

void append_utf8(std::string& out, char32_t c) {
  // Surrogates and values past U+10FFFF have no UTF-8 form, so they are written as U+FFFD.
  if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = kReplacementChar;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// The length of an unfinished sequence at the very end. For example, with E2 82 last, back 1 is a
// continuation byte and back 2 is E2 needing 3 bytes, so 2 is returned.
std::size_t incomplete_utf8_tail(std::string_view bytes) {
  for (std::size_t back = 1; back <= 3 && back <= bytes.size(); ++back) {
    const auto c = static_cast<unsigned char>(bytes[bytes.size() - back]);
    if ((c & 0xC0) == 0x80) continue;  // a continuation byte: look further back
    const std::size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    return length > back ? back : 0;
  }
  // Three continuation bytes with no lead before them are not an unfinished sequence.
  return 0;
}

bool is_valid_utf8(std::string_view bytes) {
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    const std::size_t start = pos;
    if (next_char(bytes, pos) == kReplacementChar) {
      // A literal U+FFFD is three bytes EF BF BD; a replacement for a broken
      // sequence is never exactly that.
      if (!(pos - start == 3 && bytes.substr(start, 3) == "\xEF\xBF\xBD")) return false;
    }
  }
  return true;
}

std::string utf8_lossy(std::string_view bytes) {
  // Fast path: most of git's output is ASCII or valid UTF-8.
  if (is_valid_utf8(bytes)) return std::string(bytes);
  std::string out;
  // Room for a few replacements, each three bytes where the broken sequence may have been one.
  out.reserve(bytes.size() + 8);
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    const std::size_t start = pos;
    const char32_t c = next_char(bytes, pos);
    if (c == kReplacementChar) {
      // A literal U+FFFD in the input also arrives here, and is written back as the same three
      // bytes.
      append_utf8(out, c);
    } else {
      // Valid characters keep their original bytes instead of being re-encoded.
      out.append(bytes.substr(start, pos - start));
    }
  }
  return out;
}

namespace {

bool is_continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

// True at 0, at or past the end, and at any non-continuation byte. At a continuation byte it
// decodes from the nearest lead up to three bytes back, and i is a boundary only if that sequence
// ends at or before i.
bool is_char_boundary(std::string_view s, std::size_t i) {
  if (i == 0 || i >= s.size() || !is_continuation(s[i])) return true;
  // A sequence is at most four bytes, so only the three bytes before `i` can
  // hold the start of one that reaches it.
  std::size_t start = i - 1;
  while (start > 0 && i - start < 3 && is_continuation(s[start])) --start;
  // No lead within three bytes: the continuation byte is a stray, replaced as a character of its
  // own.
  if (is_continuation(s[start])) return true;
  std::size_t end = start;
  next_char(s, end);
  // For example, in E2 82 AC with i 2, decoding from 0 ends at 3, so 2 is inside. In C3 A9 A9 with
  // i 2 it ends at 2, so the stray A9 starts a character.
  return end <= i;
}

std::size_t prev_char_boundary(std::string_view s, std::size_t i) {
  if (i == 0) return 0;
  // is_char_boundary is true at 0, so the backward loop always stops.
  --i;
  while (!is_char_boundary(s, i)) --i;
  return i;
}

std::size_t next_char_boundary(std::string_view s, std::size_t i) {
  if (i >= s.size()) return s.size();
  // is_char_boundary is true at size(), so the forward loop never passes the end.
  ++i;
  while (!is_char_boundary(s, i)) ++i;
  return i;
}

bool is_white_space(char32_t c) {
  return in_ranges(unicode_data::kWhiteSpace, unicode_data::kWhiteSpaceSize, c);
}

std::string_view trim_white_space_start(std::string_view text) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t next = pos;
    // pos moves only past whole decoded characters, so the result starts on a boundary.
    if (!is_white_space(next_char(text, next))) break;
    pos = next;
  }
  return text.substr(pos);
}

std::string_view trim_white_space_end(std::string_view text) {
  std::size_t end = text.size();
  while (end > 0) {
    // Step back to the start of the last character: at most three continuation
    // bytes before it.
    std::size_t start = end - 1;
    while (start > 0 && end - start < 4 &&
           (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) {
      --start;
    }
    std::size_t pos = start;
    const char32_t c = next_char(text, pos);
    // Decoding from start must end exactly at end. Otherwise the last bytes are no whole
    // character, and trimming stops rather than cut into them.
    if (pos != end || !is_white_space(c)) break;
    end = start;
  }
  return text.substr(0, end);
}

std::string_view trim_white_space(std::string_view text) {
  return trim_white_space_end(trim_white_space_start(text));
}

std::size_t count_chars(std::string_view text) {
  std::size_t n = 0;
  // Each replacement for a broken sequence counts as one character.
  for (std::size_t pos = 0; pos < text.size(); ++n) next_char(text, pos);
  return n;
}

std::size_t char_offset(std::string_view text, std::size_t n) {
  std::size_t pos = 0;
  // An n beyond the character count gives size(), so take_chars and skip_chars never go out of
  // range.
  for (std::size_t i = 0; i < n && pos < text.size(); ++i) next_char(text, pos);
  return pos;
}

std::string_view take_chars(std::string_view text, std::size_t n) {
  return text.substr(0, char_offset(text, n));
}

std::string_view skip_chars(std::string_view text, std::size_t n) {
  return text.substr(char_offset(text, n));
}

// C0 controls, DEL and C1 controls.
bool is_control_char(char32_t c) { return c <= 0x1F || (c >= 0x7F && c <= 0x9F); }

bool is_escaped_for_display(char32_t c) {
  if (is_control_char(c)) return true;
  // Below 0xAD only control characters are escaped; the table is searched only from there.
  return c >= 0xAD &&
         in_ranges(unicode_data::kDisplayEscaped, unicode_data::kDisplayEscapedSize, c);
}

bool is_escaped_in_literal(char32_t c) {
  return in_ranges(unicode_data::kLiteralEscaped, unicode_data::kLiteralEscapedSize, c);
}

bool joins_previous_char(char32_t c) {
  // The table is searched only from U+0300.
  return c >= 0x0300 &&
         in_ranges(unicode_data::kJoinsPrevious, unicode_data::kJoinsPreviousSize, c);
}

void append_escape(std::string& out, char32_t c) {
  switch (c) {
    case U'\0':
      out += "\\0";
      return;
    case U'\t':
      out += "\\t";
      return;
    case U'\n':
      out += "\\n";
      return;
    case U'\r':
      out += "\\r";
      return;
    default:
      break;
  }
  static constexpr char kHex[] = "0123456789abcdef";
  const int digits = c < 0x100 ? 2 : c < 0x10000 ? 4 : 8;
  out += '\\';
  out += c < 0x100 ? 'x' : c < 0x10000 ? 'u' : 'U';
  for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) out += kHex[(c >> shift) & 0xF];
}

std::string escape_for_display(std::string_view text, const DisplayEscapes& how) {
  std::string out;
  out.reserve(text.size());
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t start = pos;
    const char32_t c = next_char(text, pos);
    // The tests run in order. A kept tab passes before the control escape can take it, and a quote
    // or backslash gets its backslash before the escape tables are asked.
    if (c == U'\t' && how.keep_tabs) {
      out += '\t';
    } else if (how.quote && (c == U'"' || c == U'\\')) {
      out += '\\';
      out += static_cast<char>(c);
    } else if (is_escaped_for_display(c) || (how.also_escape && how.also_escape(c))) {
      append_escape(out, c);
    } else if (c == kReplacementChar) {
      append_utf8(out, c);  // one for each broken sequence
    } else {
      // Everything else keeps its original bytes.
      out.append(text.substr(start, pos - start));
    }
  }
  return out;
}

void append_lower(std::string& out, char32_t c) {
  if (c < 0x80) {
    // ASCII is lowered by offset without any table lookup.
    out += static_cast<char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
    return;
  }
  const auto* begin = unicode_data::kLowerMulti;
  const auto* end = begin + unicode_data::kLowerMultiSize;
  // Lowerings into several code points are searched linearly before the single-mapping runs.
  // Unused slots of `to` hold 0 and are skipped.
  const auto* it = std::find_if(begin, end, [c](const auto& m) { return m.from == c; });
  if (it != end) {
    for (char32_t m : it->to) {
      if (m != 0) append_utf8(out, m);
    }
    return;
  }
  append_utf8(out, lower_single(c));
}

std::string ascii_lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    // Only A..Z change; bytes of multi-byte sequences are all 0x80 or above and pass through.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

std::string to_lower(std::string_view bytes) {
  // Made valid first, so every byte the backward scan below stops at is a character's lead.
  const std::string text = utf8_lossy(bytes);
  std::string out;
  out.reserve(text.size());
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t start = pos;
    const char32_t c = next_char(text, pos);
    // Only capital sigma U+03A3 depends on its context; every other code point lowers on its own.
    if (c != 0x03A3) {
      append_lower(out, c);
      continue;
    }
    // Final sigma: a cased letter before it (skipping case-ignorable ones) and no
    // cased letter after it (likewise).
    bool cased_before = false;
    {
      std::size_t end = start;
      while (end > 0) {
        // Steps back over continuation bytes to the start of the previous character.
        std::size_t s = end - 1;
        while (s > 0 && (static_cast<unsigned char>(text[s]) & 0xC0) == 0x80) --s;
        std::size_t p = s;
        const char32_t b = next_char(text, p);
        if (!is_case_ignorable(b)) {
          // The first character that is not case-ignorable decides. Reaching the start of the text
          // leaves false.
          cased_before = is_cased(b);
          break;
        }
        end = s;
      }
    }
    bool cased_after = false;
    // The forward scan is needed only when a cased letter came before.
    if (cased_before) {
      std::size_t p = pos;
      while (p < text.size()) {
        const char32_t a = next_char(text, p);
        if (!is_case_ignorable(a)) {
          cased_after = is_cased(a);
          break;
        }
      }
    }
    // The final form U+03C2 ends a word, else U+03C3. For example, in ΟΔΟΣ the sigma follows a
    // cased letter and nothing follows it, giving ς, while a lone Σ gives σ.
    append_utf8(out, cased_before && !cased_after ? 0x03C2 : 0x03C3);
  }
  return out;
}

}  // namespace tolvan
