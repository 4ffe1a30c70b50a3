// The stash list ("stash list", one stash a line) as the side panel reads it:
// each line's stash reference, the one the Apply and Delete actions hand to git.
//
// Invariants: nothing throws; a reference is one line with no colon, trimmed,
// begins "stash@{" and ends "}" (so git never reads it as an option), stands at
// the head of its line, and reads as itself again, alone or as the head of a
// line of its own.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/model/stash_ref.h"
#include "fuzz_check.h"
#include "git/parsers.h"
#include "platform/unicode.h"

namespace {

using namespace tolvan;
using fuzz::check;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = fuzz::as_text(data, size);
  for (const std::string& line : collect_lines(text)) {
    const std::optional<std::string> ref =
        fuzz::no_throw("stash_ref_of", [&] { return stash_ref_of(line); });
    if (!ref) continue;
    check(ref->find('\n') == std::string::npos, "a stash reference is one line");
    check(ref->find(':') == std::string::npos, "a stash reference ends before the first colon");
    check(ref->starts_with("stash@{") && ref->ends_with('}'), "a stash reference is stash@{...}");
    check(trim_white_space(*ref).size() == ref->size(), "a stash reference is trimmed");
    check(trim_white_space(line).starts_with(*ref), "a stash reference heads its line");
    check(stash_ref_of(*ref) == ref, "a stash reference reads as itself");
    check(stash_ref_of(*ref + ": WIP on main") == ref, "a stash reference heads a line of its own");
  }
  return 0;
}
