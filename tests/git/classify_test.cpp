/*
 * Parameterised tests of the functions that turn status entries, each with two status letters,
 * into staged and unstaged change lists, conflicted paths, and a split of paths into new and other
 * files. Each case puts the entry under test between two fixed neighbours, so a function that
 * ignores position or mixes entries fails. The expected lists follow status order, and
 * split_new_files keeps the order of the paths it is given.
 */
#include "git/classify.h"

#include <gtest/gtest.h>

#include <ostream>

namespace tolvan {
namespace {

struct ClassifyCase {
  const char* name;
  char32_t x, y;
  // A missing value means the path must not appear in that list at all.
  std::optional<char32_t> staged;    // code in the staged list, if there
  std::optional<char32_t> unstaged;  // code in the unstaged list, if there
  bool conflicted;
  bool is_new;
};

// Lets gtest print just the case name when a parameter is shown in a failure.
void PrintTo(const ClassifyCase& c, std::ostream* os) { *os << c.name; }

class Classify : public ::testing::TestWithParam<ClassifyCase> {};

TEST_P(Classify, Lists) {
  const ClassifyCase& c = GetParam();
  // The entry sits between two others, so the functions must pick it out.
  const std::vector<StatusEntry> status = {
      {"before", U'M', U' '}, {"p", c.x, c.y}, {"after", U' ', U'M'}};
  // The neighbour "before" is staged only, so it leads the staged list; "after" is unstaged only,
  // so it ends the unstaged list.
  std::vector<ChangedFile> staged = {{"before", U'M'}};
  if (c.staged) staged.push_back({"p", *c.staged});
  std::vector<ChangedFile> unstaged;
  if (c.unstaged) unstaged.push_back({"p", *c.unstaged});
  unstaged.push_back({"after", U'M'});
  EXPECT_EQ(staged_entries(status), staged);
  EXPECT_EQ(unstaged_entries(status), unstaged);
  EXPECT_EQ(conflicted_paths(status),
            c.conflicted ? std::vector<std::string>{"p"} : std::vector<std::string>{});
  // The neighbour "before" has an M_blank status, so it always lands in other_files; p moves to
  // new_files only for new cases.
  const NewFileSplit split = split_new_files({"p", "before"}, status);
  EXPECT_EQ(split.new_files, c.is_new ? std::vector<std::string>{"p"} : std::vector<std::string>{});
  EXPECT_EQ(split.other_files, c.is_new ? std::vector<std::string>{"before"}
                                        : (std::vector<std::string>{"p", "before"}));
}

// Names std::nullopt so the case table reads "no entry" in the optional columns.
const std::nullopt_t kNo = std::nullopt;

// Unmerged cases appear only in the unstaged list, carrying their second letter, and never in the
// staged list; among them, AU and AA count as new files. The lambda uses each case's name as the
// test name.
INSTANTIATE_TEST_SUITE_P(
    Pairs, Classify,
    ::testing::Values(ClassifyCase{"M_blank", U'M', U' ', U'M', kNo, false, false},
                      ClassifyCase{"blank_M", U' ', U'M', kNo, U'M', false, false},
                      ClassifyCase{"M_M", U'M', U'M', U'M', U'M', false, false},
                      ClassifyCase{"untracked", U'?', U'?', kNo, U'?', false, true},
                      ClassifyCase{"added", U'A', U' ', U'A', kNo, false, true},
                      ClassifyCase{"added_then_deleted", U'A', U'D', U'A', U'D', false, true},
                      ClassifyCase{"added_then_modified", U'A', U'M', U'A', U'M', false, true},
                      // The new end of a rename is not in HEAD: a new file.
                      ClassifyCase{"renamed", U'R', U' ', U'R', kNo, false, true},
                      ClassifyCase{"renamed_modified", U'R', U'M', U'R', U'M', false, true},
                      ClassifyCase{"deleted", U'D', U' ', U'D', kNo, false, false},
                      ClassifyCase{"worktree_deleted", U' ', U'D', kNo, U'D', false, false},
                      // Every unmerged pair git writes.
                      ClassifyCase{"DD", U'D', U'D', kNo, U'D', true, false},
                      ClassifyCase{"AU", U'A', U'U', kNo, U'U', true, true},
                      ClassifyCase{"UD", U'U', U'D', kNo, U'D', true, false},
                      ClassifyCase{"UA", U'U', U'A', kNo, U'A', true, false},
                      ClassifyCase{"DU", U'D', U'U', kNo, U'U', true, false},
                      ClassifyCase{"AA", U'A', U'A', kNo, U'A', true, true},
                      ClassifyCase{"UU", U'U', U'U', kNo, U'U', true, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SplitNewFiles, PathWithoutEntryIsOtherAndOrderIsKept) {
  const std::vector<StatusEntry> status = {
      {"n1", U'?', U'?'}, {"m", U'M', U' '}, {"n2", U'A', U' '}};
  // A path with no status entry goes to other_files, and both outputs keep the input order: n2
  // before n1, and unknown before m.
  const NewFileSplit split = split_new_files({"n2", "unknown", "m", "n1"}, status);
  EXPECT_EQ(split.new_files, (std::vector<std::string>{"n2", "n1"}));
  EXPECT_EQ(split.other_files, (std::vector<std::string>{"unknown", "m"}));
}

}  // namespace
}  // namespace tolvan
