#pragma once
// What the Lua fuzz targets (theme sources, init.lua) share: the sandbox a
// fuzzed chunk runs in, its limits, and the checks of what the readers give.
//
// The sandbox is what the targets take away before a fuzzed chunk runs. Configuration
// code may do anything its user can (write files, start programs), and a chunk
// of random bytes must not do that to the machine that fuzzes it: the io
// library, running files and programs, removing and renaming files and
// changing the process's locale are gone, and print says nothing. Everything
// that reads configuration (the limits, tables, strings, numbers, require of a
// module from the module folder) stays as the program has it.
#include <chrono>
#include <cmath>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "platform/unicode.h"
#include "theme/lua_sandbox.h"
#include "theme/theme.h"
#include "theme/warnings.h"

namespace tolvan::fuzz {

inline constexpr char kLuaSandbox[] = R"lua(
io = nil
package.loaded.io = nil
dofile, loadfile = nil, nil
os.execute, os.remove, os.rename, os.tmpname, os.setlocale = nil, nil, nil, nil, nil
local tostring, select = tostring, select
print = function(...)
  for i = 1, select("#", ...) do tostring((select(i, ...))) end
end
)lua";

// Limits for one fuzzed run: the program's memory budget and a short clock, so a
// chunk that loops costs a tenth of a second, not two. The clock's end is set
// here, for the state made next, so enter_lua_sandbox can tell when it passed.
inline LuaLimits fuzz_lua_limits() {
  LuaLimits limits;
  limits.time = std::chrono::milliseconds(100);
  limits.deadline = std::chrono::steady_clock::now() + limits.time;
  return limits;
}

// False when the clock ran out before the sandbox was in place: a loaded machine
// can stall a run for the whole short clock, and the input then tells nothing.
inline bool enter_lua_sandbox(LuaSandbox& env, const LuaLimits& limits) {
  if (!env.eval_chunk(kLuaSandbox, "=fuzz sandbox")) {
    check(std::chrono::steady_clock::now() >= *limits.deadline, "the fuzz sandbox runs");
    return false;
  }
  env.set_top(0);
  return true;
}

// What theme_from_table promises of any theme it gives: a lane palette, and
// sizes clamped to what draws (no NaN, no infinity, nothing below its minimum).
inline void check_theme(const Theme& t) {
  check(!t.graph_colors.empty(), "a theme has a lane palette");
  const float sizes[] = {t.border_width, t.graph_lane_width, t.graph_line_width,
                         t.graph_node_scale};
  for (float v : sizes) check(std::isfinite(v), "a theme's sizes are finite");
  check(t.border_width >= 0, "a border is never negative");
  check(t.graph_line_width >= 0.5f, "a graph line is at least half a pixel");
  check(t.graph_lane_width >= 4, "a graph lane is at least 4 pixels");
  check(t.graph_node_scale >= 0.3f && t.graph_node_scale <= 3, "a node scale is 0.3 to 3");
}

// Warnings reach standard error: each is one write that begins "tolvan: " and
// ends in a line feed, in valid UTF-8 whatever the configuration held.
inline void check_warnings(const CapturedWarnings& warnings) {
  for (const std::string& line : warnings.lines()) {
    check(line.starts_with("tolvan: ") && line.ends_with("\n"), "a warning is a tolvan: line");
    check(is_valid_utf8(line), "a warning is valid UTF-8");
  }
}

}  // namespace tolvan::fuzz
