#include "theme/color.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "theme/warnings.h"

namespace tolvan {
namespace {

TEST(ParseColor, Literals) {
  struct Case {
    std::string text;
    std::optional<Rgb> want;
  };
  // An optional single "#" is followed by either three hex digits, each doubled ("#abc" gives aa
  // bb cc), or three pairs. A pair may be written as "+" and one digit, meaning a leading zero, so
  // "+fa0b0" gives 0f a0 b0. Whitespace, "-", non-ASCII bytes and an embedded NUL are all
  // rejected.
  const Case cases[] = {
      {"#f7f6f2", Rgb{0xf7, 0xf6, 0xf2}},
      {"f7f6f2", Rgb{0xf7, 0xf6, 0xf2}},
      {"#FFF", Rgb{0xff, 0xff, 0xff}},
      {"fff", Rgb{0xff, 0xff, 0xff}},
      {"#abc", Rgb{0xaa, 0xbb, 0xcc}},
      {"AbCdEf", Rgb{0xab, 0xcd, 0xef}},
      {"123", Rgb{0x11, 0x22, 0x33}},  // a colour given as a Lua number
      {"#+f+a+0", Rgb{0x0f, 0x0a, 0x00}},
      {"+fa0b0", Rgb{0x0f, 0xa0, 0xb0}},
      {"", std::nullopt},
      {"#", std::nullopt},
      {"##fff", std::nullopt},  // only one "#" is dropped
      {"#ff", std::nullopt},
      {"#ffff", std::nullopt},
      {"#fffff", std::nullopt},
      {"#fffffff", std::nullopt},
      {"ggg", std::nullopt},
      {"#12345g", std::nullopt},
      {"+ff", std::nullopt},     // no "+" in the three-digit form
      {"f+f0f0", std::nullopt},  // "+" only leads a pair
      {"++f0f0", std::nullopt},
      {"-ff0f0", std::nullopt},
      {" fff", std::nullopt},
      {"#fff ", std::nullopt},
      {"\xc3\xa9\x66\x66", std::nullopt},  // "éff": non-ASCII, even at a valid length
      {"f\xc3\xa9", std::nullopt},         // three bytes, two characters
      {std::string("ff\0", 3), std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("text=" + c.text);
    EXPECT_EQ(parse_color(c.text), c.want);
  }
}

TEST(QuotedLiteral, EscapesWhatWouldNotShow) {
  struct Case {
    std::string text;
    std::string want;
  };
  const Case cases[] = {
      {"#12", "\"#12\""},
      {"\"x", "\"\\\"x\""},
      {"a\\b", "\"a\\\\b\""},
      {"it's", "\"it's\""},
      {"\t\r\n", "\"\\t\\r\\n\""},
      {std::string("a\0b", 3), "\"a\\0b\""},
      {"\x07\x1b\x7f", "\"\\x07\\x1b\\x7f\""},
      {"\xc2\x85", "\"\\x85\""},                       // NEL, a C1 control
      {"\xc3\xa9t\xc3\xa9", "\"\xc3\xa9t\xc3\xa9\""},  // "été" unchanged
      {"\xe6\x97\xa5", "\"\xe6\x97\xa5\""},            // CJK unchanged
      {"e\xcc\x81", "\"e\\u0301\""},                   // combining acute accent
      {"\xe2\x80\x8b", "\"\\u200b\""},                 // zero-width space
      {"\xef\xbb\xbf", "\"\\ufeff\""},                 // byte-order mark
      {"\xe2\x80\xae", "\"\\u202e\""},                 // right-to-left override
      {"a b", "\"a b\""},
      {"a\xc2\xa0"
       "b",
       "\"a\\xa0b\""},                                          // no-break space
      {"\xcd\xb8", "\"\\u0378\""},                              // unassigned
      {"\xee\x80\x80", "\"\\ue000\""},                          // private use
      {"\xe0\xa4\x95\xe0\xa4\x83", "\"\xe0\xa4\x95\\u0903\""},  // a spacing combining mark
      {"\xf0\x9f\x98\x80", "\"\xf0\x9f\x98\x80\""},             // emoji unchanged
      {"\xf3\xa0\x80\x81", "\"\\U000e0001\""},                  // language tag
      {"\xff", "\"\xef\xbf\xbd\""},                             // not UTF-8
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("text=" + c.text);
    EXPECT_EQ(quoted_literal(c.text), c.want);
  }
}

// Bad entries are dropped and good ones kept in order. Each bad entry adds one warning line that
// shows it through the quoted-literal form, so the embedded quote in "#12\"3" appears escaped.
TEST(ParseGraphColors, SkipsAndReportsBadEntries) {
  struct Case {
    std::vector<std::string> texts;
    std::vector<Rgb> want;
    std::string warnings;
  };
  const Case cases[] = {
      {{"#fff", "000"}, {{0xff, 0xff, 0xff}, {0, 0, 0}}, ""},
      {{}, {}, ""},
      {{"nope", "#102030", "#12\"3"},
       {{0x10, 0x20, 0x30}},
       "tolvan: bad graph color: \"nope\"\ntolvan: bad graph color: \"#12\\\"3\"\n"},
  };
  for (const auto& c : cases) {
    CapturedWarnings warnings;
    EXPECT_EQ(parse_graph_colors(c.texts), c.want);
    EXPECT_EQ(warnings.text(), c.warnings);
  }
}

TEST(SrgbToLinear, DecodesEachChannel) {
  struct Case {
    std::uint8_t byte;
    double want;
  };
  // Worked case: 10/255 is about 0.0392, below the 0.04045 knee, so the result is 10/255/12.92.
  // 11/255 is about 0.0431, so it takes the power curve. 128 gives ((128/255 + 0.055)/1.055)^2.4,
  // about 0.2159.
  const Case cases[] = {
      {0, 0.0},
      {255, 1.0},
      {10, 10.0 / 255.0 / 12.92},  // below the 0.04045 knee: the linear segment
      {11, std::pow((11.0 / 255.0 + 0.055) / 1.055, 2.4)},  // just above it
      {128, 0.2158605},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.byte));
    // Green 0 and blue 255 pin both ends of the curve in the other channels, and the alpha is
    // passed through unchanged as v[3].
    auto v = srgb_to_linear(Rgb{c.byte, 0, 255}, 0.25f);
    EXPECT_NEAR(v[0], c.want, 1e-7);
    EXPECT_EQ(v[1], 0.0f);
    EXPECT_EQ(v[2], 1.0f);
    EXPECT_EQ(v[3], 0.25f);
  }
  // Exact equality is required here, because a computed 0.9999 would miss full white.
  EXPECT_EQ(srgb_to_linear(Rgb{255, 255, 255}, 1.0f)[0], 1.0f);  // exactly, not 0.9999
}

TEST(PackArgb, OpaqueRgbBytes) {
  // The alpha byte 0xFF sits above the red, green and blue bytes.
  EXPECT_EQ(pack_argb(Rgb{0x12, 0x34, 0x56}), 0xFF123456u);
  EXPECT_EQ(pack_argb(rgb_hex(0xf7f6f2)), 0xFFF7F6F2u);
}

}  // namespace
}  // namespace tolvan
