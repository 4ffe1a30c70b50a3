#include "main/entry.h"

#include <unistd.h>
#include <csignal>
#include <filesystem>
#include <system_error>
#include <vector>

namespace tolvan {

int run_program(int argc, char** argv, std::uint16_t port, const RunFirstInstance& first) {
  // A peer that goes away mid-write must not kill us; every write checks errors.
  std::signal(SIGPIPE, SIG_IGN);
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  std::error_code ec;
  std::filesystem::path base = std::filesystem::current_path(ec);
  if (ec) base.clear();
  std::optional<std::string> start_folder = start_folder_from_args(args, base);

  if (std::optional<UniqueFd> listener = bind_instance_port(port))
    return first(std::move(*listener), std::move(start_folder));
  if (hand_off_folder(start_folder, port) == HandOffResult::Refused)
    write_refusal_line(STDERR_FILENO);
  return 0;
}

}  // namespace tolvan
