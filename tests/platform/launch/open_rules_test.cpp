#include "platform/launch/open_rules.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace tolvan {
namespace {

TEST(FileExtension, IsThePartAfterTheLastDotOfTheName) {
  struct Case {
    const char* name;
    std::optional<std::string> extension;
  };
  const Case cases[] = {
      {"notes.txt", "txt"},
      {"archive.tar.gz", "gz"},
      {"Makefile", std::nullopt},
      // Only a leading dot: a hidden file, not an extension.
      {".bashrc", std::nullopt},
      {"..sh", "sh"},
      {"trailing.", ""},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    const auto got = file_extension(c.name);
    EXPECT_EQ(got ? std::optional<std::string>(*got) : std::nullopt, c.extension) << c.name;
  }
}

TEST(ScriptExtension, ListedTypesInAnyAsciiCaseOpenAsText) {
  struct Case {
    const char* name;
    bool script;
  };
  const Case cases[] = {
      {"Setup.BAT", true},
      {"deploy.sh", true},
      {"Module.PsM1", true},
      {"build.tar.sh", true},
      {"init.lua", true},
      {"notes.txt", false},
      {"Makefile", false},
      {".bashrc", false},
      // Compared whole, not by prefix or suffix.
      {"x.ps1x", false},
      {"x.xsh", false},
      {"x.", false},
      // Only ASCII letters are lowercased: U+017F (long s) is not "s".
      {"run.\xC5\xBFh", false},
      // Windows' own shortcut and installer types, which Wine would run.
      {"Setup.MSI", true},
      {"link.lnk", true},
  };
  for (const auto& c : cases) EXPECT_EQ(has_script_extension(c.name), c.script) << c.name;
}

TEST(FileUri, EncodesEverythingButUnreservedBytesAndSlashes) {
  struct Case {
    const char* path;
    const char* uri;
  };
  const Case cases[] = {
      {"/home/u/repo/file.txt", "file:///home/u/repo/file.txt"},
      {"/a b/c,d'e\"f", "file:///a%20b/c%2Cd%27e%22f"},
      {"/100%/x~y_z-w", "file:///100%25/x~y_z-w"},
      {"/caf\xC3\xA9", "file:///caf%C3%A9"},
      {"/new\nline", "file:///new%0Aline"},
  };
  for (const auto& c : cases) EXPECT_EQ(file_uri(c.path), c.uri) << c.path;
}

}  // namespace
}  // namespace tolvan
