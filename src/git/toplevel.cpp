#include "git/toplevel.h"

#include "git/runner.h"

namespace tolvan {

TopLevel find_toplevel(std::string_view folder, PathStyle style,
                       std::chrono::milliseconds time_limit) {
  const GitResult r = run_git(folder, {"rev-parse", "--show-toplevel"}, {time_limit});
  if (r.timed_out) return std::unexpected(std::string(kGitTookTooLong));
  // Any other failure opens the folder as given, and its refresh says what went
  // wrong (git missing, git crashed) where the data would be.
  return toplevel_from(r, style);
}

}  // namespace tolvan
