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
#include "support/full_tmpfs.h"
#include "support/scratch_dir.h"

namespace tolvan {
namespace {

namespace fs = std::filesystem;
using testing::read_file;
using testing::write_file;

// Lists the folder's entry names, sorted, so a case can compare them with a fixed list whatever
// order the directory yields them in, and so any file left beside "f" shows up as an extra name.
std::vector<std::string> names_in(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// Each case makes something at "f" and reads it with a cap of 16 bytes, so the cap is inclusive:
// 16 bytes read as Ok, while 17 give TooLarge with no bytes.
TEST(ReadRegularFile, ReadsOnlyRegularFilesWithinTheCap) {
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> make;
    FileReadStatus want;
    std::string bytes;
  };
  // Without a links argument a link is followed and its target is judged. A dangling link is
  // Missing, a link to a file reads the target, and a link to /dev/zero is NotRegular rather than
  // an endless read. Were the FIFO opened for reading, the test would hang, since no writer ever
  // comes.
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
    // SCOPED_TRACE adds the case's name to any failure reported inside this iteration.
    SCOPED_TRACE(c.name);
    // Declared inside the loop, so each case gets a ScratchDir of its own and is rid of it when
    // the iteration ends.
    testing::ScratchDir dir;
    const fs::path path = dir.path() / "f";
    c.make(path);
    const FileRead got = read_regular_file(path, 16);
    EXPECT_EQ(got.status, c.want);
    EXPECT_EQ(got.bytes, c.bytes);
  }
}

// A file in a repository is read without following links, since a link there may
// lead anywhere; a file too large to read is still measured, so the caller can
// say how large.
TEST(ReadRegularFile, RefusedLinksAndTheSizeOfWhatIsTooLarge) {
  // `size` is checked only here. It is 0 in every case but TooLarge, where it holds the measured
  // length.
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> make;
    Symlinks links;
    FileReadStatus want;
    std::string bytes;
    std::uint64_t size;
  };
  // Shared by the followed and the refused case, so the two differ only in the Symlinks value.
  const auto link_to_file = [](const fs::path& p) {
    write_file(p.string() + ".real", "via link");
    fs::create_symlink(p.string() + ".real", p);
  };
  // With Refuse, a link is judged as itself: both a link to a file and a dangling link give
  // NotRegular, not Ok or Missing. Nothing at the path is still Missing.
  const Case cases[] = {
      {"a file", [](const fs::path& p) { write_file(p, "abc"); }, Symlinks::Refuse,
       FileReadStatus::Ok, "abc", 0},
      {"a link to a file, followed", link_to_file, Symlinks::Follow, FileReadStatus::Ok, "via link",
       0},
      {"a link to a file, refused", link_to_file, Symlinks::Refuse, FileReadStatus::NotRegular, "",
       0},
      {"a dangling link, refused",
       [](const fs::path& p) { fs::create_symlink(p.string() + ".gone", p); }, Symlinks::Refuse,
       FileReadStatus::NotRegular, "", 0},
      {"a FIFO, refused", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); },
       Symlinks::Refuse, FileReadStatus::NotRegular, "", 0},
      {"nothing, refused", [](const fs::path&) {}, Symlinks::Refuse, FileReadStatus::Missing, "",
       0},
      {"over the cap", [](const fs::path& p) { write_file(p, std::string(40, 'x')); },
       Symlinks::Refuse, FileReadStatus::TooLarge, "", 40},
      {"over the cap through a link",
       [](const fs::path& p) {
         write_file(p.string() + ".real", std::string(41, 'x'));
         fs::create_symlink(p.string() + ".real", p);
       },
       Symlinks::Follow, FileReadStatus::TooLarge, "", 41},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::ScratchDir dir;
    const fs::path path = dir.path() / "f";
    c.make(path);
    // With the cap at 16, the 40-byte file and the 41-byte target are over it. The 41 shows that a
    // followed link reports the target's size, not the link's.
    const FileRead got = read_regular_file(path, 16, c.links);
    EXPECT_EQ(got.status, c.want);
    EXPECT_EQ(got.bytes, c.bytes);
    EXPECT_EQ(got.size, c.size);
  }
}

// A new file is made only where nothing is, and never left half-written.
TEST(CreateNewFile, CreatesOnlyWhereNothingIs) {
  // `want` is the error_code that create_new_file returns; an empty one means it succeeded.
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> make;
    std::error_code want;
    std::vector<std::string> names;  // in the folder afterwards
    std::string bytes;               // of "f" afterwards, when it is a file
  };
  const std::error_code exists = std::make_error_code(std::errc::file_exists);
  // Every case but the first expects file_exists and an untouched path. "mine" keeps its bytes,
  // and the dangling link is not followed, since no ".gone" appears among the names.
  const Case cases[] = {
      {"nothing there", [](const fs::path&) {}, {}, {"f"}, "new"},
      {"a file there", [](const fs::path& p) { write_file(p, "mine"); }, exists, {"f"}, "mine"},
      {"a dangling link there",
       [](const fs::path& p) { fs::create_symlink(p.string() + ".gone", p); },
       exists,
       {"f"},
       ""},
      {"a folder there", [](const fs::path& p) { fs::create_directory(p); }, exists, {"f"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::ScratchDir dir;
    const fs::path path = dir.path() / "f";
    c.make(path);
    EXPECT_EQ(create_new_file(path, "new"), c.want);
    EXPECT_EQ(names_in(dir.path()), c.names);
    // Bytes are read only when "f" is a regular file; a folder, or a link that leads nowhere,
    // compares as empty.
    EXPECT_EQ(fs::is_regular_file(path) ? read_file(path) : "", c.bytes);
  }
}

// A 64 KiB tmpfs is filled first, so writing 64 KiB to "f" must fail for lack of space.
// symlink_status then checks that not even an empty file or a link is left at the path.
TEST(CreateNewFile, AFailedWriteLeavesNoFile) {
  testing::ScratchDir dir;
  testing::SmallTmpfs disk(dir.path() / "disk", 64);
  // Mounting needs privilege; without it the test is skipped, not failed.
  if (!disk.mounted()) GTEST_SKIP() << disk.skip_reason();
  disk.fill();
  const fs::path path = dir.path() / "disk" / "f";
  EXPECT_EQ(create_new_file(path, std::string(64 * 1024, 'x')),
            std::make_error_code(std::errc::no_space_on_device));
  EXPECT_FALSE(fs::exists(fs::symlink_status(path)));
}

// umask returns the old mask, which is put back after the first write. Setting 022 pins the
// expected mode: 0666 with 022 masked off is 0644, whatever umask the runner has.
TEST(ReplaceFile, ReplacesWholeAndKeepsTheModeAndLinks) {
  testing::ScratchDir dir;
  // A new file gets the ordinary mode under the umask.
  const mode_t mask = ::umask(022);
  const fs::path path = dir.path() / "f";
  // replace_file answers with an error_code, which is false when there was no error.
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
  // Only the three expected names remain here, and only "real" in "elsewhere", so no new file from
  // any of the three replacements is left in either folder.
  EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"elsewhere", "f", "link"}));
  EXPECT_EQ(names_in(dir.path() / "elsewhere"), std::vector<std::string>{"real"});
}

// Each non-regular thing is refused with NotRegular and the message "not a regular file". It must
// stay exactly as it was, with no other name appearing beside it.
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
    // Taken without following links, so a link that was refused must still be a link of the same
    // kind afterwards.
    const auto type = fs::symlink_status(path).type();
    EXPECT_EQ(replace_file(path, "x"), make_error_code(WholeFileError::NotRegular));
    // A second call, so the refusal also repeats with nothing changed between the two.
    EXPECT_EQ(replace_file(path, "x").message(), "not a regular file");
    EXPECT_EQ(fs::symlink_status(path).type(), type);
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"f"});
  }
}

}  // namespace
}  // namespace tolvan
