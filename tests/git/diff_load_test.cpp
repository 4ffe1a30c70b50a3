// One file's diff as the diff pane shows it: untracked files read from disk as
// added lines (only regular, small, valid UTF-8 files; a big one says how big),
// tracked ones from real git, long lines and big diffs cut with a note, and a git
// that hangs or fails turned into the one line the pane shows instead.
#include "git/diff_load.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "event_loop.h"
#include "git/jobs.h"
#include "support/files.h"
#include "support/scoped_env.h"
#include "support/scratch_repo.h"
#include "support/stub_git.h"

namespace tolvan {
namespace {

using testing::ScopedEnv;
using testing::ScratchDir;
using testing::ScratchRepo;

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

std::string repeat(std::string_view piece, std::size_t n) {
  std::string out;
  out.reserve(piece.size() * n);
  for (std::size_t i = 0; i < n; ++i) out += piece;
  return out;
}

TEST(AddedLines, PrefixesEveryLineAndDropsCarriageReturnsBeforeLineEnds) {
  struct Case {
    std::string text;
    std::string shown;
  };
  const Case cases[] = {
      {"a\r\nb\n", "+a\n+b"},
      {"", ""},
      {"a", "+a"},
      {"\n", "+"},
      {"a\n\nb", "+a\n+\n+b"},
      // A lone carriage return ends a line too, as the pane draws it: every
      // line drawn is an added one.
      {"a\rb\r", "+a\n+b"},
      {"a\r\rb", "+a\n+\n+b"},
      {"x\r\n\r\n", "+x\n+"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.text));
    EXPECT_EQ(added_lines(c.text), c.shown);
  }
}

// What an untracked file's reader gives for each kind of file; a FIFO with no
// writer must not block, and a file over the limit is not read but measured.
TEST(ReadUntrackedText, OnlyRegularSmallValidUtf8FilesAreRead) {
  ScratchDir dir;
  const std::filesystem::path d = dir.path();
  const std::size_t limit = kMaxUntrackedDiffBytes;
  testing::write_file(d / "plain.txt", "h\xc3\xa9llo\n");
  testing::write_file(d / "bad.txt", "ok\xff\xfe\n");
  testing::write_file(d / "empty.txt", "");
  testing::write_file(d / "limit.txt", std::string(limit, 'x'));
  testing::write_file(d / "large.txt", std::string(limit + 1, 'x'));
  std::filesystem::create_symlink("plain.txt", d / "link");
  std::filesystem::create_symlink("large.txt", d / "link_to_large");
  ASSERT_EQ(::mkfifo((d / "fifo").c_str(), 0600), 0);
  std::filesystem::create_directory(d / "folder");

  struct Case {
    const char* name;
    std::optional<std::string> text;
    std::optional<std::uint64_t> too_large;
  };
  const Case cases[] = {
      {"plain.txt", "h\xc3\xa9llo\n", std::nullopt},
      {"empty.txt", "", std::nullopt},
      {"limit.txt", std::string(limit, 'x'), std::nullopt},
      {"large.txt", std::nullopt, limit + 1},
      {"bad.txt", std::nullopt, std::nullopt},
      {"link", std::nullopt, std::nullopt},
      {"link_to_large", std::nullopt, std::nullopt},  // a link is not the file
      {"fifo", std::nullopt, std::nullopt},
      {"folder", std::nullopt, std::nullopt},
      {"missing.txt", std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const UntrackedText got = read_untracked_text(d / c.name);
    ASSERT_EQ(got.text.has_value(), c.text.has_value());
    if (got.text) {
      EXPECT_TRUE(*got.text == *c.text) << got.text->size() << " bytes";
    }
    EXPECT_EQ(got.too_large, c.too_large);
  }
}

// The size a user reads in the message is the one a file manager shows: decimal
// megabytes, rounded to the nearest.
TEST(TooLargeMessage, SaysTheSizeInWholeMegabytes) {
  struct Case {
    std::uint64_t bytes;
    const char* message;
  };
  const Case cases[] = {
      {kMaxUntrackedDiffBytes + 1, "file too large to show (8 MB)"},
      {9'499'999, "file too large to show (9 MB)"},
      {9'500'000, "file too large to show (10 MB)"},
      {270'000'000, "file too large to show (270 MB)"},
      {271'000'000 + 1'048'576, "file too large to show (272 MB)"},
      {5'000'000'000'000, "file too large to show (5000000 MB)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(too_large_message(c.bytes), c.message);
  }
}

TEST(DiffPaneText, CutsLongLinesAtTheirCharactersAndSaysSo) {
  const std::string note(kLineCutNote);
  const std::string a4096 = repeat("a", kMaxDiffLineChars);
  const std::string e4096 = repeat("\xc3\xa9", kMaxDiffLineChars);  // two bytes a character
  struct Case {
    const char* name;
    std::string diff;
    bool cut;
    std::string shown;
  };
  const Case cases[] = {
      {"short lines stay", "+a\n-b\n", false, "+a\n-b\n"},
      {"exactly the limit", a4096 + "\n", false, a4096 + "\n"},
      {"one over, last line without a feed", a4096 + "b", false, a4096 + "\n" + note},
      {"one over, then more lines", "x\n" + a4096 + "bc\ny\n", false,
       "x\n" + a4096 + "\n" + note + "\ny\n"},
      {"characters, not bytes", e4096 + "\xc3\xa9\n", false, e4096 + "\n" + note + "\n"},
      {"multi-byte within the limit", e4096 + "\n", false, e4096 + "\n"},
      // A file with old Mac line ends: each line is counted on its own.
      {"lines ended by lone carriage returns", repeat("+ab\r", 3000), false, repeat("+ab\r", 3000)},
      {"a long line keeps its lone carriage return", a4096 + "b\rc\n", false,
       a4096 + "\n" + note + "\rc\n"},
      {"a long line keeps its CR LF", a4096 + "b\r\nc", false, a4096 + "\n" + note + "\r\nc"},
      {"diff cut after a line end", "+a\n", true, "+a\n" + std::string(kDiffCutNote)},
      {"diff cut inside one long line", a4096 + "zz", true,
       a4096 + "\n" + note + "\n" + std::string(kDiffCutNote)},
      {"empty", "", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(diff_pane_text(c.diff, c.cut), c.shown);
  }
}

DiffRequest request_for(const ScratchRepo& repo, std::string path, bool staged,
                        bool untracked = false, std::string original_path = {}) {
  DiffRequest r;
  r.folder = repo.path();
  r.path = std::move(path);
  r.original_path = std::move(original_path);
  r.staged = staged;
  r.untracked = untracked;
  r.sequence = 1;
  return r;
}

TEST(LoadDiff, ShowsEachKindOfChangeOrSaysWhyNot) {
  ScratchRepo repo;
  repo.commit_file("edited.txt", "one\n", "base");
  repo.commit_file("old_name.txt", "moved content\nover a few lines\nso it reads as a move\n",
                   "base");
  repo.commit_file("conflict.txt", "base\n", "base");
  // A conflict: two branches change the same line.
  repo.git({"checkout", "-q", "-b", "other"});
  repo.commit_file("conflict.txt", "theirs\n", "theirs");
  repo.git({"checkout", "-q", "main"});
  repo.commit_file("conflict.txt", "ours\n", "ours");
  EXPECT_NE(repo.try_git({"merge", "-q", "other"}).exit_code, 0);
  repo.write("edited.txt", "two\n");
  repo.git({"mv", "old_name.txt", "new_name.txt"});
  repo.write("new.txt", "a\r\nb\n");
  repo.write("broken.txt", "caf\xe9\n");  // Latin-1, not UTF-8
  std::filesystem::create_symlink("edited.txt", repo.sub("link"));
  // 270 MB on disk without writing them: only its size is looked at.
  std::ofstream(repo.sub("huge.bin")).close();
  std::filesystem::resize_file(repo.sub("huge.bin"), 270'000'000);

  struct Case {
    const char* name;
    DiffRequest request;
    std::vector<std::string> contains;  // empty: no text
    std::string message;
  };
  const Case cases[] = {
      {"edited", request_for(repo, "edited.txt", false), {"-one", "+two", "--- a/edited.txt"}, ""},
      {"staged rename",
       request_for(repo, "new_name.txt", true, false, "old_name.txt"),
       {"rename from old_name.txt\nrename to new_name.txt\n"},
       ""},
      {"conflict", request_for(repo, "conflict.txt", false), {"<<<<<<<", "ours", "theirs"}, ""},
      {"untracked", request_for(repo, "new.txt", false, true), {"+a\n+b"}, ""},
      {"untracked, not UTF-8", request_for(repo, "broken.txt", false, true), {}, ""},
      {"untracked, deleted since", request_for(repo, "gone.txt", false, true), {}, ""},
      {"untracked link", request_for(repo, "link", false, true), {}, ""},
      {"a path git does not know", request_for(repo, "nowhere.txt", false), {}, ""},
      {"untracked, too large",
       request_for(repo, "huge.bin", false, true),
       {},
       "file too large to show (270 MB)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const DiffOutcome got = load_diff(c.request);
    for (const std::string& piece : c.contains) {
      EXPECT_NE(got.text.find(piece), std::string::npos) << got.text;
    }
    if (c.contains.empty()) {
      EXPECT_EQ(got.text, "");
    }
    EXPECT_EQ(got.message, c.message);
    EXPECT_FALSE(got.timed_out);
  }
  EXPECT_EQ(load_diff(request_for(repo, "new.txt", false, true)).text, "+a\n+b");
}

// The pane shows git's own diff: a user's external diff tool never runs (it may
// open windows or wait for input), for staged and unstaged changes alike.
TEST(LoadDiff, NeverRunsAConfiguredExternalDiffTool) {
  ScratchRepo repo;
  repo.commit_file("f", "one\n", "one");
  repo.commit_file("g", "one\n", "one");
  repo.write("f", "two\n");
  repo.write("g", "two\n");
  repo.git({"add", "g"});
  const std::string marker = repo.sub("ext-diff-ran");
  repo.git({"config", "diff.external", "touch " + marker});
  const DiffOutcome unstaged = load_diff(request_for(repo, "f", false));
  EXPECT_NE(unstaged.text.find("-one\n+two"), std::string::npos) << unstaged.text;
  const DiffOutcome staged = load_diff(request_for(repo, "g", true));
  EXPECT_NE(staged.text.find("-one\n+two"), std::string::npos) << staged.text;
  EXPECT_EQ(load_diff(request_for(repo, "f", true)).text, "");
  EXPECT_FALSE(std::filesystem::exists(marker));
}

// git's diff of big files: a staged 50 MB file of one line and a long-lined
// tracked file are cut to what the pane draws, with notes.
TEST(LoadDiff, BigDiffsAreCutAtTheReadLimitAndLongLinesAtTheirLimit) {
  ScratchRepo repo;
  repo.commit_file("wide.txt", "short\n", "base");
  repo.write("big.txt", std::string(50u * 1024 * 1024, 'a'));
  repo.git({"add", "big.txt"});
  repo.write("wide.txt", "short\n" + std::string(300000, 'w') + "\n");

  const DiffOutcome big = load_diff(request_for(repo, "big.txt", true));
  EXPECT_LT(big.text.size(), 64u * 1024) << "only the drawn part of the one line is kept";
  EXPECT_NE(big.text.find("+++ b/big.txt\n"), std::string::npos);
  EXPECT_NE(big.text.find("+" + std::string(kMaxDiffLineChars - 1, 'a') + "\n" +
                          std::string(kLineCutNote) + "\n" + std::string(kDiffCutNote)),
            std::string::npos)
      << big.text.substr(big.text.size() - std::min<std::size_t>(big.text.size(), 200));

  const DiffOutcome wide = load_diff(request_for(repo, "wide.txt", false));
  EXPECT_NE(wide.text.find("+" + std::string(kMaxDiffLineChars - 1, 'w') + "\n" +
                           std::string(kLineCutNote) + "\n"),
            std::string::npos);
  EXPECT_EQ(wide.text.find(kDiffCutNote), std::string::npos);
  EXPECT_LT(wide.text.size(), 8u * 1024);
}

// A git that never answers is killed at the limit and the pane says so; a git
// that fails gives its own reason instead of an empty, clean-looking pane.
TEST(LoadDiff, AHungOrFailingGitGivesTheLineThePaneShows) {
  ScratchRepo repo;
  repo.commit_file("f", "a\n", "base");
  repo.write("f", "b\n");
  {
    ScratchDir bin;
    ScopedEnv path("PATH", testing::path_with_first(testing::make_hanging_git(bin, {"diff"})));
    const auto start = std::chrono::steady_clock::now();
    const DiffOutcome hung =
        load_diff(request_for(repo, "f", false), std::chrono::milliseconds(300));
    EXPECT_LT(seconds_since(start), 3.0);
    EXPECT_TRUE(hung.timed_out);
    EXPECT_EQ(hung.message, "git took too long");
    EXPECT_EQ(hung.text, "");
  }
  std::ofstream(repo.sub(".git/index"), std::ios::binary | std::ios::trunc) << "DIRC";
  const DiffOutcome failed = load_diff(request_for(repo, "f", false));
  EXPECT_FALSE(failed.timed_out);
  EXPECT_EQ(failed.text, "");
  EXPECT_EQ(failed.message.rfind("fatal: ", 0), 0u) << failed.message;
  {
    ScratchDir empty;
    ScopedEnv path("PATH", empty.path());
    EXPECT_EQ(load_diff(request_for(repo, "f", false)).message, "git not found");
  }
}

// The worker answers with the request it was given, so the window can match the
// result to what it asked for.
TEST(DiffJob, PostsTheRequestWithItsOutcome) {
  ScratchRepo repo;
  repo.commit_file("f", "a\n", "base");
  repo.write("f", "b\n");
  testing::TestLoop loop;
  DiffRequest request = request_for(repo, "f", false);
  request.sequence = 42;
  spawn_diff_job(loop.sink(), request);
  const std::deque<GitEvent> events = loop.wait_for(1);
  ASSERT_EQ(events.size(), 1u);
  const auto* loaded = std::get_if<GitEvent::DiffLoaded>(&events.front().value);
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->request, request);
  EXPECT_NE(loaded->outcome.text.find("+b"), std::string::npos) << loaded->outcome.text;
}

}  // namespace
}  // namespace tolvan
