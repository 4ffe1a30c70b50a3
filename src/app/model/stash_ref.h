#pragma once
// The stash reference at the head of a stash-list line ("stash@{2}: WIP on main:
// ..."), shared by the side panel's rows and the Apply stash dialog so both agree
// on which lines name a stash git can apply.
#include <optional>
#include <string>
#include <string_view>

namespace tolvan {

// The line up to its first ":" (all of it without one), trimmed of white space,
// when that begins with "stash@{" and ends with "}"; none otherwise.
std::optional<std::string> stash_ref_of(std::string_view line);

}  // namespace tolvan
