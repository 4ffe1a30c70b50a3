/*
 * Checks the git output parsers two ways: by feeding them fixed text with an exact expected
 * result, and by running real git in a ScratchRepo and parsing what it actually prints. The
 * fixed-text cases cover status records, log records, the line, word and submodule collectors,
 * branch lists, ahead/behind counts and optional names. The real-git cases cover awkward file
 * names, renames, conflicts, a detached HEAD, a branch and a tag with the same name, and
 * submodules. Parameterized suites pair a case name with its input and expected value. The PrintTo
 * overloads make gtest print a case by its name, and a StatusEntry compactly.
 */
#include "git/parsers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>

#include "git/refresh.h"
#include "support/scratch_repo.h"

namespace tolvan {

// Prints an entry as its two status letters and its quoted path, plus the source path when one is
// set. Casting the char32_t letters to char is enough for the one-byte letters these tests use.
void PrintTo(const StatusEntry& e, std::ostream* os) {
  *os << "{" << static_cast<char>(e.x) << static_cast<char>(e.y) << " '" << e.path << "'";
  if (!e.original_path.empty()) *os << " from '" << e.original_path << "'";
  *os << "}";
}

namespace {

using testing::ScratchRepo;

// Sorts by path only, so real git's listing order does not matter. std::sort is not stable, so
// entries that share a path would come out in no fixed order.
std::vector<StatusEntry> sorted(std::vector<StatusEntry> v) {
  std::sort(v.begin(), v.end(), [](const auto& a, const auto& b) { return a.path < b.path; });
  return v;
}

// Runs the real status query in the repository, expects it to succeed, and returns its parsed
// entries sorted like every StatusCase's expected list.
std::vector<StatusEntry> real_status(const ScratchRepo& repo) {
  const GitResult r = query_status(repo.path());
  EXPECT_TRUE(r.ok);
  return sorted(parse_status(r.output));
}

// File names that the line-based porcelain form quotes, escapes or splits.
const std::vector<std::string> kAwkwardNames = {"with space",
                                                "dq\"uote",
                                                "back\\slash",
                                                "\xC3\xBCnic\xC3\xB6"
                                                "de",
                                                "a -> b",
                                                "-leading",
                                                "line\nfeed",
                                                " padded ",
                                                "tab\there"};

// setup changes a fresh repository, and expected must already be sorted by path, because
// real_status sorts what it returns.
struct StatusCase {
  const char* name;
  std::function<void(const ScratchRepo&)> setup;
  std::vector<StatusEntry> expected;  // sorted by path
};

// Shown as its name only; the setup lambda and the expected entries have no printer.
void PrintTo(const StatusCase& c, std::ostream* os) { *os << c.name; }

class ParseStatusOfRealGit : public ::testing::TestWithParam<StatusCase> {};

// Every case gets its own new repository, so no state carries from one case to the next.
TEST_P(ParseStatusOfRealGit, EntriesAreExact) {
  ScratchRepo repo;
  GetParam().setup(repo);
  EXPECT_EQ(real_status(repo), GetParam().expected);
}

// Expected entries for every awkward name with the same two letters. They are sorted the same way
// real_status sorts its output, so the two lists line up.
std::vector<StatusEntry> awkward(char32_t x, char32_t y) {
  std::vector<StatusEntry> out;
  for (const auto& n : kAwkwardNames) out.push_back({n, x, y});
  return sorted(out);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ParseStatusOfRealGit,
    ::testing::Values(StatusCase{"untracked_awkward_names",
                                 [](const ScratchRepo& r) {
                                   for (const auto& n : kAwkwardNames) r.write(n, "x");
                                 },
                                 awkward(U'?', U'?')},
                      StatusCase{"staged_awkward_names",
                                 [](const ScratchRepo& r) {
                                   for (const auto& n : kAwkwardNames) r.write(n, "x");
                                   // Staging everything gives letter A in the index column and a
                                   // blank in the work-tree column for every name.
                                   r.git({"add", "-A"});
                                 },
                                 awkward(U'A', U' ')},
                      StatusCase{"untracked_folder_lists_each_file",
                                 [](const ScratchRepo& r) {
                                   // The expected result lists each file inside the untracked
                                   // folder, including the nested one, rather than the folder as
                                   // one entry.
                                   r.write("dir/a", "1");
                                   r.write("dir/sub/b", "2");
                                 },
                                 {{"dir/a", U'?', U'?'}, {"dir/sub/b", U'?', U'?'}}},
                      StatusCase{"rename_gives_new_path_and_keeps_old",
                                 [](const ScratchRepo& r) {
                                   // The old name contains " -> ", which a line-based format would
                                   // confuse with its rename arrow. The expected entry keeps the
                                   // name whole as the source path.
                                   r.commit_file("old -> name", "content\n", "add");
                                   r.git({"mv", "old -> name", "new name"});
                                   // An untracked file sorted after the rename means one more
                                   // record follows it. The expected list shows that the rename's
                                   // second path is read as its source, not as a record of its
                                   // own.
                                   r.write("z", "after");
                                 },
                                 {{"new name", U'R', U' ', "old -> name"}, {"z", U'?', U'?'}}},
                      // An intent-to-add file that matches a deleted one is a work-tree rename.
                      StatusCase{"worktree_rename_keeps_old_path",
                                 [](const ScratchRepo& r) {
                                   r.commit_file("a", "hello world content here\nline2\nline3\n",
                                                 "add");
                                   r.git({"mv", "a", "b"});
                                   // After the reset, neither path is in the index. Intent-to-add
                                   // then puts b back as an empty entry, which git pairs with the
                                   // deleted a as a work-tree rename (letters " R").
                                   r.git({"reset", "-q", "--", "a", "b"});
                                   r.git({"add", "-N", "b"});
                                   r.write("z", "after");
                                 },
                                 {{"b", U' ', U'R', "a"}, {"z", U'?', U'?'}}},
                      StatusCase{"modified_both",
                                 [](const ScratchRepo& r) {
                                   r.commit_file("f", "1\n", "add");
                                   r.write("f", "2\n");
                                   r.git({"add", "f"});
                                   // Three versions: committed "1", staged "2" and "3" in the work
                                   // tree, so both columns read M.
                                   r.write("f", "3\n");
                                 },
                                 {{"f", U'M', U'M'}}},
                      StatusCase{"conflict",
                                 [](const ScratchRepo& r) {
                                   r.commit_file("c", "base\n", "base");
                                   r.git({"checkout", "-q", "-b", "other"});
                                   r.commit_file("c", "other\n", "other");
                                   r.git({"checkout", "-q", "main"});
                                   r.commit_file("c", "main\n", "main");
                                   // try_git because the merge stops on the conflict with a
                                   // nonzero exit. Changes to c on both sides give the
                                   // both-modified record UU.
                                   r.try_git({"merge", "-q", "other"});
                                 },
                                 {{"c", U'U', U'U'}}}),
    [](const auto& info) { return std::string(info.param.name); });

struct StatusTextCase {
  const char* name;
  std::string text;
  std::vector<StatusEntry> expected;
};

// Named like the other cases, since the raw text may hold NULs and bytes that print badly.
void PrintTo(const StatusTextCase& c, std::ostream* os) { *os << c.name; }

class ParseStatusText : public ::testing::TestWithParam<StatusTextCase> {};

// No sorting here: the parser's output must match the expected list in the order the records
// appear in the text.
TEST_P(ParseStatusText, Records) { EXPECT_EQ(parse_status(GetParam().text), GetParam().expected); }

using namespace std::string_literals;

// The cases state the parser's rules. A record shorter than the two letters, a space and a path is
// skipped, and parsing goes on after its NUL. A copy record, like a rename, takes the next
// NUL-ended field as its source. Quotes in a path are kept as they stand. A record whose letters
// are not single bytes is skipped whole, and the next record is still read.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParseStatusText,
    ::testing::Values(StatusTextCase{"empty", "", {}},
                      StatusTextCase{"short_record_skipped", "?? \0 M a\0"s, {{"a", U' ', U'M'}}},
                      StatusTextCase{"copy_keeps_source",
                                     "C  new\0old\0 D gone\0"s,
                                     {{"new", U'C', U' ', "old"}, {"gone", U' ', U'D'}}},
                      StatusTextCase{"quotes_kept", "?? \"q\"\0"s, {{"\"q\"", U'?', U'?'}}},
                      // A letter that is not one byte cannot start a path at the fourth byte.
                      StatusTextCase{
                          "multibyte_letter_skipped", "\xC3\xA9M x\0?? y\0"s, {{"y", U'?', U'?'}}}),
    [](const auto& info) { return std::string(info.param.name); });

// expected is a whole CommitEntry, compared with == to what parse_log_record returns for one line.
struct LogCase {
  const char* name;
  std::string line;
  CommitEntry expected;
};

void PrintTo(const LogCase& c, std::ostream* os) { *os << c.name; }

class ParseLogRecord : public ::testing::TestWithParam<LogCase> {};

// Feeds one record, with fields split by the 0x1f separator, and compares every field of the
// parsed entry.
TEST_P(ParseLogRecord, Fields) {
  EXPECT_EQ(parse_log_record(GetParam().line), GetParam().expected);
}

// The fields run hash, author, date, subject, decoration, parents; later fields are ignored, and
// any that are absent are left empty. The subject keeps its blanks. "HEAD -> x" sets is_head and
// gives x; a bare HEAD sets is_head and adds no ref. "tag: " prefixes are stripped, even when
// repeated, and the name is also put in the last list. Empty items are dropped. "origin/HEAD ->
// origin/main" gives origin/main, and "HEADS-UP" is an ordinary ref. Parents are split into words.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParseLogRecord,
    ::testing::Values(LogCase{"hash_only", "abc1234", {"abc1234", "", "", "", {}, {}, false}},
                      LogCase{"full",
                              "abc\x1f"
                              "Ann\x1f"
                              "2 days ago\x1f"
                              " subj \x1f"
                              "HEAD -> main, origin/main, tag: v1\x1f"
                              "p1 p2",
                              {"abc",
                               "Ann",
                               "2 days ago",
                               " subj ",
                               {"main", "origin/main", "v1"},
                               {"p1", "p2"},
                               true,
                               {"v1"}}},
                      // A tag of a branch's name is told apart from the branch.
                      LogCase{"branch_and_tag_of_one_name",
                              "h\x1f\x1f\x1f\x1ftag: release, release\x1f",
                              {"h", "", "", "", {"release", "release"}, {}, false, {"release"}}},
                      LogCase{"detached_head",
                              "h\x1f"
                              "a\x1f"
                              "d\x1f"
                              "s\x1f"
                              "HEAD\x1f",
                              {"h", "a", "d", "s", {}, {}, true}},
                      LogCase{"remote_head_kept_whole",
                              "h\x1f\x1f\x1f\x1f"
                              "origin/HEAD -> origin/main, origin/HEAD\x1f"
                              "p",
                              {"h", "", "", "", {"origin/main", "origin/HEAD"}, {"p"}, false}},
                      LogCase{"not_head_prefix",
                              "h\x1f\x1f\x1f\x1f"
                              "HEADS-UP\x1f",
                              {"h", "", "", "", {"HEADS-UP"}, {}, false}},
                      LogCase{"empty_fields_and_extra",
                              "h\x1f\x1f\x1f\x1f\x1f\x1f"
                              "extra",
                              {"h", "", "", "", {}, {}, false}},
                      LogCase{"tag_prefix_repeated",
                              "h\x1f\x1f\x1f\x1f"
                              "tag: tag: x, , HEAD\x1f",
                              {"h", "", "", "", {"x"}, {}, true, {"x"}}}),
    [](const auto& info) { return std::string(info.param.name); });

// An empty line still counts as an entry, so the text gives three. The CRLF ending adds no fourth,
// and empty input gives none.
TEST(ParseLog, EveryLineIsOneEntry) {
  EXPECT_EQ(parse_log("a\n\nb\r\n").size(), 3u);
  EXPECT_TRUE(parse_log("").empty());
}

// parse is the collector under test, so one suite covers several functions that take text and
// return strings.
struct LinesCase {
  const char* name;
  std::function<std::vector<std::string>(std::string_view)> parse;
  std::string text;
  std::vector<std::string> expected;
};

void PrintTo(const LinesCase& c, std::ostream* os) { *os << c.name; }

class LineFamily : public ::testing::TestWithParam<LinesCase> {};

// Calls the case's own collector on its text and expects exactly its list of strings.
TEST_P(LineFamily, Elements) { EXPECT_EQ(GetParam().parse(GetParam().text), GetParam().expected); }

// collect_lines keeps inner blanks and empty lines, and a final line ending, CRLF included, adds
// no empty line. collect_trimmed_lines trims each line, including the trailing bytes after v2, and
// drops blank ones. collect_submodule_paths reads NUL-ended key-newline-value records: it keeps
// everything after the first newline, skips a value that is only blanks and skips a record with no
// value. collect_words also splits on the bytes between p2 and p3. Decoration names drop "HEAD ->
// " and "tag: " and split at commas with or without a blank.
INSTANTIATE_TEST_SUITE_P(
    Cases, LineFamily,
    ::testing::Values(
        LinesCase{"stash_lines_whole",
                  collect_lines,
                  "stash@{0}: WIP on a:  x \n\nlast",
                  {"stash@{0}: WIP on a:  x ", "", "last"}},
        LinesCase{"final_lf_no_empty_line", collect_lines, "a\r\n", {"a"}},
        LinesCase{
            "trimmed_lines", collect_trimmed_lines, "  v1 \n\n\t\nv2\xC2\xA0\n", {"v1", "v2"}},
        LinesCase{"submodule_paths_exact",
                  collect_submodule_paths,
                  "submodule.a.path\nmy sub\0submodule.b.path\n  \0submodule.c.path\0"
                  "submodule.d.path\nline\nfeed\0"s,
                  {"my sub", "line\nfeed"}},
        LinesCase{"words", collect_words, " p1\tp2\xE3\x80\x80p3 ", {"p1", "p2", "p3"}},
        LinesCase{"words_empty", collect_words, "", {}},
        LinesCase{"decoration_names",
                  collect_decoration_names,
                  "HEAD -> main, tag: v1.0,origin/x",
                  {"main", "v1.0", "origin/x"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Local names are trimmed and blank lines skipped. Only an exact match of the current name is
// current, so "mainline" is not. "feature/HEAD" stays a local branch. With no current name, no
// branch is marked. For remotes, origin/HEAD is dropped and the rest are marked remote.
TEST(Branches, LocalAndRemoteRules) {
  EXPECT_EQ(
      parse_local_branches(" main \n\nfeature/HEAD\nmainline\n", std::string("main")),
      (std::vector<BranchRef>{
          {"main", true, false}, {"feature/HEAD", false, false}, {"mainline", false, false}}));
  EXPECT_EQ(parse_local_branches("main\n", std::nullopt),
            (std::vector<BranchRef>{{"main", false, false}}));
  EXPECT_EQ(parse_remote_branches("origin/HEAD\norigin/main\n\nup/main\n"),
            (std::vector<BranchRef>{{"origin/main", false, true}, {"up/main", false, true}}));
}

// expected holds the two counts, compared with == against the parse of text.
struct AheadBehindCase {
  const char* name;
  std::string text;
  AheadBehind expected;
};

void PrintTo(const AheadBehindCase& c, std::ostream* os) { *os << c.name; }

class ParseAheadBehind : public ::testing::TestWithParam<AheadBehindCase> {};

// Parses one line of two counts into an AheadBehind.
TEST_P(ParseAheadBehind, Counts) {
  EXPECT_EQ(parse_ahead_behind(GetParam().text), GetParam().expected);
}

// Each count is read on its own. A token that is not a plain non-negative number, or that exceeds
// 4294967295, counts as 0, and the other count is still read: "+3" gives 3, "-1" gives 0, and
// 4294967296 gives 0.
INSTANTIATE_TEST_SUITE_P(Cases, ParseAheadBehind,
                         ::testing::Values(AheadBehindCase{"tab", "2\t7\n", {2, 7}},
                                           AheadBehindCase{"plus_and_letter", "+3 x", {3, 0}},
                                           AheadBehindCase{"lone_signs", "+ -", {0, 0}},
                                           AheadBehindCase{"negative", "-1 4", {0, 4}},
                                           AheadBehindCase{"max", "4294967295 0", {4294967295u, 0}},
                                           AheadBehindCase{"overflow", "4294967296 1", {0, 1}},
                                           AheadBehindCase{"empty", "", {0, 0}}),
                         [](const auto& info) { return std::string(info.param.name); });

// The text is trimmed, and if nothing is left the result is nullopt rather than an empty name.
TEST(OptionalName, TrimmedEmptyIsNone) {
  EXPECT_EQ(parse_optional_name(" main\n"), std::string("main"));
  EXPECT_EQ(parse_optional_name(" \n"), std::nullopt);
}

// Real git: a branch and a tag of the same name, a detached HEAD, a submodule
// whose path holds a space.
TEST(ParsersOnRealGit, BranchAndTagWithTheSameName) {
  ScratchRepo repo;
  repo.commit_file("f", "1", "one");
  repo.git({"branch", "same"});
  repo.git({"tag", "same"});
  // The current branch is main, so only main is marked current, and "same" appears once among the
  // local branches even though a tag shares its name.
  const GitResult local = query_local_branches(repo.path());
  ASSERT_TRUE(local.ok);
  EXPECT_EQ(parse_local_branches(local.output, std::string("main")),
            (std::vector<BranchRef>{{"main", true, false}, {"same", false, false}}));
  const GitResult tags = query_tags(repo.path());
  EXPECT_EQ(collect_trimmed_lines(tags.output), std::vector<std::string>{"same"});
  // For the current branch only, the single commit is HEAD. Its decoration names "same" twice,
  // once as the branch and once as the tag, after main.
  const GitResult log = query_log(repo.path(), log_arguments(false));
  const std::vector<CommitEntry> commits = parse_log(log.output);
  ASSERT_EQ(commits.size(), 1u);
  EXPECT_TRUE(commits[0].is_head);
  EXPECT_EQ(commits[0].refs, (std::vector<std::string>{"main", "same", "same"}));
}

TEST(ParsersOnRealGit, DetachedHead) {
  ScratchRepo repo;
  const std::string first = repo.commit_file("f", "1", "one");
  repo.commit_file("f", "2", "two");
  // Detaching at the first commit leaves no current branch name, so parse_optional_name gives
  // nullopt.
  repo.git({"checkout", "-q", "--detach", first});
  EXPECT_EQ(parse_optional_name(query_current_branch(repo.path()).output), std::nullopt);
  // All branches, newest first: the second commit carries main but is not HEAD. The first commit
  // is HEAD with no refs, and it is the second commit's only parent.
  const std::vector<CommitEntry> commits =
      parse_log(query_log(repo.path(), log_arguments(true)).output);
  ASSERT_EQ(commits.size(), 2u);
  EXPECT_FALSE(commits[0].is_head);
  EXPECT_EQ(commits[0].refs, std::vector<std::string>{"main"});
  EXPECT_EQ(commits[1].hash, first);
  EXPECT_TRUE(commits[1].is_head);
  EXPECT_TRUE(commits[1].refs.empty());
  EXPECT_EQ(commits[0].parents, std::vector<std::string>{first});
}

TEST(ParsersOnRealGit, SubmoduleWithSpaceInPath) {
  ScratchRepo inner;
  inner.commit_file("in", "x", "inner");
  ScratchRepo repo;
  repo.commit_file("f", "1", "one");
  // Two submodules are added, one with a blank in its path. The paths come back whole and in the
  // order they were added.
  repo.git({"submodule", "add", "-q", inner.path(), "my sub"});
  repo.git({"submodule", "add", "-q", inner.path(), "plain"});
  const GitResult r = query_submodules(repo.path());
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(collect_submodule_paths(r.output), (std::vector<std::string>{"my sub", "plain"}));
}

}  // namespace
}  // namespace tolvan
