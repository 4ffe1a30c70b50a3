#pragma once
// How a name read from git (a path, a ref, a stash line) is drawn: as valid UTF-8
// on exactly one line. The name itself keeps its bytes for every git command; only
// the text on screen is this form.
#include <string>
#include <string_view>

namespace tolvan {

// `name` with each invalid UTF-8 sequence replaced by U+FFFD and each control
// character written as a visible escape: "\n", "\r", "\t", and "\xNN" (two
// lower-case hex digits) for the other C0 controls and DEL. A name with a line
// feed is then one row in a list, so the labels drawn and the rows pressed count
// alike.
std::string display_name(std::string_view name);

}  // namespace tolvan
