#include "text/label_text.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace tolvan {
namespace {

TEST(TruncateWithEllipsis, CutsByCharacters) {
  struct Case {
    std::string text;
    std::size_t max;
    std::string want;
  };
  const Case cases[] = {
      {"abcdef", 4, "abc\u2026"},
      {"abcdef", 5, "abcd\u2026"},
      {"abcdef", 6, "abcdef"},
      {"abcdef", 100, "abcdef"},
      {"abcdef", 1, "\u2026"},
      {"abcdef", 0, "\u2026"},
      {"", 0, ""},
      {"", 3, ""},
      // Two-, three- and four-byte characters are cut whole, never inside.
      {"\u00e5\u00e4\u00f6\u00fc\u00df\u00e9", 4, "\u00e5\u00e4\u00f6\u2026"},
      {"\u00e5\u00e4\u00f6\u00fc\u00df\u00e9", 6, "\u00e5\u00e4\u00f6\u00fc\u00df\u00e9"},
      {"\u65e5\u672c\u8a9e\u30c6\u30ad\u30b9\u30c8", 3, "\u65e5\u672c\u2026"},
      {"\U0001F600\U0001F601\U0001F602", 2, "\U0001F600\u2026"},
      {"a\U0001F600b", 3, "a\U0001F600b"},
      // An ellipsis already at the end counts as one character.
      {"abc\u2026", 4, "abc\u2026"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << '"' << c.text << "\" to " << c.max);
    EXPECT_EQ(truncate_with_ellipsis(c.text, c.max), c.want);
  }
}

}  // namespace
}  // namespace tolvan
