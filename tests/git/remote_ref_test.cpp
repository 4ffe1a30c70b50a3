// Which remote a remote-tracking ref belongs to and which branch of that
// remote's server it stands for: read through the remotes' fetch refspecs, as
// git reads them, never guessed from the ref's name.
#include "git/remote_ref.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "git/refresh.h"
#include "support/scratch_repo.h"

namespace tolvan {

// gtest finds these PrintTo overloads by argument-dependent lookup in this namespace, so failed
// comparisons print readable remotes and parts instead of raw bytes.
void PrintTo(const RemoteBranchParts& p, std::ostream* os) {
  *os << "{'" << p.remote << "', '" << p.branch << "'}";
}
void PrintTo(const RemoteRefspecs& r, std::ostream* os) {
  *os << r.remote << ":";
  // Each fetch refspec follows a space, so a remote with no refspecs prints as just "name:".
  for (const std::string& f : r.fetch) *os << " " << f;
}

namespace {

using namespace std::string_literals;
using testing::ScratchRepo;

const std::string kDefault = "+refs/heads/*:refs/remotes/";

RemoteRefspecs plain(const std::string& remote) { return {remote, {kDefault + remote + "/*"}}; }

TEST(ParseFetchRefspecs, RemoteNamesAreWhatStandsBetweenTheFixedEnds) {
  // Records are "key\nvalue" and end in NUL. The "s" suffix keeps the embedded NULs, which a bare
  // char literal would stop at. The name is what lies between "remote." and ".fetch", so
  // "remote.fetch.fetch.fetch" names "fetch.fetch". Keys outside remote.* are ignored.
  const std::string text =
      "remote.origin.fetch\n+refs/heads/*:refs/remotes/origin/*\0"
      "remote.up.stream.fetch\n+refs/heads/*:refs/remotes/up.stream/*\0"
      "remote.origin/foo.fetch\n+refs/heads/*:refs/remotes/origin/foo/*\0"
      "remote.origin.fetch\n^refs/heads/secret\0"
      "remote.bare.fetch\0"              // a key without a value
      "remote..fetch\nrefs/heads/x:y\0"  // no name at all
      "remote.fetch.fetch.fetch\nrefs/heads/a:refs/remotes/b\0"
      "branch.main.fetch\nx\0"s;
  // A repeated key adds its value, in order, to the remote's one entry, which stays where the
  // remote first appeared. Records with no value or an empty name add no remote.
  const std::vector<RemoteRefspecs> want = {
      {"origin", {"+refs/heads/*:refs/remotes/origin/*", "^refs/heads/secret"}},
      {"up.stream", {"+refs/heads/*:refs/remotes/up.stream/*"}},
      {"origin/foo", {"+refs/heads/*:refs/remotes/origin/foo/*"}},
      {"fetch.fetch", {"refs/heads/a:refs/remotes/b"}},
  };
  EXPECT_EQ(parse_fetch_refspecs(text), want);
  // Empty input yields no remotes at all.
  EXPECT_TRUE(parse_fetch_refspecs("").empty());
}

TEST(ParseFetchRefspec, ReadsTheSidesAsGitDoes) {
  struct Case {
    const char* name;
    const char* text;
    std::optional<FetchRefspec> want;
  };
  // The third field is true in the two rows whose sides each hold one star, whether or not a "+"
  // leads. Negative refspecs, a missing or empty destination, and a star count other than one on
  // each side yield nullopt.
  const Case cases[] = {
      {"forced_pattern", "+refs/heads/*:refs/remotes/origin/*",
       FetchRefspec{"refs/heads/*", "refs/remotes/origin/*", true}},
      {"exact", "refs/heads/main:refs/remotes/up/trunk",
       FetchRefspec{"refs/heads/main", "refs/remotes/up/trunk", false}},
      {"star_inside_a_component", "refs/heads/team-*-dev:refs/remotes/o/t-*",
       FetchRefspec{"refs/heads/team-*-dev", "refs/remotes/o/t-*", true}},
      // git splits at the last ":".
      {"last_colon_splits", "a:b:refs/remotes/c", FetchRefspec{"a:b", "refs/remotes/c", false}},
      {"negative", "^refs/heads/secret", std::nullopt},
      {"negative_with_destination", "^refs/heads/x:refs/remotes/o/x", std::nullopt},
      {"no_destination", "refs/heads/main", std::nullopt},
      {"empty_destination", "refs/heads/main:", std::nullopt},
      {"star_on_the_source_only", "refs/heads/*:refs/remotes/o/x", std::nullopt},
      {"star_on_the_destination_only", "refs/heads/x:refs/remotes/o/*", std::nullopt},
      {"two_stars", "refs/heads/*/*:refs/remotes/o/*/*", std::nullopt},
  };
  for (const Case& c : cases) {
    // The case name labels a failure, since all rows share one EXPECT.
    EXPECT_EQ(parse_fetch_refspec(c.text), c.want) << c.name;
  }
}

// The mapping of one listed remote branch, with its remotes' refspecs.
TEST(RemoteBranchOf, MapsThroughTheRefspecsOrRefuses) {
  struct Case {
    const char* name;
    const char* ref;
    std::vector<RemoteRefspecs> remotes;
    std::expected<RemoteBranchParts, std::string> want;
  };
  // is and refused build the expected value, so each row stays one call.
  const auto is = [](const char* remote, const char* branch) {
    return std::expected<RemoteBranchParts, std::string>(RemoteBranchParts{remote, branch});
  };
  const auto refused = [](const std::string& message) {
    return std::expected<RemoteBranchParts, std::string>(std::unexpected(message));
  };
  // Both default destinations cover refs/remotes/origin/foo/bar: origin's star takes "foo/bar" and
  // origin/foo's takes "bar".
  const std::vector<RemoteRefspecs> nested = {plain("origin"), plain("origin/foo")};
  // Each destination's star is matched against the ref and put into the source. In
  // star_inside_a_component, "refs/remotes/o/t-*" against o/t-a/b gives a star of "a/b", which
  // yields refs/heads/team-a/b-dev. In mirror the star is "remotes/origin/x", and its source lies
  // outside refs/heads/. An ambiguity message lists the remotes in the order they were given.
  const Case cases[] = {
      {"plain", "origin/main", {plain("origin")}, is("origin", "main")},
      {"branch_with_slashes", "origin/feature/x/y", {plain("origin")}, is("origin", "feature/x/y")},
      // origin's foo/bar and origin/foo's bar are stored as the same ref: git
      // refuses it, and so does the mapping, whichever remote is listed first.
      {"two_remotes_produce_it", "origin/foo/bar", nested,
       refused("ambiguous remote for origin/foo/bar: origin, origin/foo")},
      {"two_remotes_in_the_other_order",
       "origin/foo/bar",
       {plain("origin/foo"), plain("origin")},
       refused("ambiguous remote for origin/foo/bar: origin/foo, origin")},
      {"only_the_shorter_remote_produces_it", "origin/keep", nested, is("origin", "keep")},
      {"no_remote_produces_it",
       "gone/main",
       {plain("origin")},
       refused("unknown remote: gone/main")},
      {"no_remotes", "origin/main", {}, refused("unknown remote: origin/main")},
      {"name_of_a_remote_without_refspecs",
       "origin/main",
       {{"origin", {}}},
       refused("unknown remote: origin/main")},
      // The server's feature/x is stored as origin/x: the server's x is not it.
      {"custom_pattern",
       "origin/x",
       {{"origin", {"+refs/heads/feature/*:refs/remotes/origin/*"}}},
       is("origin", "feature/x")},
      {"star_inside_a_component",
       "o/t-a/b",
       {{"o", {"refs/heads/team-*-dev:refs/remotes/o/t-*"}}},
       is("o", "team-a/b-dev")},
      {"exact_refspec",
       "up/trunk",
       {{"up", {"refs/heads/main:refs/remotes/up/trunk"}}},
       is("up", "main")},
      {"exact_refspec_of_another_ref",
       "up/main",
       {{"up", {"refs/heads/main:refs/remotes/up/trunk"}}},
       refused("unknown remote: up/main")},
      // Within one remote the first refspec that produces the ref decides.
      {"first_refspec_of_a_remote_decides",
       "o/x",
       {{"o", {"refs/heads/one/*:refs/remotes/o/*", "refs/heads/two/*:refs/remotes/o/*"}}},
       is("o", "one/x")},
      {"negative_refspec_maps_nothing",
       "o/x",
       {{"o", {"^refs/heads/x", kDefault + "o/*"}}},
       is("o", "x")},
      {"invalid_refspec_maps_nothing",
       "o/x",
       {{"o", {"refs/heads/*:refs/remotes/o/x"}}},
       refused("unknown remote: o/x")},
      // A refspec may store what is no branch: there is none to delete or track.
      {"tags_fetched_as_remote_refs",
       "origin/tags/v1",
       {{"origin", {"+refs/tags/*:refs/remotes/origin/tags/*"}}},
       refused("not a branch on remote origin: refs/tags/v1")},
      {"mirror",
       "origin/x",
       {{"origin", {"+refs/*:refs/*"}}},
       refused("not a branch on remote origin: refs/remotes/origin/x")},
      {"empty_branch", "o/", {plain("o")}, refused("not a branch on remote o: refs/heads/")},
      {"case_matters", "Origin/main", {plain("origin")}, refused("unknown remote: Origin/main")},
  };
  for (const Case& c : cases) {
    // Refs here are short names without "refs/remotes/"; sole_remote_of below takes the full name.
    EXPECT_EQ(remote_branch_of(c.ref, c.remotes), c.want) << c.name;
  }
}

// nullopt both when two remotes produce the ref and when none does, as refs/heads/main shows.
TEST(SoleRemoteOf, IsTheOneRemoteThatProducesTheRef) {
  const std::vector<RemoteRefspecs> nested = {plain("up"), plain("up/stream")};
  EXPECT_EQ(sole_remote_of("refs/remotes/up/main", nested), "up");
  EXPECT_EQ(sole_remote_of("refs/remotes/up/stream/main", nested), std::nullopt);
  EXPECT_EQ(sole_remote_of("refs/remotes/up/stream/main", {plain("up/stream")}), "up/stream");
  EXPECT_EQ(sole_remote_of("refs/heads/main", nested), std::nullopt);
}

// What git itself makes of each remote branch of a real repository: "branch
// --track" maps the start point through the same refspecs (and refuses a ref
// two remotes produce). The mapping must agree with it on every row.
TEST(RemoteBranchOf, AgreesWithGitOnARealRepository) {
  // Three servers: a gets foo/bar and keep, b gets bar and only-b, c gets feature/x, x and tag v1.
  ScratchRepo a(true);
  ScratchRepo b(true);
  ScratchRepo c(true);
  ScratchRepo work;
  work.commit_file("f", "1", "base");
  work.git({"push", "-q", a.path(), "main:refs/heads/foo/bar", "main:refs/heads/keep"});
  work.git({"push", "-q", b.path(), "main:refs/heads/bar", "main:refs/heads/only-b"});
  work.git({"push", "-q", c.path(), "main:refs/heads/feature/x", "main:refs/heads/x",
            "main:refs/tags/v1"});
  work.git({"remote", "add", "origin", a.path()});
  // origin's foo/bar and origin/foo's bar both land in refs/remotes/origin/foo/bar, giving git a
  // real ambiguous ref.
  work.git({"remote", "add", "origin/foo", b.path()});
  work.git({"remote", "add", "custom", c.path()});
  // This replaces custom's default refspec, so the server's feature/x is stored as custom/x and
  // the server's x is not fetched at all.
  work.git({"config", "--replace-all", "remote.custom.fetch",
            "+refs/heads/feature/*:refs/remotes/custom/*"});
  // Tags stored under refs/remotes make custom/tags/v1 a remote ref that is no branch.
  work.git({"config", "--add", "remote.custom.fetch", "+refs/tags/*:refs/remotes/custom/tags/*"});
  for (const char* remote : {"origin", "origin/foo", "custom"}) work.git({"fetch", "-q", remote});

  // The refs and refspecs are read the same way the program reads them, so the mapping is judged
  // on its real input.
  const RepoSnapshot s = assemble_snapshot(
      refresh_fan_out(work.path(), log_arguments(false), work.sub(".gitmodules")));
  std::vector<std::string> rows;
  for (const BranchRef& branch : s.branches) {
    if (!branch.is_remote) continue;
    rows.push_back(branch.name);
    const std::expected<RemoteBranchParts, std::string> ours =
        remote_branch_of(branch.name, s.fetch_refspecs);
    // Local names t1, t2, … stay distinct because rows grows by one each row.
    const std::string local = "t" + std::to_string(rows.size());
    // try_git lets git refuse without failing the test, so a refusal can be compared.
    const ProcessResult git =
        work.try_git({"branch", "--track", local, "refs/remotes/" + branch.name});
    if (git.exit_code != 0) {
      // Only that both refuse is checked here; the ambiguity message is pinned below.
      EXPECT_FALSE(ours) << branch.name << ": git refused: " << git.err;
      continue;
    }
    // git config output keeps its trailing newline, hence the "\n" appended and the last byte
    // dropped in the comparisons below.
    const std::string merge = work.git({"config", "branch." + local + ".merge"}).out;
    const std::string remote = work.git({"config", "branch." + local + ".remote"}).out;
    // git tracks custom/tags/v1 as refs/tags/v1 on custom, and the mapping must refuse with that
    // same remote and ref.
    if (!merge.starts_with("refs/heads/")) {
      EXPECT_EQ(ours,
                std::unexpected("not a branch on remote " + remote.substr(0, remote.size() - 1) +
                                ": " + merge.substr(0, merge.size() - 1)))
          << branch.name;
      continue;
    }
    ASSERT_TRUE(ours) << branch.name << ": " << ours.error();
    EXPECT_EQ(ours->remote + "\n", remote) << branch.name;
    EXPECT_EQ("refs/heads/" + ours->branch + "\n", merge) << branch.name;
  }
  // Snapshot order; the ambiguous ref appears once, and only the fetched refs exist.
  const std::vector<std::string> want = {"custom/tags/v1", "custom/x", "origin/foo/bar",
                                         "origin/foo/only-b", "origin/keep"};
  EXPECT_EQ(rows, want);
  // The loop accepts any refusal, so the exact message and the custom pattern's mapping are fixed
  // here.
  EXPECT_EQ(remote_branch_of("origin/foo/bar", s.fetch_refspecs),
            std::unexpected("ambiguous remote for origin/foo/bar: origin, origin/foo"));
  EXPECT_EQ(remote_branch_of("custom/x", s.fetch_refspecs),
            (RemoteBranchParts{"custom", "feature/x"}));
}

}  // namespace
}  // namespace tolvan
