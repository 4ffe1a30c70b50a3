/*
 * Looks up a built-in theme by name and builds it from Lua source embedded in the program. The
 * name's index in kBuiltinThemes picks the source through builtin_source.
 */
#include <span>

#include "embedded/theme_deep_ocean_lua.h"
#include "embedded/theme_eink_lua.h"
#include "embedded/theme_forest_lua.h"
#include "embedded/theme_mars_lua.h"
#include "embedded/theme_space_lua.h"
#include "theme/theme.h"
#include "theme/theme_table.h"

namespace tolvan {
namespace {

std::string_view as_text(std::span<const unsigned char> bytes) {
  // The view points into the embedded bytes and copies nothing.
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// The embedded source of each built-in theme, in kBuiltinThemes order.
std::string_view builtin_source(std::size_t i) {
  switch (i) {
    case 0:
      return as_text(embedded::theme_eink_lua());
    case 1:
      return as_text(embedded::theme_space_lua());
    case 2:
      return as_text(embedded::theme_forest_lua());
    case 3:
      return as_text(embedded::theme_deep_ocean_lua());
    // Every index past 3 gets this source.
    default:
      return as_text(embedded::theme_mars_lua());
  }
}

}  // namespace

std::optional<Theme> builtin_theme(std::string_view name) {
  for (std::size_t i = 0; i < kBuiltinThemes.size(); ++i)
    if (kBuiltinThemes[i] == name) return theme_from_source(name, builtin_source(i));
  // Only a name absent from kBuiltinThemes gives none.
  return std::nullopt;
}

}  // namespace tolvan
