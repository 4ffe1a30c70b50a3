// (b) The window dragged on a disk whose fsync takes 200 ms: the window manager
// reports a move every frame for 3 s, and every fsync of the process is held
// 200 ms by strace's fault injection (session.json is written to a temporary
// file, synced and renamed; nothing else syncs meanwhile).
#include <string>

#include "ui_stall.h"

namespace tolvan::bench {
namespace {

using namespace std::chrono_literals;

const Registration kDragSlowDisk{
    Scenario{"drag-slow-disk",
             "a move every frame for 3 s while each fsync takes 200 ms (strace)",
             {"strace", "-f", "-qq", "--seccomp-bpf", "-e", "trace=fsync", "-e",
              "inject=fsync:delay_enter=200000", "-o", "/dev/null"},
             [](const std::filesystem::path& scratch) -> std::optional<std::string> {
               make_repository(scratch / "shown");
               return (scratch / "shown").string();
             },
             [](Driver& d) {
               d.measure(true);
               d.every_frame(3s, [&](int i) { d.move_window(100 + i, 80 + i / 2); });
             }}};

}  // namespace
}  // namespace tolvan::bench
