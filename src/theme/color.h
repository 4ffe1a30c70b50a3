#pragma once
// Colour literals as theme tables write them: "#rgb" or "#rrggbb", the "#" optional.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "theme/theme.h"

namespace tolvan {

// One leading "#" is dropped; the rest must be three hex digits (each doubled:
// "abc" is aa bb cc) or six (red, green, blue pairs), case-insensitive. In the
// six-digit form a pair may also be "+" and one digit ("+f" is 0f), the way an
// unsigned number may carry a plus sign. Anything else, including non-ASCII
// text, gives none.
std::optional<Rgb> parse_color(std::string_view text);

// Each text through parse_color, in order; a refused one writes the warning
// "tolvan: bad graph color: <quoted>" and is skipped.
std::vector<Rgb> parse_graph_colors(const std::vector<std::string>& texts);

// `text` in double quotes, escaped as everything shown is (escape_for_display:
// "\t", "\x1b", "\u202e" ...) with a backslash before '"' and '\', and with the
// other characters that would not show as themselves in a warning line written as
// escapes too (separators and spaces other than U+0020, private-use and unassigned
// codes, combining marks), so a warning shows exactly what was written.
std::string quoted_literal(std::string_view text);

// A name a warning shows between single quotes ("unknown theme base 'x'"): its
// characters escaped as quoted_literal escapes them ('"' and '\' excepted), so the
// warning stays one line and a control character or a bidi override in the name
// shows as what it is.
std::string name_literal(std::string_view text);

}  // namespace tolvan
