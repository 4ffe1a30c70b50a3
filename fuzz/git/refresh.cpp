// The twelve outputs of a refresh assembled into one snapshot, as the refresh
// thread does. The input holds the outputs in slot order (current branch,
// status, log, ahead/behind counts, local branches, remote branches, tags,
// stashes, submodules, remotes, upstream, fetch refspecs), separated by the byte
// 0x1E; slots the input does not reach are failed queries.
//
// Invariants: assembling never throws; a failed status query is never a clean
// work tree (its list is empty and it carries a message); names shown as rows
// (branches, tags, remotes, current branch, upstream) are never empty and carry
// no white space at either end; local branches come before remote ones, a
// remote's HEAD is no branch, and only a local branch named like the current
// branch is current, and only a local branch has an upstream, one line without
// white space at either end; stashes are single lines; submodule paths are never
// empty; each remote with fetch refspecs has a name and one entry; the counts
// read back from their own written form.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "git/parsers.h"
#include "git/refresh.h"
#include "platform/unicode.h"

namespace {

using namespace tolvan;
using fuzz::check;

void check_name(std::string_view name, std::string_view what) {
  check(!name.empty() && trim_white_space(name).size() == name.size(), what);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text = fuzz::as_text(data, size);
  RefreshResults results;
  for (GitResult& r : results) {
    if (text.data() == nullptr) {
      r = GitResult::failure(true);
      continue;
    }
    const std::size_t end = text.find('\x1e');
    r = GitResult::success(std::string(text.substr(0, end)));
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
  }
  const bool status_failed = !results[static_cast<std::size_t>(RefreshSlot::Status)].ok;

  const RepoSnapshot s =
      fuzz::no_throw("assemble_snapshot", [&] { return assemble_snapshot(results); });
  check(s.status_error.has_value() == status_failed, "a failed status query says so");
  if (status_failed) {
    check(s.status.empty() && !s.status_error->empty(),
          "a failed status query is never a clean work tree");
  }
  if (s.current_branch) check_name(*s.current_branch, "the current branch is a trimmed name");
  if (s.upstream) check_name(*s.upstream, "the upstream is a trimmed name");

  bool remote_seen = false;
  for (const BranchRef& b : s.branches) {
    check_name(b.name, "a branch is a trimmed name");
    check(!remote_seen || b.is_remote, "local branches come before remote ones");
    remote_seen = remote_seen || b.is_remote;
    check(b.upstream.find('\n') == std::string::npos &&
              trim_white_space(b.upstream).size() == b.upstream.size(),
          "an upstream is one trimmed line");
    if (b.is_remote) {
      check(b.upstream.empty(), "a remote branch has no upstream");
      check(!b.name.ends_with("/HEAD"), "a remote's HEAD is not a branch");
      check(!b.is_current, "a remote branch is never the current one");
    } else {
      check(b.is_current == (s.current_branch && *s.current_branch == b.name),
            "the current branch is the one of that name");
    }
  }
  for (const std::string& t : s.tags) check_name(t, "a tag is a trimmed name");
  for (const std::string& r : s.remotes) check_name(r, "a remote is a trimmed name");
  for (const std::string& st : s.stashes) {
    check(st.find('\n') == std::string::npos, "a stash is one line");
  }
  for (const std::string& m : s.submodules) {
    check(!m.empty() && m.find('\0') == std::string::npos, "a submodule path is one record");
  }

  for (std::size_t i = 0; i < s.fetch_refspecs.size(); ++i) {
    check(!s.fetch_refspecs[i].remote.empty(), "a remote with fetch refspecs has a name");
    for (std::size_t j = i + 1; j < s.fetch_refspecs.size(); ++j)
      check(s.fetch_refspecs[i].remote != s.fetch_refspecs[j].remote, "each remote is one entry");
  }

  const std::string counts = std::to_string(s.behind) + "\t" + std::to_string(s.ahead) + "\n";
  check(parse_ahead_behind(counts) == AheadBehind{s.behind, s.ahead},
        "the counts read back from their written form");
  return 0;
}
