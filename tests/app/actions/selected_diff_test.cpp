// The diff pane's text: untracked files read from disk as added lines (only
// regular, small, valid UTF-8 files), tracked ones from real git, and the key that
// keeps a press on the focused row from running git again.
#include "app/actions/selected_diff.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "app/input/job_results.h"
#include "app/window_harness.h"
#include "git/refresh.h"

namespace tolvan {
namespace {

using testing::ScratchDir;
using testing::ScratchRepo;
using testing::WindowHarness;

TEST(AddedLines, PrefixesEveryLineAndDropsCarriageReturnsBeforeLineEnds) {
  struct Case {
    std::string text;
    std::string shown;
  };
  const Case cases[] = {
      {"a\r\nb\n", "+a\n+b"}, {"", ""}, {"a", "+a"}, {"\n", "+"}, {"a\n\nb", "+a\n+\n+b"},
      {"a\rb\r", "+a\rb\r"},  // a carriage return not before a line feed is text
      {"x\r\n\r\n", "+x\n+"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.text));
    EXPECT_EQ(added_lines(c.text), c.shown);
  }
}

void write_bytes(const std::filesystem::path& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary) << bytes;
}

// What an untracked file's reader gives for each kind of file; a FIFO with no
// writer must not block the window, and a file over the limit is not shown at all.
TEST(ReadUntrackedText, OnlyRegularSmallValidUtf8FilesAreRead) {
  ScratchDir dir;
  const std::filesystem::path d = dir.path();
  const std::size_t limit = kMaxUntrackedDiffBytes;
  write_bytes(d / "plain.txt", "h\xc3\xa9llo\n");
  write_bytes(d / "bad.txt", "ok\xff\xfe\n");
  write_bytes(d / "empty.txt", "");
  write_bytes(d / "limit.txt", std::string(limit, 'x'));
  write_bytes(d / "large.txt", std::string(limit + 1, 'x'));
  std::filesystem::create_symlink("plain.txt", d / "link");
  ASSERT_EQ(::mkfifo((d / "fifo").c_str(), 0600), 0);
  std::filesystem::create_directory(d / "folder");

  struct Case {
    const char* name;
    std::optional<std::string> text;
  };
  const Case cases[] = {
      {"plain.txt", "h\xc3\xa9llo\n"},
      {"empty.txt", ""},
      {"limit.txt", std::string(limit, 'x')},
      {"large.txt", std::nullopt},
      {"bad.txt", std::nullopt},
      {"link", std::nullopt},
      {"fifo", std::nullopt},
      {"folder", std::nullopt},
      {"missing.txt", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<std::string> got = read_untracked_text(d / c.name);
    ASSERT_EQ(got.has_value(), c.text.has_value());
    if (got) {
      EXPECT_TRUE(*got == *c.text) << got->size() << " bytes";
    }
  }
}

// Real git answering, counted, so a test can see when the diff is fetched again.
class CountingGit final : public SyncGit {
 public:
  ProcessGit real;
  std::vector<std::pair<std::string, bool>> asked;
  TopLevel toplevel(std::string_view folder) override { return real.toplevel(folder); }
  DiffText diff(std::string_view folder, std::string_view path, bool cached) override {
    asked.emplace_back(std::string(path), cached);
    return real.diff(folder, path, cached);
  }
};

std::vector<StatusEntry> status_of(const ScratchRepo& repo) {
  const GitResult r = query_status(repo.path());
  EXPECT_TRUE(r.ok);
  return parse_status(r.output);
}

// A view on `repo` with its current status and the given selection.
struct DiffFixture {
  WindowHarness h;
  CountingGit git;
  explicit DiffFixture(const ScratchRepo& repo) {
    h.w.ports.git = &git;
    h.add_tabs({repo.path()});
    h.w.view.status = status_of(repo);
  }
  void select(const std::string& path, bool staged) {
    h.w.view.file_selection = FileSelection{{path}, path, 0, staged};
    load_selected_diff(h.w);
  }
};

TEST(LoadSelectedDiff, ShowsTheFocusedFilesDiffForEachKindOfChange) {
  ScratchRepo repo;
  repo.commit_file("edited.txt", "one\n", "base");
  repo.commit_file("old_name.txt", "moved content\n", "base");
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
  repo.write("gone.txt", "soon deleted\n");
  std::filesystem::create_symlink("edited.txt", repo.sub("link"));

  DiffFixture f(repo);
  // Deleted after the refresh that listed it, before it is pressed.
  std::filesystem::remove(repo.sub("gone.txt"));

  struct Case {
    const char* path;
    bool staged;
    std::vector<std::string> contains;  // empty: the pane is empty
    bool asks_git;
  };
  const Case cases[] = {
      {"edited.txt", false, {"-one", "+two", "--- a/edited.txt"}, true},
      {"new_name.txt", true, {"+++ b/new_name.txt", "+moved content"}, true},
      {"conflict.txt", false, {"<<<<<<<", "ours", "theirs"}, true},
      {"new.txt", false, {"+a\n+b"}, false},
      {"broken.txt", false, {}, false},
      {"gone.txt", false, {}, false},
      {"link", false, {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    f.git.asked.clear();
    f.h.w.view.diff_scroll = 40;
    f.select(c.path, c.staged);
    for (const std::string& piece : c.contains) {
      EXPECT_NE(f.h.w.view.diff_text.find(piece), std::string::npos) << f.h.w.view.diff_text;
    }
    if (c.contains.empty()) {
      EXPECT_EQ(f.h.w.view.diff_text, "");
    }
    if (c.path == std::string("new.txt")) {
      EXPECT_EQ(f.h.w.view.diff_text, "+a\n+b");
    }
    EXPECT_EQ(f.git.asked.size(), c.asks_git ? 1u : 0u);
    EXPECT_EQ(f.h.w.view.diff_key, (DiffKey{c.staged, c.path}));
    EXPECT_EQ(f.h.w.view.diff_scroll, 0);
  }
}

TEST(LoadSelectedDiff, FetchesAgainOnlyWhenTheFocusOrItsListChangesOrTheKeyIsCleared) {
  ScratchRepo repo;
  repo.commit_file("a.txt", "a\n", "base");
  repo.commit_file("b.txt", "b\n", "base");
  repo.write("a.txt", "a2\n");
  repo.write("b.txt", "b2\n");
  repo.git({"add", "b.txt"});
  repo.write("b.txt", "b3\n");
  DiffFixture f(repo);

  f.select("a.txt", false);
  f.h.w.view.diff_scroll = 30;
  load_selected_diff(f.h.w);  // same key: kept, not fetched, not scrolled back
  EXPECT_EQ(f.git.asked.size(), 1u);
  EXPECT_EQ(f.h.w.view.diff_scroll, 30);

  f.select("b.txt", false);
  EXPECT_NE(f.h.w.view.diff_text.find("+b3"), std::string::npos);
  f.select("b.txt", true);  // the same path in the other list is another diff
  EXPECT_NE(f.h.w.view.diff_text.find("+b2"), std::string::npos);
  f.h.w.view.diff_key.reset();
  load_selected_diff(f.h.w);
  using Asked = std::vector<std::pair<std::string, bool>>;
  EXPECT_EQ(f.git.asked,
            (Asked{{"a.txt", false}, {"b.txt", false}, {"b.txt", true}, {"b.txt", true}}));
}

TEST(LoadSelectedDiff, WithoutASelectionNothingChanges) {
  WindowHarness h;
  h.add_tabs({"/r/a"});
  h.w.view.diff_text = "kept";
  h.w.view.diff_key = DiffKey{false, "x"};
  load_selected_diff(h.w);
  EXPECT_EQ(h.w.view.diff_text, "kept");
  EXPECT_EQ(h.w.view.diff_key, (DiffKey{false, "x"}));
}

}  // namespace
}  // namespace tolvan

namespace tolvan {
namespace {

std::string repeat(std::string_view piece, std::size_t n) {
  std::string out;
  out.reserve(piece.size() * n);
  for (std::size_t i = 0; i < n; ++i) out += piece;
  return out;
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

// git's diff of big files, through the real git the window uses: a staged 50 MB
// file of one line (which once ended the program) and a long-lined tracked file.
TEST(LoadSelectedDiff, BigDiffsAreCutAtTheReadLimitAndLongLinesAtTheirLimit) {
  ScratchRepo repo;
  repo.commit_file("wide.txt", "short\n", "base");
  repo.write("big.txt", std::string(50u * 1024 * 1024, 'a'));
  repo.git({"add", "big.txt"});
  repo.write("wide.txt", "short\n" + std::string(300000, 'w') + "\n");
  std::string lines;
  while (lines.size() < kMaxUntrackedDiffBytes + 4096) lines += "0123456789\n";
  repo.write("untracked.txt", lines);
  DiffFixture f(repo);

  const auto start = std::chrono::steady_clock::now();
  f.select("big.txt", true);
  const double took =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const std::string& big = f.h.w.view.diff_text;
  EXPECT_LT(big.size(), 64u * 1024) << "only the drawn part of the one line is kept";
  EXPECT_NE(big.find("+++ b/big.txt\n"), std::string::npos);
  EXPECT_NE(big.find("+" + std::string(kMaxDiffLineChars - 1, 'a') + "\n" +
                     std::string(kLineCutNote) + "\n" + std::string(kDiffCutNote)),
            std::string::npos)
      << big.substr(big.size() - std::min<std::size_t>(big.size(), 200));
  EXPECT_LT(took, 5.0);

  f.select("wide.txt", false);
  const std::string& wide = f.h.w.view.diff_text;
  EXPECT_NE(wide.find("+" + std::string(kMaxDiffLineChars - 1, 'w') + "\n" +
                      std::string(kLineCutNote) + "\n"),
            std::string::npos);
  EXPECT_EQ(wide.find(kDiffCutNote), std::string::npos);
  EXPECT_LT(wide.size(), 8u * 1024);

  f.select("untracked.txt", false);
  // An untracked file over the limit is not shown at all: there is no diff to cut.
  EXPECT_EQ(f.h.w.view.diff_text, "");
}

// A diff that git does not finish in time: the pane stays empty, the window says
// so, and the refresh that follows does not run it again.
class SlowGit final : public SyncGit {
 public:
  int diffs = 0;
  TopLevel toplevel(std::string_view) override { return {}; }
  DiffText diff(std::string_view, std::string_view, bool) override {
    ++diffs;
    return {{}, false, true};
  }
};

TEST(LoadSelectedDiff, ADiffPastItsTimeLimitSaysGitTookTooLong) {
  WindowHarness h;
  SlowGit git;
  h.w.ports.git = &git;
  h.add_tabs({"/r/a"});
  h.w.view.status = {StatusEntry{"f", U'M', U' '}};
  h.w.view.file_selection = FileSelection{{"f"}, "f", 0, true};
  load_selected_diff(h.w);
  EXPECT_EQ(h.w.status_message, "git took too long");
  EXPECT_TRUE(h.w.view.diff_text.empty());
  EXPECT_EQ(git.diffs, 1);
  RepoSnapshot same;
  same.status = h.w.view.status;
  apply_job_result(h.w, GitEvent{GitEvent::RepoLoaded{"/r/a", std::move(same), 1}});
  EXPECT_EQ(git.diffs, 1) << "a refresh does not stall the window again";
}

}  // namespace
}  // namespace tolvan
