#include "app/layout/text_wrap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tolvan {
namespace {

using Lines = std::vector<std::string>;

// The remote-branch Delete confirmation, whose warning must stay readable.
constexpr char kRemoteDelete[] =
    "Delete \"feature/login-page\" on remote \"origin\"? This deletes it on the server.";

struct WrapCase {
  const char* name;
  std::string text;
  std::size_t max_chars;
  Lines lines;
};

class WrapToChars : public ::testing::TestWithParam<WrapCase> {};

TEST_P(WrapToChars, Lines) {
  const WrapCase& c = GetParam();
  EXPECT_EQ(wrap_to_chars(c.text, c.max_chars), c.lines);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, WrapToChars,
    ::testing::Values(
        // A plain dialog holds 44 characters a line.
        WrapCase{"remote_delete_44",
                 kRemoteDelete,
                 44,
                 {"Delete \"feature/login-page\" on remote",
                  "\"origin\"? This deletes it on the server."}},
        WrapCase{"remote_delete_20",
                 kRemoteDelete,
                 20,
                 {"Delete", "\"feature/login-page\"", "on remote \"origin\"?", "This deletes it on",
                  "the server."}},
        WrapCase{"remote_delete_fits", kRemoteDelete, 80, {kRemoteDelete}},
        // A space exactly at the limit breaks there; the line before it fits whole.
        WrapCase{"break_at_the_limit", "abcd efgh", 4, {"abcd", "efgh"}},
        WrapCase{"just_fits", "abcd efgh", 9, {"abcd efgh"}},
        // A word longer than a line is cut at the limit, never past it.
        WrapCase{"long_word",
                 "Delete refs/heads/abcdefghij?",
                 8,
                 {"Delete", "refs/hea", "ds/abcde", "fghij?"}},
        // Characters, not bytes: a cut never splits one.
        WrapCase{"multibyte",
                 "\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4",
                 4,
                 {"\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4", "\xC3\xA4\xC3\xA4"}},
        // Spaces inside a line are the name's own and stay; only the one at the
        // break goes.
        WrapCase{"kept_spaces", "\"a  b\" then more", 7, {"\"a  b\"", "then", "more"}},
        WrapCase{"line_feed", "one\ntwo three", 20, {"one", "two three"}},
        WrapCase{"empty", "", 10, {""}}, WrapCase{"zero_width_counts_as_one", "ab", 0, {"a", "b"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tolvan
