#pragma once
// Program entry, apart from what the first instance runs, so the hand-off path
// can be driven by tests with their own port.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "main/instance.h"

namespace tolvan {

// What the first instance does with the bound listener and the start folder;
// returns the exit status. The listener is empty when another program holds the
// port: the window then runs without one.
using RunFirstInstance =
    std::function<int(UniqueFd listener, std::optional<std::string> start_folder)>;

// Reads the start folder from argv, binds 127.0.0.1:`port` and either runs
// `first` or hands the folder to the running instance (status 0). An instance of
// ours that does not take the hand-off gets the refusal line and status 1; a
// port held by a program that is not ours (another user's, one that takes no
// connections or does not greet as ours does) gets a line saying so, and `first` runs
// without a listener: a start never ends without a window and with status 0
// unless its folder was handed over.
int run_program(int argc, char** argv, std::uint16_t port, const RunFirstInstance& first);

}  // namespace tolvan
