#pragma once
// The highlight names the editor colours, and how query capture names map onto them.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace tolvan {

struct Theme;

// Recognised highlight names. Their order breaks ties in match_highlight_name and
// indexes the colour table of highlight_colors.
inline constexpr std::array<std::string_view, 22> kHighlightNames = {
    "keyword",
    "function",
    "function.method",
    "function.macro",
    "type",
    "type.builtin",
    "constructor",
    "string",
    "escape",
    "comment",
    "constant",
    "constant.builtin",
    "number",
    "property",
    "variable",
    "variable.parameter",
    "operator",
    "punctuation",
    "punctuation.bracket",
    "punctuation.delimiter",
    "label",
    "attribute",
};

using HighlightColors = std::array<std::uint32_t, kHighlightNames.size()>;

// The recognised name a capture name stands for: the name all of whose dotted parts
// occur among the capture's parts, the one with most parts winning and the earlier
// winning a tie ("keyword.return" -> "keyword", "string.escape" -> "string").
std::optional<std::size_t> match_highlight_name(std::string_view capture_name);

// One packed colour (0xFFRRGGBB) per entry of kHighlightNames, taken from the theme's
// syntax colours, its text colour and its dim colour.
HighlightColors highlight_colors(const Theme& theme);

}  // namespace tolvan
