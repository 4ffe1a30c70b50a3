/*
 * Exercises the UTF-8 text helpers on hand-written byte strings, mostly through parameterized
 * suites. Each case's name field serves both PrintTo and the test-name suffix, so a failure names
 * the case instead of dumping bytes. Invalid input is treated alike across helpers: a maximal
 * invalid subpart, a stray continuation byte or a cut-short sequence is one replacement character,
 * one counted character and one step between boundaries. The boundary test first checks its own
 * table against next_char, then holds the three boundary functions to that table. The escaping
 * tests require a second pass to change nothing.
 */
#include "platform/unicode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

namespace tolvan {
namespace {

struct LossyCase {
  const char* name;
  std::string in;
  std::string out;
};

// gtest finds this overload by argument-dependent lookup and prints only the case name for a
// parameter, not the raw bytes of its strings.
void PrintTo(const LossyCase& c, std::ostream* os) { *os << c.name; }

class Utf8Lossy : public ::testing::TestWithParam<LossyCase> {};

TEST_P(Utf8Lossy, OneReplacementPerMaximalInvalidSubpart) {
  const LossyCase& c = GetParam();
  EXPECT_EQ(utf8_lossy(c.in), c.out);
  // Validity is tied to the lossy pass: text is valid exactly when utf8_lossy returns it
  // unchanged. literal_replacement_kept shows that a U+FFFD already in the text does not count as
  // a change.
  EXPECT_EQ(is_valid_utf8(c.in), c.in == c.out);
}

const std::string kR = "\xEF\xBF\xBD";  // U+FFFD

// Counts follow the maximal-subpart rule in the test's name. Bytes that begin a valid sequence and
// stop short are one replacement, so E2 82 before A gives one, and so does F0 9F 98 before A. A
// second byte outside the range its lead allows ends the subpart at the lead, so the overlong,
// surrogate and above_max sequences give one replacement per byte, and in broken_then_valid the (
// after E2 is kept.
INSTANTIATE_TEST_SUITE_P(
    Cases, Utf8Lossy,
    ::testing::Values(LossyCase{"ascii", "plain text", "plain text"},
                      LossyCase{"valid_multibyte", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80",
                                "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
                      LossyCase{"literal_replacement_kept", kR, kR},
                      LossyCase{"lone_continuation",
                                "a\x80"
                                "b",
                                "a" + kR + "b"},
                      LossyCase{"invalid_lead_bytes", "\xC0\xC1\xF5\xFF", kR + kR + kR + kR},
                      LossyCase{"truncated_two_byte", "x\xC3", "x" + kR},
                      LossyCase{"truncated_three_byte_is_one",
                                "\xE2\x82"
                                "A",
                                kR + "A"},
                      LossyCase{"truncated_four_byte_is_one",
                                "\xF0\x9F\x98"
                                "A",
                                kR + "A"},
                      LossyCase{"overlong_three_byte", "\xE0\x80\x80", kR + kR + kR},
                      LossyCase{"surrogate", "\xED\xA0\x80", kR + kR + kR},
                      LossyCase{"above_max", "\xF4\x90\x80\x80", kR + kR + kR + kR},
                      LossyCase{"broken_then_valid", "\xE2\x28\xA1", kR + "(" + kR},
                      LossyCase{"nul_kept", std::string("a\0b", 3), std::string("a\0b", 3)}),
    [](const auto& info) { return std::string(info.param.name); });

struct TrimCase {
  const char* name;
  std::string in;
  std::string both;
  std::string start;
  std::string end;
};

void PrintTo(const TrimCase& c, std::ostream* os) { *os << c.name; }

class TrimWhiteSpace : public ::testing::TestWithParam<TrimCase> {};

// One input feeds all three functions: start trims only the leading run, end trims only the
// trailing run, and both trims each.
TEST_P(TrimWhiteSpace, RemovesOnlyWhiteSpaceProperty) {
  const TrimCase& c = GetParam();
  EXPECT_EQ(trim_white_space(c.in), c.both);
  EXPECT_EQ(trim_white_space_start(c.in), c.start);
  EXPECT_EQ(trim_white_space_end(c.in), c.end);
}

// In the ascii case tab, carriage return and line feed all count as white space, so only the inner
// space of "a b" stays.
INSTANTIATE_TEST_SUITE_P(
    Cases, TrimWhiteSpace,
    ::testing::Values(TrimCase{"ascii", " \t a b \r\n", "a b", "a b \r\n", " \t a b"},
                      // NBSP, ideographic space, NEL, line separator, vertical tab, form feed.
                      TrimCase{"unicode_spaces", "\xC2\xA0\xE3\x80\x80x\xC2\x85\xE2\x80\xA8\v\f",
                               "x", "x\xC2\x85\xE2\x80\xA8\v\f", "\xC2\xA0\xE3\x80\x80x"},
                      // Zero-width space and the information separators are not White_Space.
                      TrimCase{"not_white_space", "\xE2\x80\x8Bx\x1C", "\xE2\x80\x8Bx\x1C",
                               "\xE2\x80\x8Bx\x1C", "\xE2\x80\x8Bx\x1C"},
                      TrimCase{"all_space", " \xE2\x80\x83 ", "", "", ""},
                      TrimCase{"empty", "", "", "", ""},
                      // A broken sequence at the end stays: it is not white space.
                      TrimCase{"invalid_tail", "a \xE2\x80", "a \xE2\x80", "a \xE2\x80",
                               "a \xE2\x80"}),
    [](const auto& info) { return std::string(info.param.name); });

struct CountCase {
  const char* name;
  std::string text;
  std::size_t count;
  std::size_t n;
  std::string first_n;
};

void PrintTo(const CountCase& c, std::ostream* os) { *os << c.name; }

class CountChars : public ::testing::TestWithParam<CountCase> {};

TEST_P(CountChars, CountsAndCutsByScalarValue) {
  const CountCase& c = GetParam();
  EXPECT_EQ(count_chars(c.text), c.count);
  EXPECT_EQ(take_chars(c.text, c.n), c.first_n);
  // Take and skip must cut at the same place, so joining them gives back the original text. This
  // also holds when n passes the end and when the cut falls right after an invalid sequence.
  EXPECT_EQ(std::string(take_chars(c.text, c.n)) + std::string(skip_chars(c.text, c.n)), c.text);
}

// In mixed_widths the characters take 1, 2, 3, 4 and 1 bytes, so 11 bytes count as 5 characters
// and the first 4 characters are the first 10 bytes. invalid_counts_as_one shows that a cut-short
// sequence is counted and taken as a single character.
INSTANTIATE_TEST_SUITE_P(Cases, CountChars,
                         ::testing::Values(CountCase{"empty", "", 0, 3, ""},
                                           CountCase{"ascii", "abcdef", 6, 2, "ab"},
                                           CountCase{"mixed_widths",
                                                     "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80z", 5, 4,
                                                     "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
                                           // A combining mark is a scalar value of its own.
                                           CountCase{"combining", "e\xCC\x81x", 3, 1, "e"},
                                           CountCase{"longer_than_text", "ab", 2, 10, "ab"},
                                           CountCase{"invalid_counts_as_one",
                                                     "\xE2\x82"
                                                     "b",
                                                     2, 1, "\xE2\x82"}),
                         [](const auto& info) { return std::string(info.param.name); });

struct LowerCase {
  const char* name;
  std::string in;
  std::string out;
};

void PrintTo(const LowerCase& c, std::ostream* os) { *os << c.name; }

class ToLower : public ::testing::TestWithParam<LowerCase> {};

// With full mapping the output length may differ from the input, as when one capital becomes i
// plus a combining dot.
TEST_P(ToLower, FullMapping) { EXPECT_EQ(to_lower(GetParam().in), GetParam().out); }

// The sigma cases turn on context. sigma_alone and sigma_first have no letter before the sigma and
// stay medial, and sigma_before_space ends a word. In sigma_mark_then_letter the mark is skipped,
// so the B after it keeps the sigma medial.
INSTANTIATE_TEST_SUITE_P(
    Cases, ToLower,
    ::testing::Values(
        LowerCase{"ascii", "Hello WORLD 42", "hello world 42"},
        LowerCase{"latin1", "\xC3\x80\xC3\x89\xC3\x96", "\xC3\xA0\xC3\xA9\xC3\xB6"},
        // Alternating blocks: U+0100 -> U+0101, U+0102 -> U+0103.
        LowerCase{"latin_extended", "\xC4\x80\xC4\x82", "\xC4\x81\xC4\x83"},
        // Capital I with dot above becomes two code points: i + U+0307.
        LowerCase{"dotted_capital_i", "\xC4\xB0", "i\xCC\x87"},
        LowerCase{"kelvin_sign", "\xE2\x84\xAA", "k"},
        LowerCase{"sharp_s_capital", "\xE1\xBA\x9E", "\xC3\x9F"},
        LowerCase{"titlecase_digraph", "\xC7\x85", "\xC7\x86"},
        LowerCase{"deseret", "\xF0\x90\x90\x80", "\xF0\x90\x90\xA8"},
        LowerCase{"cyrillic", "\xD0\x9F\xD0\xA0\xD0\x98", "\xD0\xBF\xD1\x80\xD0\xB8"},
        // Sigma: final at a word's end, medial otherwise.
        LowerCase{"final_sigma", "\xCE\x9F\xCE\x94\xCE\x9F\xCE\xA3",
                  "\xCE\xBF\xCE\xB4\xCE\xBF\xCF\x82"},
        LowerCase{"sigma_first", "\xCE\xA3\xCE\x91", "\xCF\x83\xCE\xB1"},
        LowerCase{"sigma_alone", "\xCE\xA3", "\xCF\x83"},
        LowerCase{"sigma_before_space", "\xCE\x91\xCE\xA3 \xCE\x92", "\xCE\xB1\xCF\x82 \xCE\xB2"},
        // Case-ignorable characters are skipped on both sides.
        LowerCase{"sigma_after_ignorable", "A.\xCE\xA3", "a.\xCF\x82"},
        LowerCase{"sigma_mark_then_letter",
                  "A\xCE\xA3\xCC\x81"
                  "B",
                  "a\xCF\x83\xCC\x81"
                  "b"},
        LowerCase{"no_case", "\xE4\xB8\xAD\xE6\x96\x87 123", "\xE4\xB8\xAD\xE6\x96\x87 123"},
        LowerCase{"invalid_replaced", "A\xFF", "a\xEF\xBF\xBD"}),
    [](const auto& info) { return std::string(info.param.name); });

// 0xD800 is a surrogate and 0x110000 is past the last code point, so each gives one replacement;
// 0x10FFFF, the last scalar value, still encodes as four bytes.
TEST(AppendUtf8, NonScalarValuesBecomeReplacement) {
  std::string out;
  append_utf8(out, 0xD800);
  append_utf8(out, 0x110000);
  append_utf8(out, 0x10FFFF);
  EXPECT_EQ(out, kR + kR + "\xF4\x8F\xBF\xBF");
}

// The boundaries are where next_char starts each character, so stepping by them
// visits exactly the characters a drawn line shows: a stray continuation byte
// and a cut-short sequence are one character each (one U+FFFD on screen).
TEST(CharBoundary, StepsByTheCharactersNextCharReads) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::size_t> starts;  // every boundary before the end
  };
  // An overlong lead and stray continuation bytes are one character each. This matches utf8_lossy,
  // where the same overlong sequence gives three replacements.
  const Case cases[] = {
      {"ascii", "ab", {0, 1}},
      {"two, three and four bytes", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", {0, 2, 5}},
      {"a stray continuation byte",
       "a\x80"
       "b",
       {0, 1, 2}},
      {"stray bytes after a character", "\xC3\xA9\xA9\xA9", {0, 2, 3}},
      {"four bytes, then a stray one", "\xF0\x9F\x98\x80\x80", {0, 4}},
      {"a sequence cut short",
       "\xE2\x82"
       "a",
       {0, 2}},
      {"an overlong lead takes nothing", "\xE0\x80\x80", {0, 1, 2}},
      {"only continuation bytes", "\x80\x80\x80\x80\x80", {0, 1, 2, 3, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::size_t> read;
    // next_char moves pos forward in place. Because the table is checked against it first, a
    // failure here blames the table rather than the boundary functions.
    for (std::size_t pos = 0; pos < c.text.size(); next_char(c.text, pos)) read.push_back(pos);
    ASSERT_EQ(read, c.starts) << "the case itself is wrong";
    std::vector<std::size_t> forward;
    for (std::size_t i = 0; i < c.text.size(); i = next_char_boundary(c.text, i))
      forward.push_back(i);
    EXPECT_EQ(forward, c.starts);
    std::vector<std::size_t> backward;
    // Walks back from the end and inserts each boundary at the front, so the list comes out in
    // forward order for the comparison.
    for (std::size_t i = c.text.size(); i > 0;) {
      i = prev_char_boundary(c.text, i);
      backward.insert(backward.begin(), i);
    }
    EXPECT_EQ(backward, c.starts);
    // The bound includes text.size() because the end of the text is a boundary even though it is
    // not listed in starts.
    for (std::size_t i = 0; i <= c.text.size(); ++i) {
      const bool start = std::find(c.starts.begin(), c.starts.end(), i) != c.starts.end();
      EXPECT_EQ(is_char_boundary(c.text, i), start || i == c.text.size()) << "byte " << i;
    }
  }
}

// Only A-Z change, whatever else the text holds.
TEST(AsciiLower, LowersOnlyAsciiLetters) {
  // The bytes of non-ASCII capitals pass through unchanged, including the capital sigma, and so
  // does the invalid byte.
  EXPECT_EQ(ascii_lower("OffScreen-2_X"), "offscreen-2_x");
  EXPECT_EQ(ascii_lower("\xC3\x84"
                        "B\xCE\xA3\xFF"),
            "\xC3\x84"
            "b\xCE\xA3\xFF");
}

// Everything drawn from outside goes through escape_for_display: controls, format
// characters and the other invisible characters become escapes, everything else
// stays itself.
TEST(EscapeForDisplay, EscapesControlsAndFormatCharactersOnly) {
  struct Case {
    const char* name;
    std::string in;
    std::string out;
  };
  // Each escape takes the form its code point allows: backslash n, r, t and 0 by name; backslash x
  // plus two digits below 0x100; backslash u plus four digits up to 0xFFFF; backslash U plus eight
  // digits beyond that; all in lower-case hex. Invalid bytes become U+FFFD rather than escapes,
  // and in the arabic number sign case only the sign is escaped, not the digit after it.
  const Case cases[] = {
      {"plain", "dir/a b.txt", "dir/a b.txt"},
      {"line feed", "a\nb", "a\\nb"},
      {"carriage return", "a\rb", "a\\rb"},
      {"tab", "a\tb", "a\\tb"},
      {"nul", std::string("a\0b", 3), "a\\0b"},
      {"escape", "\x1b[31mred", "\\x1b[31mred"},
      {"other C0 controls and DEL", std::string("\x01\x1f\x7f", 3), "\\x01\\x1f\\x7f"},
      {"C1 controls: NEL and CSI", "\u0085\u009b", "\\x85\\x9b"},
      {"left-to-right embedding", "a\u202ab", "a\\u202ab"},
      {"right-to-left embedding", "a\u202bb", "a\\u202bb"},
      {"pop directional formatting", "a\u202cb", "a\\u202cb"},
      {"left-to-right override", "a\u202db", "a\\u202db"},
      {"right-to-left override", "txt\u202eexe.sh", "txt\\u202eexe.sh"},
      {"left-to-right isolate", "\u2066", "\\u2066"},
      {"right-to-left isolate", "\u2067", "\\u2067"},
      {"first strong isolate", "\u2068", "\\u2068"},
      {"pop directional isolate", "\u2069", "\\u2069"},
      {"left-to-right mark", "\u200e", "\\u200e"},
      {"right-to-left mark", "\u200f", "\\u200f"},
      {"arabic letter mark", "\u061c", "\\u061c"},
      {"zero-width space", "ma\u200bin", "ma\\u200bin"},
      {"zero-width non-joiner", "\u200c", "\\u200c"},
      {"zero-width joiner", "\u200d", "\\u200d"},
      {"word joiner", "\u2060", "\\u2060"},
      {"byte-order mark", "\ufeffmain", "\\ufeffmain"},
      {"soft hyphen", "ma\u00adin", "ma\\xadin"},
      {"hangul filler", "\u3164", "\\u3164"},
      {"tag character", "\U000e0041", "\\U000e0041"},
      // Format characters outside Default_Ignorable_Code_Point: the interlinear
      // annotation controls hide or move the text between them, the hieroglyph
      // format controls and the number signs join with the characters after them.
      {"interlinear annotation", "a\ufff9b\ufffac\ufffb", "a\\ufff9b\\ufffac\\ufffb"},
      {"hieroglyph format control", "\U00013430", "\\U00013430"},
      {"arabic number sign", "\u0600\u0661", "\\u0600\u0661"},
      {"syriac abbreviation mark", "\u070f", "\\u070f"},
      {"invalid byte", "new\xE9.txt", "new\uFFFD.txt"},
      {"truncated sequence", "a\xE2\x82", "a\uFFFD"},
      {"encoded surrogate", "\xED\xA0\x80", "\uFFFD\uFFFD\uFFFD"},
      {"hebrew letters", "\u05e2\u05d1\u05e8\u05d9\u05ea", "\u05e2\u05d1\u05e8\u05d9\u05ea"},
      {"arabic letters", "\u0641\u0631\u0639", "\u0641\u0631\u0639"},
      {"hebrew with a vowel point", "\u05e9\u05c1", "\u05e9\u05c1"},
      {"decomposed accent", "cafe\u0301", "cafe\u0301"},
      {"no-break space", "a\u00a0b", "a\u00a0b"},
      {"emoji with its variation selector", "\u267b\ufe0f", "\u267b\ufe0f"},
      {"line separator (not a line end here)", "a\u2028b", "a\u2028b"},
      {"a backslash is the name's own", "a\\u202eb", "a\\u202eb"},
  };
  // A second pass can change nothing because every escape is printable ASCII and a backslash is
  // left as it is by default, as the last case shows.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(escape_for_display(c.in), c.out);
    // A second pass changes nothing, so an escaped name inside an escaped
    // message is shown once.
    EXPECT_EQ(escape_for_display(escape_for_display(c.in)), c.out);
  }
}

// The font fallback keeps these with the face of the character before them, so a
// cluster is shaped by one face.
TEST(JoinsPreviousChar, CombiningMarksJoinersAndEmojiModifiers) {
  struct Case {
    const char* name;
    char32_t c;
    bool joins;
  };
  // Spacing and enclosing marks, variation selectors, the two joiner controls and emoji modifiers
  // all join the previous character. The zero-width space and the spacing modifier letter do not.
  const Case cases[] = {
      {"combining acute", 0x0301, true},
      {"hebrew point patah", 0x05B7, true},
      {"devanagari vowel sign i (spacing)", 0x093F, true},
      {"enclosing circle", 0x20DD, true},
      {"combining half mark", 0xFE20, true},
      {"variation selector 16", 0xFE0F, true},
      {"variation selector 17", 0xE0100, true},
      {"zero-width non-joiner", 0x200C, true},
      {"zero-width joiner", 0x200D, true},
      {"emoji modifier", 0x1F3FD, true},
      {"latin letter", U'a', false},
      {"hebrew letter", 0x05D0, false},
      {"zero-width space", 0x200B, false},
      {"modifier letter", 0x02B0, false},
      {"space", U' ', false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(joins_previous_char(c.c), c.joins);
  }
}

TEST(EscapeForDisplay, TabsKeptAndQuotes) {
  // keep_tabs leaves the tab raw but still escapes the override and the line feed. With quote, the
  // double quotes and the backslash are escaped as well, and the tab is escaped as usual.
  EXPECT_EQ(escape_for_display("+\tx\u202e\n", {.keep_tabs = true}), "+\tx\\u202e\\n");
  EXPECT_EQ(escape_for_display("say \"a\\b\"\t", {.quote = true}), "say \\\"a\\\\b\\\"\\t");
  const auto digits = [](char32_t c) { return c >= U'0' && c <= U'9'; };
  // Unary plus turns the captureless lambda into a function pointer. also_escape adds to the
  // default set, so the digit becomes backslash x31 and U+202E is still escaped.
  EXPECT_EQ(escape_for_display("a1\u202e", {.also_escape = +digits}), "a\\x31\\u202e");
}

}  // namespace
}  // namespace tolvan
