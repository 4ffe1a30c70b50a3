// Names from git as drawn: one line, valid UTF-8, and nothing else changed.
#include "app/model/display_name.h"

#include <gtest/gtest.h>

#include <string>

namespace tolvan {
namespace {

TEST(DisplayName, EscapesControlCharactersAndRepairsBytes) {
  struct Case {
    const char* name;
    std::string in;
    std::string out;
  };
  const Case cases[] = {
      {"plain", "dir/a b.txt", "dir/a b.txt"},
      {"unicode kept", "caf\u00e9 \u2603", "caf\u00e9 \u2603"},
      {"line feed", "a\nb", "a\\nb"},
      {"carriage return", "a\rb", "a\\rb"},
      {"tab", "a\tb", "a\\tb"},
      {"escape", "\x1b[31mred", "\\x1b[31mred"},
      {"other controls and DEL", std::string("\x01\x7f", 2), "\\x01\\x7f"},
      {"nul", std::string("a\0b", 3), "a\\x00b"},
      {"invalid byte", "new\xE9.txt", "new\uFFFD.txt"},
      {"truncated sequence", "a\xE2\x82", "a\uFFFD"},
      // A backslash is the name's own; C1 controls are not line breaks here.
      {"backslash kept", "a\\nb", "a\\nb"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(display_name(c.in), c.out);
  }
}

}  // namespace
}  // namespace tolvan
