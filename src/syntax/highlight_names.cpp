/*
 * Maps query capture names onto the recognised highlight names by comparing their dotted parts,
 * and builds the colour table those names index from a theme.
 */
#include "syntax/highlight_names.h"

#include <vector>

#include "theme/theme.h"

namespace tolvan {
namespace {

// Splits at every dot and keeps empty parts, so a trailing dot yields an empty last part.
std::vector<std::string_view> split_dots(std::string_view s) {
  std::vector<std::string_view> parts;
  std::size_t begin = 0;
  while (true) {
    const std::size_t dot = s.find('.', begin);
    // When no dot is left, npos is passed as the length, which substr reads as the rest of the
    // string.
    parts.push_back(s.substr(begin, dot == std::string_view::npos ? dot : dot - begin));
    if (dot == std::string_view::npos) return parts;
    begin = dot + 1;
  }
}

}  // namespace

std::optional<std::size_t> match_highlight_name(std::string_view capture_name) {
  const std::vector<std::string_view> capture_parts = split_dots(capture_name);
  std::optional<std::size_t> best;
  std::size_t best_parts = 0;
  for (std::size_t i = 0; i < kHighlightNames.size(); ++i) {
    const std::vector<std::string_view> parts = split_dots(kHighlightNames[i]);
    bool fits = true;
    for (std::string_view part : parts) {
      bool found = false;
      // A part only has to occur somewhere among the capture's parts, in any order, so
      // "variable.parameter" also fits a capture named "parameter.variable".
      for (std::string_view c : capture_parts) found = found || c == part;
      fits = fits && found;
    }
    // Strictly more parts to replace an earlier fit, so ties keep the earlier name.
    if (fits && parts.size() > best_parts) {
      best = i;
      best_parts = parts.size();
    }
  }
  // None when no name fits; "function.method.call" fits "function" (one part) and
  // "function.method" (two parts), so index 2 wins.
  return best;
}

HighlightColors highlight_colors(const Theme& theme) {
  const std::uint32_t keyword = pack_argb(theme.keyword);
  const std::uint32_t function = pack_argb(theme.function);
  const std::uint32_t type = pack_argb(theme.type);
  const std::uint32_t string = pack_argb(theme.string);
  const std::uint32_t comment = pack_argb(theme.comment);
  const std::uint32_t number = pack_argb(theme.number);
  const std::uint32_t dim = pack_argb(theme.dim);
  const std::uint32_t fg = pack_argb(theme.fg);
  // Entries follow kHighlightNames index by index: constructor and attribute take the function
  // colour, constant and constant.builtin the number colour, property and both variables the text
  // colour, operator and every punctuation the dim colour, and label the keyword colour.
  return {
      keyword, function, function, function, type,    type,     function, string,
      string,  comment,  number,   number,   number,  fg,       fg,       fg,
      dim,     dim,      dim,      dim,      keyword, function,
  };
}

}  // namespace tolvan
