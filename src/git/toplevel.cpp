#include "git/toplevel.h"

#include "git/runner.h"

namespace tolvan {

TopLevel find_toplevel(std::string_view folder, PathStyle style,
                       std::chrono::milliseconds time_limit) {
  const GitResult r = run_git(folder, {"rev-parse", "--show-toplevel"}, {time_limit});
  return {toplevel_from(r, style), r.timed_out};
}

}  // namespace tolvan
