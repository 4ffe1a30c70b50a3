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
// returns the exit status.
using RunFirstInstance =
    std::function<int(UniqueFd listener, std::optional<std::string> start_folder)>;

// Reads the start folder from argv, binds 127.0.0.1:`port` and either runs
// `first` or hands the folder to the running instance. A hand-off ends with
// status 0 whether or not it reached anyone; only a refusal prints a line.
int run_program(int argc, char** argv, std::uint16_t port, const RunFirstInstance& first);

}  // namespace tolvan
