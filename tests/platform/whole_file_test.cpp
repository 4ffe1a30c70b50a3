// Whole files: read only when regular (never blocking on a FIFO nor reading a
// device without end), replaced whole through a new file and a rename.
#include "platform/whole_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/files.h"
#include "support/scratch_dir.h"

namespace tolvan {
namespace {

namespace fs = std::filesystem;
using testing::read_file;
using testing::write_file;

std::vector<std::string> names_in(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(ReadRegularFile, ReadsOnlyRegularFilesWithinTheCap) {
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> make;
    FileReadStatus want;
    std::string bytes;
  };
  const Case cases[] = {
      {"a file", [](const fs::path& p) { write_file(p, "abc"); }, FileReadStatus::Ok, "abc"},
      {"an empty file", [](const fs::path& p) { write_file(p, ""); }, FileReadStatus::Ok, ""},
      {"at the cap", [](const fs::path& p) { write_file(p, std::string(16, 'x')); },
       FileReadStatus::Ok, std::string(16, 'x')},
      {"over the cap", [](const fs::path& p) { write_file(p, std::string(17, 'x')); },
       FileReadStatus::TooLarge, ""},
      {"nothing", [](const fs::path&) {}, FileReadStatus::Missing, ""},
      {"a dangling link", [](const fs::path& p) { fs::create_symlink(p.string() + ".gone", p); },
       FileReadStatus::Missing, ""},
      {"a link to a file",
       [](const fs::path& p) {
         write_file(p.string() + ".real", "via link");
         fs::create_symlink(p.string() + ".real", p);
       },
       FileReadStatus::Ok, "via link"},
      {"a folder", [](const fs::path& p) { fs::create_directory(p); }, FileReadStatus::NotRegular,
       ""},
      {"a FIFO", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); },
       FileReadStatus::NotRegular, ""},
      {"a link to a device", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); },
       FileReadStatus::NotRegular, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::ScratchDir dir;
    const fs::path path = dir.path() / "f";
    c.make(path);
    const FileRead got = read_regular_file(path, 16);
    EXPECT_EQ(got.status, c.want);
    EXPECT_EQ(got.bytes, c.bytes);
  }
}

TEST(ReplaceFile, ReplacesWholeAndKeepsTheModeAndLinks) {
  testing::ScratchDir dir;
  // A new file gets the ordinary mode under the umask.
  const mode_t mask = ::umask(022);
  const fs::path path = dir.path() / "f";
  ASSERT_FALSE(replace_file(path, "one"));
  ::umask(mask);
  EXPECT_EQ(read_file(path), "one");
  EXPECT_EQ(fs::status(path).permissions(), fs::perms(0644));
  // An existing file keeps its mode.
  fs::permissions(path, fs::perms(0604));
  ASSERT_FALSE(replace_file(path, "two"));
  EXPECT_EQ(read_file(path), "two");
  EXPECT_EQ(fs::status(path).permissions(), fs::perms(0604));
  // A link is written through and stays a link.
  fs::create_directory(dir.path() / "elsewhere");
  write_file(dir.path() / "elsewhere" / "real", "old");
  fs::create_symlink(dir.path() / "elsewhere" / "real", dir.path() / "link");
  ASSERT_FALSE(replace_file(dir.path() / "link", "three"));
  EXPECT_TRUE(fs::is_symlink(dir.path() / "link"));
  EXPECT_EQ(read_file(dir.path() / "elsewhere" / "real"), "three");
  EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"elsewhere", "f", "link"}));
  EXPECT_EQ(names_in(dir.path() / "elsewhere"), std::vector<std::string>{"real"});
}

TEST(ReplaceFile, RefusesAnythingButARegularFile) {
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> make;
  };
  const Case cases[] = {
      {"a FIFO", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }},
      {"a folder", [](const fs::path& p) { fs::create_directory(p); }},
      {"a link to a device", [](const fs::path& p) { fs::create_symlink("/dev/null", p); }},
      {"a dangling link", [](const fs::path& p) { fs::create_symlink(p.string() + ".gone", p); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::ScratchDir dir;
    const fs::path path = dir.path() / "f";
    c.make(path);
    const auto type = fs::symlink_status(path).type();
    EXPECT_EQ(replace_file(path, "x"), make_error_code(WholeFileError::NotRegular));
    EXPECT_EQ(replace_file(path, "x").message(), "not a regular file");
    EXPECT_EQ(fs::symlink_status(path).type(), type);
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"f"});
  }
}

}  // namespace
}  // namespace tolvan
