#pragma once
// Reading a Lua theme table over a base theme: the built-in theme sources and
// the `theme` table of init.lua are read the same way.
#include <expected>
#include <string>
#include <string_view>

#include "theme/lua_sandbox.h"
#include "theme/theme.h"

namespace tolvan {

// Reads the table at stack index `table` of `env` over a copy of `base`. A
// missing or nil key keeps the base value, except `name`, which becomes
// "custom". A malformed colour writes "tolvan: bad color for '<key>': <quoted>"
// and keeps the base colour. Sizes are clamped (border and line widths at
// least 0 and 0.5, lane width at least 4, node scale 0.3 to 3; NaN takes the
// bound and an infinite width keeps the base value). A value of the wrong type
// is an error and the theme is lost as a whole. `field_prefix` goes before the
// key names in error texts (for example "theme.").
std::expected<Theme, std::string> theme_from_table(LuaSandbox& env, int table, const Theme& base,
                                                   std::string_view field_prefix = {});

// Runs a theme source the way the built-in themes run: its own Lua state with
// the limits of LuaLimits, the chunk named "themes/<name>.lua", which must give
// a table read over
// Theme::fallback. Any failure writes "tolvan: bundled theme '<name>' failed to
// parse: <error>" and gives Theme::fallback.
Theme theme_from_source(std::string_view name, std::string_view source);

}  // namespace tolvan
