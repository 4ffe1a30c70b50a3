// The History query's output: one "%h%x1f%an%x1f%ar%x1f%s%x1f%D%x1f%p" record
// per line.
//
// Invariants: the reader never throws; one commit per line, none lost or
// invented; the hash keeps its bytes exactly (it goes back to git); the shown
// texts (author, date, subject) are valid UTF-8 and stay on their line; parent
// hashes, ref and tag names are never empty and parents hold no white space.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "git/parsers.h"
#include "platform/unicode.h"

namespace {

using namespace tolvan;
using fuzz::check;

bool has_white_space(std::string_view s) {
  for (std::size_t pos = 0; pos < s.size();) {
    if (is_white_space(next_char(s, pos))) return true;
  }
  return false;
}

void check_shown(const std::string& text) {
  check(is_valid_utf8(text), "a shown text is valid UTF-8");
  check(text.find('\n') == std::string::npos, "a shown text stays on its line");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = fuzz::as_text(data, size);
  const std::vector<CommitEntry> commits =
      fuzz::no_throw("parse_log", [&] { return parse_log(text); });
  const std::vector<std::string_view> lines = split_lines(text);
  check(commits.size() == lines.size(), "one commit per line");
  for (std::size_t i = 0; i < commits.size(); ++i) {
    const CommitEntry& c = commits[i];
    check(c.hash == lines[i].substr(0, lines[i].find('\x1f')), "the hash keeps its bytes");
    check_shown(c.author);
    check_shown(c.date);
    check_shown(c.subject);
    for (const std::string& p : c.parents) {
      check(!p.empty() && !has_white_space(p), "a parent is one word");
    }
    for (const std::string& r : c.refs) check(!r.empty(), "a ref name is never empty");
    for (const std::string& t : c.tags) check(!t.empty(), "a tag name is never empty");
  }
  return 0;
}
