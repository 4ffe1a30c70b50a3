#include "git/toplevel.h"

#include "git/runner.h"

namespace tolvan {

TopLevel find_toplevel(std::string_view folder, PathStyle style,
                       std::chrono::milliseconds time_limit) {
  const GitResult r = run_git(folder, {"rev-parse", "--show-toplevel"}, {time_limit});
  if (r.timed_out) return std::unexpected(std::string(kGitTookTooLong));
  // A git that was not found answers nothing either, but the refresh of the folder
  // opened as given reports the missing git for the whole window.
  if (!r.ok && r.started && !r.answered) return std::unexpected(r.message);
  return toplevel_from(r, style);
}

}  // namespace tolvan
