/*
 * Tests how a Document reads and writes its file: CRLF and lone CR become LF on load, missing
 * files and folders are handled, and files that cannot be kept byte for byte open read-only. Each
 * test makes a fresh ScratchDir, a fixed-advance FontSystem and a Document on a path inside it. It
 * edits through apply_action or insert_text, then checks buffer_text, dirty, revision, disk_mtime
 * and the bytes on disk. should_reload, disk_change and save are checked against the file as the
 * document last loaded or saved it, and a plain save refuses to replace a changed or deleted file
 * unless given OutsideChange::Overwrite.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "document/document.h"
#include "platform/whole_file.h"
#include "support/files.h"
#include "support/full_tmpfs.h"
#include "support/scratch_dir.h"
#include "text/helpers.h"

namespace tolvan {
namespace {

using testing::read_file;
using testing::ScratchDir;
using testing::write_file;

TEST(DocumentFile, LoadsAndSaves) {
  struct Case {
    std::string name;
    std::optional<std::string> on_disk;  // none: no file
    std::string relative_path;
    std::string typed;  // typed at the start before saving
    std::string want_text;
    std::string want_saved;
  };
  // Each row gives the file before opening, the text the document should show, and the file after
  // typing `typed` at the start and saving; "-z" shows the typed dash lands before the loaded text
  // and that no newline is appended.
  const Case cases[] = {
      {"CRLF in, LF out", "a = 1\r\nb = 2\r\n", "init.lua", "", "a = 1\nb = 2\n", "a = 1\nb = 2\n"},
      {"lone CR is a line end too", "a\rb", "init.lua", "", "a\nb", "a\nb"},
      {"missing file is empty", std::nullopt, "init.lua", "x", "", "x"},
      {"missing folders are created", std::nullopt, "new/deeper/init.lua", "y", "", "y"},
      {"no line end after the last line is added", "z", "init.lua", "-", "z", "-z"},
  };
  FontSystem fonts{FixedAdvance{}};
  for (const Case& c : cases) {
    ScratchDir dir;
    const std::filesystem::path path = dir.path() / c.relative_path;
    // With no `on_disk`, no file exists, so the Document opens on an absent path.
    if (c.on_disk) write_file(path, *c.on_disk);
    Document doc(fonts, 15, 22, path, "JetBrains Mono");
    EXPECT_EQ(buffer_text(doc.edit_cursor()), c.want_text) << c.name;
    EXPECT_FALSE(doc.read_only()) << c.name;
    // disk_mtime is set exactly when a file existed at load; a missing file leaves it empty until
    // the first save.
    EXPECT_EQ(doc.disk_mtime.has_value(), c.on_disk.has_value()) << c.name;

    // Each byte of `typed` becomes one Insert action at the cursor, which starts at the beginning
    // of the loaded text.
    for (char ch : c.typed) doc.apply_action(fonts, Action::insert(char32_t(ch)));
    const std::error_code ec = doc.save();
    EXPECT_FALSE(ec) << c.name << ": " << ec.message();
    // For the nested path this also shows that save created new/deeper before writing.
    EXPECT_EQ(read_file(path), c.want_saved) << c.name;
    EXPECT_FALSE(doc.dirty) << c.name;
    // After a save, disk_mtime is the new file's time, so the file and the document agree again.
    EXPECT_EQ(doc.disk_mtime, modification_time(path)) << c.name;
    EXPECT_TRUE(doc.disk_mtime) << c.name;
  }
}

// A save marks the text clean but keeps revision and the undo stack: undoing the typed 'a' after
// saving leaves an empty buffer that no longer matches the saved "a", so dirty comes back.
TEST(DocumentFile, SaveKeepsHistory) {
  ScratchDir dir;
  FontSystem fonts{FixedAdvance{}};
  Document doc(fonts, 15, 22, dir.path() / "init.lua", "JetBrains Mono");
  doc.apply_action(fonts, Action::insert(U'a'));
  const std::uint64_t revision = doc.revision;
  ASSERT_FALSE(doc.save());
  EXPECT_EQ(doc.revision, revision);
  doc.undo(fonts);
  EXPECT_EQ(buffer_text(doc.edit_cursor()), "");
  EXPECT_TRUE(doc.dirty);
}

// Invalid or truncated UTF-8, or a folder at the path, opens read-only with a non-empty reason;
// each invalid byte shows as one replacement sequence, while edits and saves are refused so the
// original bytes stay on disk.
TEST(DocumentFile, ReadOnlyWhenTheFileCannotBeKept) {
  struct Case {
    std::string name;
    std::string bytes;
    bool as_folder;
    std::string want_text;
  };
  const Case cases[] = {
      {"not valid UTF-8", "x = '\xff\xfe'\n", false, "x = '\xEF\xBF\xBD\xEF\xBF\xBD'\n"},
      {"truncated UTF-8 sequence", "s = '\xC3'", false, "s = '\xEF\xBF\xBD'"},
      {"a folder in the file's place", "", true, ""},
  };
  FontSystem fonts{FixedAdvance{}};
  for (const Case& c : cases) {
    ScratchDir dir;
    const std::filesystem::path path = dir.path() / "init.lua";
    if (c.as_folder) {
      std::filesystem::create_directory(path);
    } else {
      write_file(path, c.bytes);
    }
    Document doc(fonts, 15, 22, path, "JetBrains Mono");
    EXPECT_TRUE(doc.read_only()) << c.name;
    EXPECT_FALSE(doc.read_only_reason().empty()) << c.name;
    EXPECT_EQ(buffer_text(doc.edit_cursor()), c.want_text) << c.name;

    // Edits are refused, and a save leaves the file as it was.
    doc.apply_action(fonts, Action::insert(U'q'));
    // Both edit paths are tried, and neither may change the text or set dirty.
    doc.insert_text(fonts, "pasted");
    EXPECT_EQ(buffer_text(doc.edit_cursor()), c.want_text) << c.name;
    EXPECT_FALSE(doc.dirty) << c.name;
    // The refusal is DocumentError::ReadOnly, not a file-system error.
    EXPECT_EQ(doc.save(), make_error_code(DocumentError::ReadOnly)) << c.name;
    // A folder has no bytes to compare, so only the file cases read back.
    if (!c.as_folder) {
      EXPECT_EQ(read_file(path), c.bytes) << c.name;
    }
    // The folder is not replaced by a file, and a file is not turned into a folder.
    EXPECT_TRUE(std::filesystem::is_directory(path) == c.as_folder) << c.name;

    // Once the file is fixed, a reload makes it editable again.
    std::filesystem::remove_all(path);
    write_file(path, "ok");
    // load re-reads the path on the same Document, and valid UTF-8 in a regular file clears the
    // read-only state.
    doc.load(fonts);
    EXPECT_FALSE(doc.read_only()) << c.name;
    EXPECT_EQ(buffer_text(doc.edit_cursor()), "ok") << c.name;
  }
}

// The parent "folder" is a regular file, so the folders cannot be created; save returns a
// non-empty error_code and leaves dirty set and disk_mtime empty, since nothing was written.
TEST(DocumentFile, FailedSaveKeepsState) {
  ScratchDir dir;
  // A file where the folder should be: the folders cannot be created.
  write_file(dir.path() / "blocker", "");
  FontSystem fonts{FixedAdvance{}};
  Document doc(fonts, 15, 22, dir.path() / "blocker" / "init.lua", "JetBrains Mono");
  doc.apply_action(fonts, Action::insert(U'a'));
  EXPECT_TRUE(doc.save());
  EXPECT_TRUE(doc.dirty);
  EXPECT_FALSE(doc.disk_mtime);
}

// load replaces the buffer with the disk text, raises revision by exactly one, clears undo and
// redo, puts the cursor at the start and asks for highlighting again.
TEST(DocumentFile, LoadResetsHistory) {
  ScratchDir dir;
  const std::filesystem::path path = dir.path() / "init.lua";
  write_file(path, "one");
  FontSystem fonts{FixedAdvance{}};
  Document doc(fonts, 15, 22, path, "JetBrains Mono");
  doc.apply_action(fonts, Action::insert(U'x'));
  doc.apply_action(fonts, Action::enter());
  // This undo leaves a redo entry, so the empty redo stack below shows that load discards it.
  doc.undo(fonts);
  write_file(path, "two\r\nlines");
  const std::uint64_t revision = doc.revision;
  doc.load(fonts);
  EXPECT_EQ(buffer_text(doc.edit_cursor()), "two\nlines");
  EXPECT_EQ(doc.revision, revision + 1);
  EXPECT_FALSE(doc.dirty);
  EXPECT_TRUE(doc.needs_highlight);
  EXPECT_TRUE(doc.undo_stack().empty());
  EXPECT_TRUE(doc.redo_stack().empty());
  EXPECT_EQ(doc.edit_cursor().cursor(), (Cursor{0, 0}));
  EXPECT_EQ(doc.disk_mtime, modification_time(path));
}

// should_reload is true only when the document is clean and the file's presence or time differs
// from what disk_mtime recorded.
TEST(DocumentFile, ReloadOnlyWhenCleanAndChangedOnDisk) {
  ScratchDir dir;
  const std::filesystem::path path = dir.path() / "init.lua";
  FontSystem fonts{FixedAdvance{}};
  Document doc(fonts, 15, 22, path, "JetBrains Mono");
  EXPECT_FALSE(doc.should_reload());  // absent then, absent now

  write_file(path, "new");
  EXPECT_TRUE(doc.should_reload());  // absent then, present now
  doc.load(fonts);
  EXPECT_FALSE(doc.should_reload());

  // Moving the time 5 seconds past disk_mtime stands for an outside write without touching the
  // bytes.
  std::filesystem::last_write_time(path, *doc.disk_mtime + std::chrono::seconds(5));
  EXPECT_TRUE(doc.should_reload());
  doc.apply_action(fonts, Action::insert(U'x'));
  EXPECT_FALSE(doc.should_reload());  // unsaved edits are never thrown away

  // The save writes and records the new time, so the file matches the document again.
  ASSERT_FALSE(doc.save());
  EXPECT_FALSE(doc.should_reload());
  std::filesystem::remove(path);
  EXPECT_TRUE(doc.should_reload());  // present then, absent now
}

// Another program changes init.lua while the document holds unsaved edits: a
// plain save leaves the file as that program left it, and only a save told to
// overwrite replaces it. What counts is the file's bytes, not its time.
TEST(DocumentFile, SaveLeavesAnOutsideChangeUnlessToldToOverwrite) {
  using Outside = std::function<void(const std::filesystem::path&, Document&)>;
  struct Case {
    std::string name;
    std::optional<std::string> at_open;  // none: no file
    Outside outside;
    std::error_code plain_save;        // empty: the plain save writes
    std::optional<std::string> after;  // the file after the plain save; none: no file
    DiskChange change;                 // what disk_change() saw before it
  };
  // Pushes a file's last-write time `seconds` forward from its current value.
  const auto later = [](const std::filesystem::path& p, int seconds) {
    std::filesystem::last_write_time(
        p, std::filesystem::last_write_time(p) + std::chrono::seconds(seconds));
  };
  const std::error_code changed = make_error_code(DocumentError::ChangedOnDisk);
  const Case cases[] = {
      {"rewritten", "old",
       [&](const std::filesystem::path& p, Document&) {
         write_file(p, "theirs");
         later(p, 5);
       },
       changed, "theirs", DiskChange::Changed},
      {"rewritten within the same last-write time", "old",
       [](const std::filesystem::path& p, Document& doc) {
         write_file(p, "new");
         // With the time set back to disk_mtime, only the bytes differ, and disk_change still
         // reports Changed.
         std::filesystem::last_write_time(p, *doc.disk_mtime);
       },
       changed, "new", DiskChange::Changed},
      {"created where there was none", std::nullopt,
       [](const std::filesystem::path& p, Document&) { write_file(p, "theirs"); }, changed,
       "theirs", DiskChange::Changed},
      {"deleted", "old",
       [](const std::filesystem::path& p, Document&) { std::filesystem::remove(p); },
       make_error_code(DocumentError::DeletedOnDisk), std::nullopt, DiskChange::Deleted},
      {"only touched",
       "old",
       [&](const std::filesystem::path& p, Document&) { later(p, 5); },
       {},
       "xold",
       DiskChange::None},
      {"rewritten with the same bytes",
       "old",
       [&](const std::filesystem::path& p, Document&) {
         write_file(p, "old");
         later(p, 5);
       },
       {},
       "xold",
       DiskChange::None},
      {"the document's own earlier save",
       "old",
       [&](const std::filesystem::path& p, Document& doc) {
         // The document writes "xold" itself; its own bytes on disk later count as no outside
         // change.
         ASSERT_FALSE(doc.save());
         later(p, 5);
       },
       {},
       "xold",
       DiskChange::None},
  };
  FontSystem fonts{FixedAdvance{}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    const std::filesystem::path path = dir.path() / "init.lua";
    if (c.at_open) write_file(path, *c.at_open);
    Document doc(fonts, 15, 22, path, "JetBrains Mono");
    // The 'x' makes the document dirty before the outside change, so a refused save has unsaved
    // edits to keep.
    doc.apply_action(fonts, Action::insert(U'x'));
    c.outside(path, doc);
    // Taken before saving, to check that no save touches the buffer.
    const std::string text = buffer_text(doc.edit_cursor());

    // disk_change is read first and must give the verdict that the following save acts on.
    EXPECT_EQ(doc.disk_change(), c.change);
    EXPECT_EQ(doc.save(), c.plain_save);
    EXPECT_EQ(std::filesystem::exists(path), c.after.has_value());
    if (c.after) {
      EXPECT_EQ(read_file(path), *c.after);
    }
    EXPECT_EQ(buffer_text(doc.edit_cursor()), text);
    // Cases whose plain save already wrote have nothing left to overwrite.
    if (!c.plain_save) continue;
    EXPECT_TRUE(doc.dirty);

    // Told to, the save replaces the changed file, and the next save no longer asks.
    ASSERT_FALSE(doc.save(OutsideChange::Overwrite));
    EXPECT_EQ(read_file(path), text);
    EXPECT_FALSE(doc.dirty);
    // After the overwrite, the written bytes are the new reference, so no change is seen.
    EXPECT_EQ(doc.disk_change(), DiskChange::None);
    doc.apply_action(fonts, Action::insert(U'y'));
    EXPECT_FALSE(doc.save());
    EXPECT_EQ(read_file(path), buffer_text(doc.edit_cursor()));
    // The 'y' makes the file differ from `text`, which shows the second plain save wrote instead
    // of being refused.
    EXPECT_NE(read_file(path), text);
  }
}

}  // namespace
}  // namespace tolvan

namespace tolvan {
namespace {

using testing::read_file;
using testing::ScratchDir;
using testing::write_file;

// A save onto a full small tmpfs must fail with ENOSPC, keep the old file byte for byte and leave
// no other file beside it; once room is freed, the save replaces the file and keeps its 0640 mode.
TEST(DocumentFile, SaveOnAFullDiskKeepsTheOldFileWhole) {
  ScratchDir dir;
  testing::SmallTmpfs disk(dir.path() / "disk", 64);
  // When the tmpfs cannot be mounted, the test is skipped rather than failed.
  if (!disk.mounted()) GTEST_SKIP() << disk.skip_reason();
  const std::filesystem::path path = dir.path() / "disk" / "init.lua";
  const std::string old_text = "return { cursor_blink = false }\n";
  write_file(path, old_text);
  // A mode set on purpose, so that keeping permissions across the replacement shows at the end.
  std::filesystem::permissions(path, std::filesystem::perms(0640));
  disk.fill();

  FontSystem fonts{FixedAdvance{}};
  Document doc(fonts, 15, 22, path, "JetBrains Mono");
  // The cursor goes to the start, so the dashes land before the old text.
  doc.edit_cursor().set_cursor(Cursor{0, 0});
  // Far more than the page the old file has: only a truncating write could
  // put any of it on the disk.
  doc.insert_text(fonts, std::string(16 * 1024, '-') + "\n");
  const std::error_code ec = doc.save();
  EXPECT_EQ(ec, std::make_error_code(std::errc::no_space_on_device)) << ec.message();
  // Both the error code and its message must be the ENOSPC ones.
  EXPECT_EQ(ec.message(), "No space left on device");
  EXPECT_EQ(read_file(path), old_text);
  EXPECT_TRUE(doc.dirty);
  // Nothing of the attempt is left beside it.
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path() / "disk"))
    names.push_back(entry.path().filename().string());
  // Sorted because directory_iterator gives no fixed order.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{".filler", "init.lua"}));

  // Room again: the save replaces the file whole and keeps its permissions.
  std::filesystem::remove(dir.path() / "disk" / ".filler");
  ASSERT_FALSE(doc.save());
  EXPECT_EQ(read_file(path), buffer_text(doc.edit_cursor()));
  EXPECT_EQ(std::filesystem::status(path).permissions(), std::filesystem::perms(0640));
}

// A FIFO, or a symlink to a device, at the path opens read-only and empty, and the path is left as
// it was.
TEST(DocumentFile, OnlyARegularFileIsReadOrSaved) {
  ScratchDir dir;
  FontSystem fonts{FixedAdvance{}};
  struct Case {
    const char* name;
    std::function<void(const std::filesystem::path&)> make;
  };
  const Case cases[] = {
      {"a FIFO", [](const std::filesystem::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }},
      {"a link to a device",
       [](const std::filesystem::path& p) { std::filesystem::create_symlink("/dev/zero", p); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::filesystem::path path = dir.path() / "init.lua";
    // One ScratchDir serves every case, so the previous case's entry is removed first; on the
    // first case nothing exists and remove just returns false.
    std::filesystem::remove(path);
    c.make(path);
    // Opening must not block on the FIFO nor read the device without end.
    Document doc(fonts, 15, 22, path, "JetBrains Mono");
    EXPECT_TRUE(doc.read_only());
    EXPECT_EQ(buffer_text(doc.edit_cursor()), "");
    // symlink_status does not follow the link, so this checks that the path itself is still the
    // FIFO or the link.
    const auto type = std::filesystem::symlink_status(path).type();
    EXPECT_TRUE(type == std::filesystem::file_type::fifo ||
                type == std::filesystem::file_type::symlink);
  }
}

}  // namespace
}  // namespace tolvan
