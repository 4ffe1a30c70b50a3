// A theme source (a Lua chunk that returns a theme table) run as a built-in
// theme runs: a fresh state with the configuration limits, the chunk named
// "themes/<name>.lua", its table read over the fallback theme. The steps are
// theme_from_source's; the target takes them one by one only to run the chunk in
// the fuzz sandbox with a short clock.
//
// Invariants: nothing throws and no Lua error unwinds past the reader (the
// address sanitizer sees a skipped destructor's leak or a stale frame); every
// read leaves the Lua stack as it found it; an error text is valid UTF-8; a
// theme that reads keeps the promises of theme_from_table; every warning is one
// well-formed line.
#include <lua.hpp>

#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>

#include "fuzz_check.h"
#include "lua_fuzz.h"
#include "theme/theme_table.h"

namespace {

using namespace tolvan;
using fuzz::check;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view source = fuzz::as_text(data, size);
  CapturedWarnings warnings;
  fuzz::no_throw("theme source", [&] {
    const LuaLimits limits = fuzz::fuzz_lua_limits();
    LuaSandbox env("themes/fuzz.lua", limits);
    if (!env.ok()) return;
    if (!fuzz::enter_lua_sandbox(env, limits)) return;
    if (const auto ran = env.eval_chunk(source, "themes/fuzz.lua"); !ran) {
      check(is_valid_utf8(ran.error()), "a Lua error text is valid UTF-8");
      check(env.top() == 0, "a failed chunk leaves nothing on the stack");
      return;
    }
    check(env.top() == 1, "a chunk leaves its one result");
    if (env.type_at(-1) != LUA_TTABLE) return;
    const std::expected<Theme, std::string> theme = theme_from_table(env, -1, Theme::fallback());
    check(env.top() == 1, "reading a theme leaves the stack as it was");
    if (!theme) {
      check(is_valid_utf8(theme.error()), "a theme's error text is valid UTF-8");
      return;
    }
    fuzz::check_theme(*theme);
  });
  fuzz::check_warnings(warnings);
  return 0;
}
