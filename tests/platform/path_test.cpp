// Paths under one platform's rules or the other's: both are tested on any host.
#include "platform/path.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

namespace tolvan {
namespace {

// One normalization case: the input, the rules to apply, and the expected key. The name labels the
// generated test.
struct NormalizeCase {
  const char* name;
  std::string in;
  PathStyle style;
  std::string key;
};

// Lets gtest print a failing case by its name rather than by its bytes.
void PrintTo(const NormalizeCase& c, std::ostream* os) { *os << c.name; }

class NormalizePath : public ::testing::TestWithParam<NormalizeCase> {};

TEST_P(NormalizePath, Key) {
  EXPECT_EQ(normalize_path(GetParam().in, GetParam().style), GetParam().key);
}

// Windows keys turn backslashes into slashes, lower-case the letters (UTF-8 Ä included) and drop
// trailing separators, but leave .. as it is. Posix keys keep case and backslashes and drop only
// trailing slashes. A path made only of separators, such as "/", gives the empty key.
INSTANTIATE_TEST_SUITE_P(
    Cases, NormalizePath,
    ::testing::Values(
        NormalizeCase{"windows_mixed", "C:\\Users\\Ärger\\Repo\\", PathStyle::Windows,
                      "c:/users/\xC3\xA4rger/repo"},
        NormalizeCase{"windows_same_key", "c:/users/\xC3\xA4rger/repo", PathStyle::Windows,
                      "c:/users/\xC3\xA4rger/repo"},
        NormalizeCase{"windows_two_trailing", "C:\\x\\/", PathStyle::Windows, "c:/x"},
        NormalizeCase{"windows_only_slashes", "\\/\\", PathStyle::Windows, ""},
        NormalizeCase{"windows_no_dot_resolution", "C:\\a\\..\\B", PathStyle::Windows, "c:/a/../b"},
        NormalizeCase{"posix_trailing", "/home/Me/Repo//", PathStyle::Posix, "/home/Me/Repo"},
        NormalizeCase{"posix_backslash_significant", "/home/a\\b\\", PathStyle::Posix,
                      "/home/a\\b\\"},
        NormalizeCase{"posix_root", "/", PathStyle::Posix, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FolderName, LastComponentOfEitherSeparator) {
  struct Case {
    std::string path, want;
  };
  const Case cases[] = {
      {"C:\\work\\tolvan", "tolvan"},
      {"C:\\work\\tolvan\\", "tolvan"},
      {"C:\\work\\tolvan\\\\", "tolvan"},
      {"C:\\", "C:"},
      {"/home/me/src/repo", "repo"},
      {"/home/me/src/repo//", "repo"},
      {"/home/me\\mixed/seps\\name", "name"},
      {"/", "/"},
      {"\\\\", "\\\\"},
      {"", ""},
      {"repo", "repo"},
      {"/home/me/my repo ", "my repo "},
      {"/srv/\u00e5ngstr\u00f6m", "\u00e5ngstr\u00f6m"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(folder_name(c.path), c.want);
  }
}

// Each slash in the relative part becomes the style's separator, while the folder's own separators
// stay as written, as in "C:/r". A separator is inserted only when the folder does not already end
// in one. So "C:\" gets none, but Posix "/r/a\" does.
TEST(JoinPath, JoinsEachPartAfterTheStylesSeparator) {
  struct Case {
    const char* folder;
    const char* relative;
    PathStyle style;
    const char* want;
  };
  const Case cases[] = {
      {"C:\\r\\a", "dir/sub/f.txt", PathStyle::Windows, "C:\\r\\a\\dir\\sub\\f.txt"},
      {"C:\\", "f.txt", PathStyle::Windows, "C:\\f.txt"},
      {"C:/r", "d/f", PathStyle::Windows, "C:/r\\d\\f"},
      {"/r/a", "dir/f.txt", PathStyle::Posix, "/r/a/dir/f.txt"},
      {"/", "f.txt", PathStyle::Posix, "/f.txt"},
      // On Posix a backslash is part of a name, not a separator.
      {"/r/a\\", "f", PathStyle::Posix, "/r/a\\/f"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(join_path(c.folder, c.relative, c.style), c.want) << c.folder << " + " << c.relative;
  }
}

// git's answer names the top folder byte for byte: on Posix only its line end
// goes, so a name ending in blanks or a carriage return stays the folder it is.
TEST(FolderFromOutput, TakesOnlyTheLineEndOnPosix) {
  struct Case {
    const char* name;
    std::string out;
    PathStyle style;
    std::optional<std::string> want;
  };
  // On Windows, surrounding blanks and the \r\n are trimmed and slashes become backslashes. Output
  // that is empty after trimming, or that holds a NUL byte under either style, names no folder.
  const Case cases[] = {
      {"posix", "/r/repo\n", PathStyle::Posix, "/r/repo"},
      {"posix blanks kept", "/r/repo \t\n", PathStyle::Posix, "/r/repo \t"},
      {"posix carriage return kept", "/r/repo\r\n", PathStyle::Posix, "/r/repo\r"},
      {"posix one line end only", "/r/repo\n\n", PathStyle::Posix, "/r/repo\n"},
      {"posix without a line end", "/r/repo", PathStyle::Posix, "/r/repo"},
      {"posix nothing", "\n", PathStyle::Posix, std::nullopt},
      {"posix NUL names no folder", std::string("/r/a\0b\n", 7), PathStyle::Posix, std::nullopt},
      {"windows NUL names no folder", std::string("C:/a\0b\n", 7), PathStyle::Windows,
       std::nullopt},
      {"windows", "C:/r/repo\r\n", PathStyle::Windows, "C:\\r\\repo"},
      {"windows blanks trimmed", "  C:/r \n", PathStyle::Windows, "C:\\r"},
      {"windows nothing", " \r\n", PathStyle::Windows, std::nullopt},
  };
  // The trace names the case, since several outputs differ only in control characters that print
  // poorly.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(folder_from_output(c.out, c.style), c.want);
  }
}

}  // namespace
}  // namespace tolvan
