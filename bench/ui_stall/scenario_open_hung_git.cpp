// (a) A folder opened while git hangs naming its repository: a second start hands
// the folder over, and the git that "rev-parse" runs in it never answers (a hung
// network file system, a wrapper waiting for something). The pointer moves over
// the window meanwhile, so events keep arriving and frames keep being asked for.
#include <string>

#include "ui_stall.h"

namespace tolvan::bench {
namespace {

using namespace std::chrono_literals;

std::string opened;  // the folder handed over, set by prepare in the scenario's process

const Registration kOpenHungGit{Scenario{
    "open-hung-git",
    "a handed-over folder whose \"git rev-parse\" hangs; the pointer moves for 3 s",
    {},
    [](const std::filesystem::path& scratch) -> std::optional<std::string> {
      make_repository(scratch / "shown");
      make_repository(scratch / "opened");
      opened = (scratch / "opened").string();
      make_git_wrapper(scratch / "bin", "if [ \"$2\" = '" + opened +
                                            "' ]; then\n"
                                            "  for a in \"$@\"; do\n"
                                            "    [ \"$a\" = rev-parse ] && exec sleep 100000\n"
                                            "  done\n"
                                            "fi");
      put_first_on_path(scratch / "bin");
      return (scratch / "shown").string();
    },
    [](Driver& d) {
      d.measure(true);
      d.post(ThreadMessage{ThreadMessage::OpenFolder{opened}});
      d.every_frame(3s, [&](int i) { d.move_pointer(300 + i % 400, 300 + i % 100); });
    }}};

}  // namespace
}  // namespace tolvan::bench
